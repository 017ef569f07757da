/*
 * Plays a text script against a desktop as if a person sat at it, and checks what the desktop then
 * shows. The constructor splits the text into numbered lines of words; play makes the script the
 * desktop's input, and next runs lines until one has queued an input in pending_, which it then
 * hands out. runLine turns verbs into inputs, with mergeLine and pickFromShownList for the longer
 * cases, while check compares the desktop's state at once and queues nothing. A fault ends in a
 * ScriptError naming the script and the line held in current_.
 */
#include "app/script/Script.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "host/core/Failure.h"
#include "host/core/Limits.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/core/Text.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/FieldObject.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"

namespace quen {

namespace {

// Used in messages: the items a and b come out each in quotes with a blank between them, and an
// empty list as the word nothing, so that a message does not break off.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : " ") + inQuotes(i);
    return out.empty() ? "nothing" : out;
}

int number(const std::string& word, const std::string& what) {
    int n = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    // The whole word has to be consumed: "12x" stops at the x and fails. from_chars takes a minus
    // sign but no plus sign or leading blank, and it reports a number too large for int through
    // ec, so such a word fails as well.
    if (word.empty() || ec != std::errc() || end != word.data() + word.size())
        fail(what + " must be a whole number, not " + inQuotes(word));
    return n;
}

// A colour part, from 0 to 255.
std::uint8_t byte(const std::string& word, const std::string& what) {
    int n = number(word, what);
    // The range is tested before the cast, which would otherwise turn 256 into 0 without a word.
    if (n < 0 || n > 255) fail(what + " must be a whole number from 0 to 255, not " + word);
    return static_cast<std::uint8_t>(n);
}

}  // namespace

// Splits at blanks, tabs and carriage returns, so a script with Windows line ends reads the same.
// A word that begins with a quote runs to the closing quote and may hold blanks or be empty: type
// "a b" gives the two words type and a b. A quote further inside a bare word is an ordinary
// character.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash puts the next character in as it stands, which is how a quote or a
                // backslash gets into a quoted text. There are no other escapes: \n gives the
                // letter n.
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) fail("a quoted text is not closed");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The whole text is split before anything is played, so an overlong line or an unclosed quote is
// reported before the first input. Verbs and their arguments are judged later, when runLine
// reaches them.
Script::Script(std::string text, std::string name) : name_(std::move(name)) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // The limit comes before the test for comments and blank lines, so it holds for those too.
        if (raw.size() > kMaxScriptLine)
            throw ScriptError(name_, number,
                              "the line is " + std::to_string(raw.size()) +
                                  " bytes long; a script line holds at most " +
                                  std::to_string(kMaxScriptLine));
        // Skipped lines still count, which keeps the numbers in messages equal to those in the
        // script. What is kept has a character other than a blank and so yields at least one word;
        // runLine relies on that when it reads w[0].
        std::size_t first = raw.find_first_not_of(" \t\r");
        if (first == std::string::npos || raw[first] == '#') continue;
        try {
            lines_.push_back({number, splitWords(raw)});
        } catch (const Failure& f) {
            throw ScriptError(name_, number, f.what());
        }
    }
}

void Script::error(const std::string& message) const {
    throw ScriptError(name_, current_, message);
}

// The desktop is given a pointer to this script, not a copy, so the script has to outlive the run;
// the pointer is taken back once run returns.
void Script::play(Desktop& desktop) {
    desktop.setInput(this);
    desktop.run();
    desktop.setInput(nullptr);
}

// Hands out one input per call. A line may queue none, as open and expect do, or several, as click
// does, hence the loop. The next line is run when the queue is empty, so an expect line sees the
// desktop after the inputs of the lines before it have been taken.
std::optional<Input> Script::next(Desktop& desktop, std::string_view awaiting, std::int64_t) {
    while (pending_.empty()) {
        // The end of the script is a proper end when nothing is awaited. A host that still waits
        // for something would get no answer any more, so that is an error, reported at the last
        // line run.
        if (next_ >= lines_.size()) {
            if (!awaiting.empty())
                error("the script ended while the host still waited for " + std::string(awaiting));
            return std::nullopt;
        }
        const Line& line = lines_[next_++];
        current_ = line.number;
        try {
            runLine(desktop, line);
        } catch (const Failure& f) {
            // Failures raised by the host, such as from openForm, or by number and byte carry no
            // script position; error adds the name and line.
            error(f.what());
        }
    }
    Input in = pending_.front();
    pending_.pop_front();
    return in;
}

