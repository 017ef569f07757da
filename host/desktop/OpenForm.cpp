/*
 * Keeps the state of one open form and runs the nested wait by which a method gets a value back
 * from it. Changes to what the form itself shows raise version_, while changed objects queue in
 * changed_ until takeChangedObjects empties it. wait() runs the desktop's loop until formReturn()
 * leaves a value in returned_ or the form is closed.
 */
#include "host/desktop/OpenForm.h"

#include "host/desktop/Desktop.h"
#include "host/objects/Object.h"

namespace quen {

// title_ copies module_, not the parameter, which is moved from by then; module_ must stay
// declared before title_.
OpenForm::OpenForm(Desktop& desktop, std::string module, bool library)
    : desktop_(desktop), module_(std::move(module)), library_(library), title_(module_) {}

OpenForm::~OpenForm() = default;

bool OpenForm::designChanged() const {
    if (designFile_.empty()) return false;
    std::error_code ec;
    auto now = std::filesystem::last_write_time(designFile_, ec);
    // Any other time counts, an older one too; a file whose time cannot be read counts as
    // unchanged.
    return !ec && now != designTime_;
}

void OpenForm::lookAtDesign() {
    const bool seen = designChanged();
    if (seen == designChangeSeen_) return;
    designChangeSeen_ = seen;
    ++version_;
}

void OpenForm::tookUpDesign() {
    std::error_code ec;
    auto now = std::filesystem::last_write_time(designFile_, ec);
    if (!ec) designTime_ = now;
    lookAtDesign();
}

void OpenForm::setDesigning(bool d) {
    if (d == designing_) return;
    designing_ = d;
    // Its objects are drawn as designed, or as run again.
    if (root_) root_->changed(ChangeReach::Inside);
}

void OpenForm::objectChanged(Object& object) {
    changed_.push_back(object.weak_from_this());
}

void OpenForm::followData(Object& object) {
    followers_.push_back(object.weak_from_this());
}

void OpenForm::catchUpData(bool askFiles) {
    // By index: a catch-up may make another object follow its data.
    for (std::size_t i = 0; i < followers_.size();) {
        auto o = followers_[i].lock();
        if (!o) {
            // The next follower slides into slot i, so i stays: with the second of three gone, the
            // third is looked at next.
            followers_.erase(followers_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        o->catchUp(askFiles);
        ++i;
    }
}

ObjectHost& OpenForm::host() const {
    return desktop_;
}

void OpenForm::setRoot(std::shared_ptr<Object> root) {
    root_ = std::move(root);
    root_->setForm(this);
    // Another tree of objects: the next publish describes the form anew.
    root_->changed(ChangeReach::Inside);
    ++version_;
}

Point OpenForm::clientOrigin() const {
    return {window_.x, window_.y + (style_.titleBar ? kTitleBarTwips : 0)};
}

void OpenForm::show() {
    if (closed_) fail("the form \"" + title_ + "\" is closed");
    if (!shown_) desktop_.transcript().add("form \"" + title_ + "\" shown");
    shown_ = true;
    desktop_.bringToFront(*this);
}

void OpenForm::hide() {
    if (closed_) fail("the form \"" + title_ + "\" is closed");
    if (shown_) desktop_.transcript().add("form \"" + title_ + "\" hidden");
    shown_ = false;
}

void OpenForm::close() {
    desktop_.closeForm(*this);
}

Value OpenForm::wait() {
    if (closed_) fail("the form \"" + title_ + "\" is closed");
    // Outlives done, declared later and so destroyed first, whose destructor still uses the form.
    auto self = shared_from_this();
    returned_.reset();
    ++waiting_;
    // Undoes the count and the focus on every way out, a thrown failure included.
    struct Done {
        OpenForm& f;
        std::weak_ptr<Object> behind;
        ~Done() {
            --f.waiting_;
            f.desktop_.focusBack(behind, f);
        }
    } done{*this, desktop_.focusInto(*this)};
    desktop_.runUntil([this] { return returned_.has_value() || closed_; },
                      "a value from the form \"" + title_ + "\"");
    // A value that came before the close still counts.
    if (!returned_) fail("the form \"" + title_ + "\" closed while a method waited on it");
    Value v = std::move(*returned_);
    returned_.reset();
    return v;
}

// With no wait running the value is dropped; of several, the last before the wait ends stays.
void OpenForm::formReturn(Value v) {
    if (waiting_ > 0) returned_ = std::move(v);
}

}  // namespace quen
