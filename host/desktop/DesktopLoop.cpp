// The loop: input handled one at a time, nested loops for modal waits, timers on the clock.
#include <algorithm>

#include "host/core/Quoted.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Placement.h"
#include "host/objects/Object.h"

namespace quen {

void Desktop::setTimer(Object& object, int ms, bool repeat) {
    if (ms <= 0) fail("a timer needs a period above 0 ms, not " + std::to_string(ms));
    killTimer(object);
    timers_.push_back({object.weak_from_this(), ms, repeat, clock_.nowMs() + ms});
}

void Desktop::killTimer(Object& object) {
    std::erase_if(timers_, [&](const Timer& t) { return t.object.lock().get() == &object; });
}

void Desktop::delayScreenUpdates(bool on) {
    bool was = delayed_;
    delayed_ = on;
    if (was && !on) publish();
}

std::int64_t Desktop::msToNextTimer() const {
    if (timers_.empty()) return -1;
    std::int64_t due = timers_.front().due;
    for (const auto& t : timers_) due = std::min(due, t.due);
    return std::max<std::int64_t>(0, due - clock_.nowMs());
}

void Desktop::fireDueTimers() {
    // A due timer is an input too: its handler should see what other processes wrote.
    if (msToNextTimer() == 0) catchUpData(true);
    // One timer at a time, earliest first: a handler may set or kill timers.
    for (;;) {
        auto due = std::min_element(timers_.begin(), timers_.end(),
                                    [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (due == timers_.end() || due->due > clock_.nowMs()) return;
        auto object = due->object.lock();
        if (due->repeat)
            due->due += due->period;
        else
            timers_.erase(due);
        if (!object || !object->form() || object->form()->closed()) continue;
        TimerEvent e(EventKind::Timer, object);
        raise(e);
    }
}

void Desktop::sleep() {
    fireDueTimers();
}

void Desktop::handle(const Input& in) {
    // Shown data follows its tables between inputs. Before an input that could change what
    // is shown, the files are asked for other processes' changes (a statement per open
    // table); a pointer move, which cannot, asks nothing and so runs no SQL. What this
    // process wrote is known without asking, and shows after every input.
    if (in.kind != InputKind::Move) catchUpData(true);
    dispatch(in);
    catchUpData(false);
}

void Desktop::dispatch(const Input& in) {
    switch (in.kind) {
        case InputKind::Move:
            pointerMoved(in.point.value(), in.character);
            break;
        case InputKind::LeftDown:
        case InputKind::LeftUp:
        case InputKind::RightDown:
        case InputKind::RightUp:
        case InputKind::DoubleClick:
        case InputKind::RightDoubleClick:
            if (in.point) pointerMoved(*in.point, in.character);
            mouseButton(in.kind, in.character, in.extend);
            break;
        case InputKind::Key:
            pressKey(in.text);
            break;
        case InputKind::Wheel:
            if (in.point) pointerMoved(*in.point);
            wheel(in.rows);
            break;
        case InputKind::Type:
            typeText(in.text);
            break;
        case InputKind::Answer:
            answerDialog(in.text);
            break;
        case InputKind::Merge:
            answerMerge(in);
            break;
        case InputKind::Edit:
            if (!dialog_ || dialog_->kind != DialogKind::View)
                fail("no text dialog is open to edit");
            viewText_ = in.text;
            dialogAnswer_ = "OK";
            break;
        case InputKind::Pick:
            if (!menu_) fail("no menu is open to pick " + inQuotes(in.text) + " from");
            if (std::find(menu_->items.begin(), menu_->items.end(), in.text) == menu_->items.end())
                fail("the open menu has no item " + inQuotes(in.text));
            menuAnswer_ = in.text;
            break;
        case InputKind::Dismiss:
            if (!menu_) fail("no menu is open to dismiss");
            menuAnswer_ = "";
            break;
        case InputKind::Highlight:
            // The pointer may reach an item as its menu goes: then it highlights nothing.
            if (menu_ && in.rows >= 1 && in.rows <= static_cast<int>(menu_->items.size()))
                menu_->highlight(in.rows);
            break;
        case InputKind::Advance: {
            auto* manual = dynamic_cast<ManualClock*>(&clock_);
            if (!manual) fail("time can be advanced only on a manual clock");
            std::int64_t end = manual->nowMs() + in.ms;
            for (std::int64_t next;
                 (next = msToNextTimer()) >= 0 && manual->nowMs() + next <= end;) {
                manual->advance(next);
                fireDueTimers();
            }
            manual->advance(end - manual->nowMs());
            break;
        }
        case InputKind::Resize: {
            const Point& size = in.point.value();
            app_ = {0, 0, size.x, size.y};
            // Dialog boxes, the date tool among them, stay inside the shrunk window as they
            // came up inside it.
            for (const auto& form : forms_) {
                if (!form->shown() || form->style().frame != WindowFrame::Dialog ||
                    form->keepsPlace())
                    continue;
                const Rect& r = form->window();
                Point at = placeAtPointer(app_, {r.x, r.y}, r.w, r.h);
                if (at != Point{r.x, r.y}) form->setWindow({at.x, at.y, r.w, r.h});
            }
            // A window past the top or left edge, where no scrolling reaches (from its
            // design, or a place kept from before), comes back to where it can be held.
            for (const auto& form : forms_) {
                if (!form->shown()) continue;
                const Rect& r = form->window();
                Point at = keepWithinReach(app_, r);
                if (at != Point{r.x, r.y}) form->setWindow({at.x, at.y, r.w, r.h});
            }
            break;
        }
        case InputKind::Close: {
            OpenForm* form = findForm(in.text);
            if (!form) fail("no open form is titled " + inQuotes(in.text) + " to close");
            closeForm(*form);
            break;
        }
        case InputKind::Reopen: {
            OpenForm* form = findForm(in.text);
            if (!form) fail("no open form is titled " + inQuotes(in.text) + " to reopen");
            reopenForm(*form);
            break;
        }
        case InputKind::Place: {
            OpenForm* form = findForm(in.text);
            if (!form) fail("no open form is titled " + inQuotes(in.text) + " to move");
            const Point& to = in.point.value();
            Rect r = form->window();
            // However far the person drags it, the window stays where it can be held again.
            Point at = keepWithinReach(app_, {to.x, to.y, r.w, r.h});
            form->setWindow({at.x, at.y, r.w, r.h});
            break;
        }
        case InputKind::Open:
            // The person picked it from a list: a form that will not open is news for them,
            // not a fault of the input.
            try {
                openForm(in.text);
            } catch (const Failure& f) {
                setStatus("Cannot open " + inQuotes(in.text) + ": " + f.what());
            }
            break;
    }
}

void Desktop::idle() {
    delayed_ = false;
    publish();
    if (loopDepth_ == 0) retired_.clear();
}

void Desktop::run() {
    if (!input_) fail("the desktop has no source of input");
    for (;;) {
        idle();
        auto in = input_->next(*this, "", msToNextTimer());
        if (!in) {
            if (input_->timedOut()) {
                fireDueTimers();
                continue;
            }
            return;
        }
        try {
            handle(*in);
        } catch (const Failure& f) {
            reportFailure("input", f);
        }
    }
}

void Desktop::runUntil(const std::function<bool()>& done, std::string_view awaiting) {
    if (!input_)
        fail("nothing can answer: the desktop has no source of input, awaiting " +
             std::string(awaiting));
    ++loopDepth_;
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{loopDepth_};
    while (!done()) {
        idle();
        auto in = input_->next(*this, awaiting, msToNextTimer());
        if (!in) {
            if (input_->timedOut()) {
                fireDueTimers();
                continue;
            }
            fail("the input ran out while awaiting " + std::string(awaiting));
        }
        // Bad input (a caption the dialog lacks) is refused; the waiting method goes on waiting.
        try {
            handle(*in);
        } catch (const Failure& f) {
            reportFailure("input", f);
        }
    }
}

}  // namespace quen