// The count n includes the verb, and for expect lines the word after it too, so "wait 50" has two
// words and "expect focus OBJECT" three.
void Script::expectWords(const std::vector<std::string>& w, std::size_t n,
                         const char* usage) const {
    if (w.size() != n) error(std::string("usage: ") + usage);
}

// Finds an object by a dotted path. The first part may match a form's root or what findMatching
// finds below it; each later part must match a direct child of the object before it. With
// "Orders.Grid.Total", Grid has to be a child of Orders and Total a child of Grid. The first
// matching child is taken with no way back: if it lacks the next part, this form is given up and
// the next one tried.
Object& Script::object(Desktop& desktop, const std::string& path) const {
    std::vector<std::string> parts = breakApart(path, ".");
    if (parts.empty() || parts.front().empty()) error("no object named " + inQuotes(path));
    // Shown forms first, topmost first; then hidden ones.
    for (int pass = 0; pass < 2; ++pass) {
        const auto& forms = desktop.forms();
        for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
            OpenForm& f = **it;
            // Pass 0 takes the shown forms and pass 1 the rest, so a hidden form is reached when
            // no shown one has a match.
            if (f.shown() != (pass == 0)) continue;
            Object* o = matchesPattern(parts[0], f.root().name()) ? &f.root()
                                                                  : f.root().findMatching(parts[0]);
            for (std::size_t i = 1; o && i < parts.size(); ++i) {
                Object* found = nullptr;
                for (const auto& c : o->children())
                    if (matchesPattern(parts[i], c->name())) {
                        found = c.get();
                        break;
                    }
                o = found;
            }
            if (o) return *o;
        }
    }
    error("no object named " + inQuotes(path) + " on any open form");
}

// Halves are rounded down by the integer division: an origin of 100, 50 and a size of 301 by 41
// give the point 250, 70.
Point Script::centre(const Object& o) const {
    Point p = o.screenOrigin();
    return {p.x + o.rect().w / 2, p.y + o.rect().h / 2};
}

// Picks from the first list on screen, going through the shown forms from the topmost down and
// through each form's objects depth first. A form without such a list is passed over, but once a
// list is found the search stops there: if it lacks the item, the line fails even when a list
// further down holds it. Of equal items the first is picked.
void Script::pickFromShownList(Desktop& desktop, const std::string& item) {
    const auto& forms = desktop.forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        if (!(*it)->shown()) continue;
        struct Finder {
            static ListObject* list(Object& o) {
                auto* l = dynamic_cast<ListObject*>(&o);
                if (l && o.shownOnScreen()) return l;
                for (const auto& c : o.children())
                    if (ListObject* deeper = list(*c)) return deeper;
                return nullptr;
            }
        };
        ListObject* list = Finder::list((*it)->root());
        if (!list) continue;
        const auto& items = list->items();
        auto found = std::find(items.begin(), items.end(), item);
        if (found != items.end()) {
            // As a person would: the wheel over the list until the item shows, then a click.
            const int index = static_cast<int>(found - items.begin()) + 1;
            // Items count from 1, and the scroll is the least that brings the item into view. With
            // 5 rows shown from item 1, item 8 needs max(0, 8 - 5 + 1 - 1) = 3, which puts item 4
            // on top and item 8 in the last row. With item 4 on top, item 2 needs -2 and becomes
            // the top row.
            const int rows = list->shownRows();
            int top = list->topItem();
            int scroll = index < top ? index - top : std::max(0, index - rows + 1 - top);
            if (scroll != 0) {
                pending_.push_back({InputKind::Wheel, centre(*list), {}, 0, scroll});
                top += scroll;
            }
            Point o = list->screenOrigin();
            // The point is the middle of the item's row as it lies after the scroll; item 8 with
            // item 4 on top is 4 rows and a half down. The wheel is queued ahead of the press
            // because this point is right only once the list has moved.
            Point row{o.x + list->rect().w / 2,
                      o.y + (index - top) * kListItemTwips + kListItemTwips / 2};
            pending_.push_back({InputKind::LeftDown, row, {}, 0});
            pending_.push_back({InputKind::LeftUp, {}, {}, 0});
            return;
        }
        error("the shown list holds no item " + inQuotes(item) + "; it holds " + joined(items));
    }
    error("no menu is open and no list is shown to pick " + inQuotes(item) + " from");
}

// Runs one line by its verb. Most verbs queue inputs for next to hand out; open acts on the
// desktop directly, and expect just compares. Where a line names a form, an object, a button or a
// menu item, that is looked up before anything is queued, so a wrong name is reported at its own
// line and sends no input.
void Script::runLine(Desktop& desktop, const Line& line) {
    const auto& w = line.words;
    const std::string& verb = w[0];
    auto push = [&](InputKind kind, std::string text = {}, std::int64_t ms = 0,
                    std::optional<Point> p = {}, std::optional<std::int64_t> at = {}) {
        pending_.push_back({kind, p, std::move(text), ms, 0, at});
    };
    // "OBJECT AT N" puts the pointer before the N-th character of a field's text.
    auto onObject = [&](InputKind kind, const std::string& path) {
        // The object is found and its centre worked out now, while the line runs, and not when the
        // input is handled.
        Object& o = object(desktop, path);
        std::optional<std::int64_t> at;
        if (w.size() == 4) {
            auto* field = dynamic_cast<FieldObject*>(&o);
            if (!field || field->display() != FieldDisplay::Plain)
                error(o.path() +
                      " is not a field shown as text, so it has no character to point at");
            at = number(w[3], "N");
            // N may equal the length, which is the place behind the last character: a text of 3
            // characters has the places 0 to 3.
            if (*at < 0 || *at > field->length())
                error(field->path() + " holds " + std::to_string(field->length()) +
                      " characters, so there is no place before character " + w[3]);
        }
        push(kind, {}, 0, centre(o), at);
    };
    auto expectObject = [&](const char* usage) {
        // Accepts two words, or four with AT in capitals as the third. onObject takes a four-word
        // line to hold the position in its last word, so this check has to come first.
        if (w.size() != 2 && (w.size() != 4 || w[2] != "AT")) error(std::string("usage: ") + usage);
    };
    if (verb == "open") {
        expectWords(w, 2, "open MODULE");
        desktop.openForm(w[1]);
    } else if (verb == "close") {
        // A person closing the window, also while a method waits on the form.
        expectWords(w, 2, "close \"TITLE\"");
        if (!desktop.findForm(w[1])) error("no open form is titled " + inQuotes(w[1]));
        push(InputKind::Close, w[1]);
    } else if (verb == "reopen") {
        // The page's offer taken: the form again, with its design as the file now holds it.
        expectWords(w, 2, "reopen \"TITLE\"");
        if (!desktop.findForm(w[1])) error("no open form is titled " + inQuotes(w[1]));
        push(InputKind::Reopen, w[1]);
    } else if (verb == "screen") {
        expectWords(w, 3, "screen W H");
        push(InputKind::Resize, {}, 0, Point{number(w[1], "W"), number(w[2], "H")});
    } else if (verb == "place") {
        // A drag of the window by its title bar, let go with its top left corner at X Y.
        expectWords(w, 4, "place \"TITLE\" X Y");
        if (!desktop.findForm(w[1])) error("no open form is titled " + inQuotes(w[1]));
        push(InputKind::Place, w[1], 0, Point{number(w[2], "X"), number(w[3], "Y")});
    } else if (verb == "pointer") {
        expectWords(w, 3, "pointer X Y");
        push(InputKind::Move, {}, 0, Point{number(w[1], "X"), number(w[2], "Y")});
    } else if (verb == "move") {
        expectObject("move OBJECT [AT N]");
        onObject(InputKind::Move, w[1]);
    } else if (verb == "press" || verb == "click" || verb == "shiftclick" || verb == "down" ||
               verb == "doubleclick") {
        expectObject("press|click|shiftclick|down|doubleclick OBJECT [AT N]");
        if (verb == "down") {
            onObject(InputKind::LeftDown, w[1]);
        } else if (verb == "doubleclick") {
            onObject(InputKind::DoubleClick, w[1]);
        } else {
            onObject(InputKind::LeftDown, w[1]);
            // The flag belongs to the press, which is the last input queued at this point; set
            // after the next push it would land on the release.
            pending_.back().extend = verb == "shiftclick";
            push(InputKind::LeftUp);
        }
    } else if (verb == "rightclick" || verb == "rightdoubleclick") {
        expectWords(w, 2, "rightclick|rightdoubleclick OBJECT");
        // A right double click is sent as a press, a release and then the double click, three
        // inputs in all, with both named points taken from the object's place at this moment.
        onObject(InputKind::RightDown, w[1]);
        push(InputKind::RightUp);
        if (verb == "rightdoubleclick") onObject(InputKind::RightDoubleClick, w[1]);
    } else if (verb == "up") {
        if (w.size() == 1)
            push(InputKind::LeftUp);
        else {
            expectObject("up [OBJECT [AT N]]");
            onObject(InputKind::LeftUp, w[1]);
        }
    } else if (verb == "scroll") {
        expectWords(w, 3, "scroll OBJECT N");
        // N keeps its sign: as in pickFromShownList, a positive number moves towards later items
        // and a negative one back.
        pending_.push_back(
            {InputKind::Wheel, centre(object(desktop, w[1])), {}, 0, number(w[2], "N")});
    } else if (verb == "key") {
        expectWords(w, 2, "key NAME");
        push(InputKind::Key, w[1]);
    } else if (verb == "type") {
        expectWords(w, 2, "type \"TEXT\"");
        push(InputKind::Type, w[1]);
    } else if (verb == "answer") {
        expectWords(w, 2, "answer CAPTION");
        const auto& d = desktop.openDialog();
        if (!d) error("no dialog is open to answer " + inQuotes(w[1]));
        // Merge dialogs are turned away before the buttons are looked up, since they are answered
        // field by field through mergeLine.
        if (d->merge)
            error(
                "a merge dialog is answered with merge keep, take or edit, then merge post or "
                "merge cancel");
        auto buttons = dialogButtons(d->kind);
        // The caption must match a button exactly, capitals included.
        if (std::find(buttons.begin(), buttons.end(), w[1]) == buttons.end())
            error("the " + std::string(dialogKindName(d->kind)) + " dialog " + inQuotes(d->title) +
                  " has no button " + inQuotes(w[1]) + "; its buttons are " + joined(buttons));
        push(InputKind::Answer, w[1]);
    } else if (verb == "edit") {
        expectWords(w, 2, "edit \"TEXT\"");
        if (!desktop.openDialog() || desktop.openDialog()->kind != DialogKind::View)
            error("no text dialog is open to edit");
        push(InputKind::Edit, w[1]);
    } else if (verb == "merge") {
        mergeLine(desktop, w);
    } else if (verb == "pick") {
        expectWords(w, 2, "pick \"ITEM\"");
        // An open menu goes before any list: while one is open, an item it lacks is an error and
        // the shown lists are not searched.
        if (const auto& m = desktop.openMenu()) {
            if (std::find(m->items.begin(), m->items.end(), w[1]) == m->items.end())
                error("the open menu has no item " + inQuotes(w[1]) + "; it holds " +
                      joined(m->items));
            push(InputKind::Pick, w[1]);
        } else {
            pickFromShownList(desktop, w[1]);
        }
    } else if (verb == "hover") {
        expectWords(w, 2, "hover \"ITEM\"");
        const auto& m = desktop.openMenu();
        if (!m) error("no menu is open to hover over " + inQuotes(w[1]));
        auto at = std::find(m->items.begin(), m->items.end(), w[1]);
        if (at == m->items.end())
            error("the open menu has no item " + inQuotes(w[1]) + "; it holds " + joined(m->items));
        // The highlight carries the item's place counted from 1, so the first item is sent as 1.
        pending_.push_back(
            {InputKind::Highlight, {}, {}, 0, static_cast<int>(at - m->items.begin()) + 1});
    } else if (verb == "dismiss") {
        expectWords(w, 1, "dismiss");
        if (!desktop.openMenu()) error("no menu is open to dismiss");
        push(InputKind::Dismiss);
    } else if (verb == "wait") {
        expectWords(w, 2, "wait MS");
        push(InputKind::Advance, {}, number(w[1], "MS"));
    } else if (verb == "expect") {
        check(desktop, w);
    } else {
        error("unknown verb " + inQuotes(verb));
    }
}

// Turns one merge line into one input, after checking it against the open merge dialog. keep and
// take name a field, edit names a field and its new text, and post and cancel stand alone. post is
// refused while the merge is not ready, and the message names what is still asked.
void Script::mergeLine(Desktop& desktop, const std::vector<std::string>& w) {
    const char* usage = "merge keep|take FIELD, merge edit FIELD \"TEXT\", merge post|cancel";
    if (w.size() < 2) error(std::string("usage: ") + usage);
    const std::string& answer = w[1];
    const auto& d = desktop.openDialog();
    if (!d || !d->merge) error("no merge dialog is open to " + inQuotes(answer));
    Input in{InputKind::Merge, {}, answer, 0};
    if (answer == "keep" || answer == "take") {
        expectWords(w, 3, usage);
        in.field = w[2];
    } else if (answer == "edit") {
        expectWords(w, 4, usage);
        in.field = w[2];
        in.value = w[3];
    } else if (answer == "post" || answer == "cancel") {
        expectWords(w, 2, usage);
        if (answer == "post" && !d->merge->ready())
            error("the merge cannot be posted yet: both sides changed " + d->merge->asked() +
                  "; answer each with merge keep, take or edit");
    } else {
        error(std::string("usage: ") + usage);
    }
    if (!in.field.empty()) {
        bool known = false;
        for (const auto& f : d->merge->fields()) known = known || sameName(f.name, in.field);
        if (!known) error("the merged record has no field " + inQuotes(in.field));
        // For a delete, naming a field makes no sense, so keep, take and edit end here and just
        // post and cancel get through.
        if (d->merge->deleting())
            error("a delete over a changed record is answered with merge post or merge cancel");
    }
    pending_.push_back(std::move(in));
}

// Compares one piece of the desktop's state with the words of the line and changes nothing. Each
// failure states both what was expected and what was found, so a script can be mended from the
// message alone.
void Script::check(Desktop& desktop, const std::vector<std::string>& w) {
    if (w.size() < 2) error("usage: expect WHAT ...");
    const std::string& what = w[1];
    auto colourOf = [&](Color c) {
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
    };
    if (what == "dialog") {
        expectWords(w, 5, "expect dialog KIND \"TITLE\" \"TEXT\"");
        const auto& d = desktop.openDialog();
        if (!d)
            error("expected a " + w[2] + " dialog " + inQuotes(w[3]) + ", found no dialog open");
        std::string found = std::string(dialogKindName(d->kind)) + " " + inQuotes(d->title) + " " +
                            inQuotes(d->text);
        // Kind, title and text are put together the same way on both sides and compared as one
        // string, so the message shows exactly what differed.
        std::string wanted = w[2] + " " + inQuotes(w[3]) + " " + inQuotes(w[4]);
        if (found != wanted) error("expected dialog " + wanted + ", found " + found);
    } else if (what == "merge") {
        expectWords(w, 5, "expect merge FIELD same|mine|stored|asked|edited \"VALUE\"");
        const auto& d = desktop.openDialog();
        if (!d || !d->merge)
            error("expected a merge dialog, found " +
                  std::string(d ? "another dialog" : "no dialog") + " open");
        const RecordMerge::Field* field = nullptr;
        for (const auto& f : d->merge->fields())
            if (sameName(f.name, w[2])) field = &f;
        if (!field) error("the merged record has no field " + inQuotes(w[2]));
        // A field settled by edit is compared by the text that was typed; for the other sides the
        // merged result is turned into text first.
        std::string found =
            std::string(mergeSideName(field->side)) + " " +
            inQuotes(field->side == RecordMerge::Side::Edited ? field->typed
                                                              : field->result.asString());
        std::string wanted = w[3] + " " + inQuotes(w[4]);
        if (found != wanted)
            error("expected the merge of " + field->name + " " + wanted + ", found " + found);
    } else if (what == "nodialog") {
        if (const auto& d = desktop.openDialog())
            error("expected no dialog, found " + std::string(dialogKindName(d->kind)) + " " +
                  inQuotes(d->title) + " " + inQuotes(d->text));
    } else if (what == "menu") {
        const auto& m = desktop.openMenu();
        // With no items given, wanted is empty and matches a menu that is open but holds nothing.
        // Otherwise number, order and spelling must all agree.
        std::vector<std::string> wanted(w.begin() + 2, w.end());
        if (!m) error("expected a menu of " + joined(wanted) + ", found no menu open");
        if (m->items != wanted)
            error("expected a menu of " + joined(wanted) + ", found " + joined(m->items));
    } else if (what == "value") {
        expectWords(w, 4, "expect value OBJECT \"TEXT\"");
        Object& o = object(desktop, w[2]);
        auto* list = dynamic_cast<const ListObject*>(&o);
        // A list is compared by its listValue, any other object by its text.
        std::string found = list ? list->listValue() : o.text();
        if (found != w[3])
            error("expected the value of " + o.path() + " to be " + inQuotes(w[3]) + ", found " +
                  inQuotes(found));
    } else if (what == "caret") {
        if (w.size() != 4 && w.size() != 5) error("usage: expect caret OBJECT N [M]");
        const auto& field = object(desktop, w[2]).as<FieldObject>();
        std::int64_t caret = number(w[3], "N");
        // Without M the anchor must equal the caret, so "expect caret OBJECT 3" also demands that
        // nothing is selected. With M, N is the caret's end of the selection and M the anchor's.
        std::int64_t anchor = w.size() == 5 ? number(w[4], "M") : caret;
        if (field.caret() != caret || field.anchor() != anchor)
            error("expected the caret of " + field.path() + " at " + w[3] +
                  (w.size() == 5 ? " selecting to " + w[4] : std::string()) + ", found it at " +
                  std::to_string(field.caret()) +
                  (field.anchor() != field.caret()
                       ? " selecting to " + std::to_string(field.anchor())
                       : std::string()));
    } else if (what == "items") {
        if (w.size() < 3) error("usage: expect items OBJECT \"ITEM\"...");
        const ListObject& o = object(desktop, w[2]).as<ListObject>();
        // With no items after the object, the list is expected to be empty.
        std::vector<std::string> wanted(w.begin() + 3, w.end());
        if (o.items() != wanted)
            error("expected the items of " + o.path() + " to be " + joined(wanted) + ", found " +
                  joined(o.items()));
    } else if (what == "visible" || what == "hidden") {
        expectWords(w, 3, "expect visible|hidden OBJECT");
        Object& o = object(desktop, w[2]);
        // An object on a hidden form can be checked too, because object looks through hidden forms
        // after the shown ones.
        bool shown = o.shownOnScreen();
        if (shown != (what == "visible"))
            error("expected " + o.path() + " to be " + what + ", found it " +
                  (shown ? "visible" : "hidden"));
    } else if (what == "status") {
        expectWords(w, 3, "expect status \"TEXT\"");
        if (desktop.status() != w[2])
            error("expected the status line " + inQuotes(w[2]) + ", found " +
                  inQuotes(desktop.status()));
    } else if (what == "form") {
        expectWords(w, 4, "expect form \"TITLE\" open|shown|hidden|closed");
        OpenForm* f = desktop.findForm(w[2]);
        std::string found = !f ? "closed" : f->shown() ? "shown" : "hidden";
        // open accepts a form whether shown or hidden, while the other three states must match
        // exactly: a hidden form is open but not shown.
        bool ok = w[3] == "open" ? f != nullptr : found == w[3];
        // This test has to precede the next one; otherwise a misspelt state would be reported as a
        // form in the wrong state.
        if (w[3] != "open" && w[3] != "shown" && w[3] != "hidden" && w[3] != "closed")
            error("a form is open, shown, hidden or closed, not " + inQuotes(w[3]));
        if (!ok) error("expected the form " + inQuotes(w[2]) + " " + w[3] + ", found it " + found);
    } else if (what == "at") {
        expectWords(w, 7, "expect at OBJECT X Y W H");
        Object& o = object(desktop, w[2]);
        Rect want{number(w[3], "X"), number(w[4], "Y"), number(w[5], "W"), number(w[6], "H")};
        const Rect& r = o.rect();
        if (r != want)
            error("expected " + o.path() + " at " + w[3] + " " + w[4] + " " + w[5] + " " + w[6] +
                  ", found " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                  std::to_string(r.w) + " " + std::to_string(r.h));
    } else if (what == "window") {
        expectWords(w, 7, "expect window \"TITLE\" X Y W H");
        OpenForm* f = desktop.findForm(w[2]);
        if (!f) error("expected the form " + inQuotes(w[2]) + ", found it closed");
        Rect want{number(w[3], "X"), number(w[4], "Y"), number(w[5], "W"), number(w[6], "H")};
        // This is the form's own window, whereas "expect at" compares the rectangle of an object
        // found by its path.
        const Rect& r = f->window();
        if (r != want)
            error("expected the window of " + inQuotes(w[2]) + " at " + w[3] + " " + w[4] + " " +
                  w[5] + " " + w[6] + ", found " + std::to_string(r.x) + " " + std::to_string(r.y) +
                  " " + std::to_string(r.w) + " " + std::to_string(r.h));
    } else if (what == "color" || what == "grid") {
        expectWords(w, 6, "expect color|grid OBJECT R G B");
        Object& o = object(desktop, w[2]);
        // Both checks share their words and their message; color reads the object's own colour,
        // and grid takes the object as a TableFrame and reads its grid colour.
        Color want{byte(w[3], "R"), byte(w[4], "G"), byte(w[5], "B")};
        Color found = what == "color" ? o.color() : o.as<TableFrame>().gridColor();
        if (found != want)
            error("expected the " + std::string(what == "color" ? "colour" : "grid colour") +
                  " of " + o.path() + " to be " + colourOf(want) + ", found " + colourOf(found));
    } else if (what == "name") {
        expectWords(w, 4, "expect name OBJECT \"NAME\"");
        Object& o = object(desktop, w[2]);
        // The object may have been found by a pattern, so this pins down its exact name.
        if (o.name() != w[3])
            error("expected the name " + inQuotes(w[3]) + ", found " + inQuotes(o.name()));
    } else if (what == "focus") {
        expectWords(w, 3, "expect focus OBJECT");
        Object& o = object(desktop, w[2]);
        // The very same object must have the focus; another with an equal name does not count.
        if (desktop.focus() != &o)
            error("expected the focus on " + o.path() + ", found it " +
                  (desktop.focus() ? "on " + desktop.focus()->path() : "nowhere"));
    } else if (what == "frame") {
        expectWords(w, 4, "expect frame OBJECT none|single|inside3d|outside3d");
        Object& o = object(desktop, w[2]);
        // The names are indexed by the value of the frame kind, so their order must follow that
        // enumeration, and a kind added there needs its name here.
        static const char* names[] = {"none", "single", "inside3d", "outside3d"};
        std::string found = names[static_cast<int>(o.frame())];
        if (found != w[3])
            error("expected the frame of " + o.path() + " to be " + w[3] + ", found " + found);
    } else {
        error("unknown check " + inQuotes(what));
    }
}

}  // namespace quen
