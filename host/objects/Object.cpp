/*
 * Carries what the kinds of object share: a tree of containers and children, looks, change
 * reports, method look-up and a person's edits. A change goes through changed(), which lists the
 * object with its form once, until takeChange() collects it. Look-ups climb from an object through
 * its containers and are kept until the look-up generation moves, so renaming, binding, adding and
 * destroying call lookupsChanged(). Positions are relative to the container and are summed up to
 * the form's origin when asked for.
 */
#include "host/objects/Object.h"

#include <algorithm>

#include "host/core/Failure.h"
#include "host/objects/Event.h"
#include "host/objects/MethodRun.h"

namespace quen {

namespace {

struct KindEntry {
    ObjectKind kind;
    const char* name;
};
constexpr KindEntry kKinds[] = {
    {ObjectKind::Form, "form"},     {ObjectKind::Page, "page"},
    {ObjectKind::Box, "box"},       {ObjectKind::Text, "text"},
    {ObjectKind::Field, "field"},   {ObjectKind::Button, "button"},
    {ObjectKind::Bitmap, "bitmap"}, {ObjectKind::Line, "line"},
    {ObjectKind::List, "list"},     {ObjectKind::TableFrame, "tableFrame"},
    {ObjectKind::Record, "record"}, {ObjectKind::Header, "header"},
};

const char* frameName(FrameStyle f) {
    switch (f) {
        case FrameStyle::None:
            return "none";
        case FrameStyle::Single:
            return "single";
        case FrameStyle::Inside3D:
            return "inside3d";
        case FrameStyle::Outside3D:
            return "outside3d";
    }
    return "none";
}

// Containment is finite, but a design could be corrupted into a cycle; stop and say so.
constexpr int kMaxLookupDepth = 256;

}  // namespace

const char* kindName(ObjectKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.name;
    return "?";
}

ObjectKind objectKindFromName(std::string_view name) {
    for (const auto& k : kKinds)
        if (sameName(k.name, name)) return k.kind;
    fail("there is no kind of object called \"" + std::string(name) + "\"");
}

Object::Object(ObjectKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

Object::~Object() {
    // A method may be ending its own holder, so while one runs the methods are handed over to be
    // kept, not destroyed here.
    for (auto& [_, fn] : methods_) MethodRun::retire(std::move(fn));
    // What was kept by this object's address must not pass for another's made there later.
    lookupsChanged();
}

void Object::setName(std::string name) {
    if (name != name_) changed();
    name_ = std::move(name);
    nameReading_.reset();
    lookupsChanged();
}

void Object::setRect(const Rect& r) {
    if (r == rect_) return;
    // A move takes what it holds along; a new size changes its own entry alone.
    const bool moved = r.x != rect_.x || r.y != rect_.y;
    rect_ = r;
    changed(moved && !children_.empty() ? ChangeReach::Inside : ChangeReach::Own);
}

void Object::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    changed(ChangeReach::Inside);
}

void Object::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    changed();
}

void Object::setColor(Color c) {
    // A transparent object still remembers its colour, so setting that same colour must go on, to
    // make it opaque again.
    if (c == color_ && !transparent_) return;
    color_ = c;
    transparent_ = false;
    changed();
}

void Object::setTransparent(bool t) {
    if (t == transparent_) return;
    transparent_ = t;
    changed();
}

void Object::setFrame(FrameStyle f) {
    if (f == frame_) return;
    frame_ = f;
    changed();
}

void Object::setFont(Font f) {
    if (f == font_) return;
    font_ = std::move(f);
    changed();
}

void Object::setDesignId(std::uint64_t id) {
    if (id == designId_) return;
    designId_ = id;
    // The entries inside name it as their parent.
    changed(ChangeReach::Inside);
}

void Object::keepSnapshotIdOf(const Object& replaced) {
    if (replaced.snapshotId_ == snapshotId_) return;
    snapshotId_ = replaced.snapshotId_;
    // The entries inside name it as their parent.
    changed(ChangeReach::Inside);
}

void Object::changed(ChangeReach reach) {
    ++version_;
    // Noted before the early return below: an object already listed for a change of its own must
    // still be reported as changed inside. Without a form the note waits here until the object is
    // listed and taken.
    if (reach == ChangeReach::Inside) insideChanged_ = true;
    if (listed_ || !form_) return;
    listed_ = true;
    form_->objectChanged(*this);
}

std::optional<ChangeReach> Object::takeChange() {
    if (!listed_) return std::nullopt;
    const ChangeReach reach = insideChanged_ ? ChangeReach::Inside : ChangeReach::Own;
    // Clearing listed_ is what lets the next changed() report to the form again.
    listed_ = insideChanged_ = false;
    return reach;
}

void Object::followData() {
    // The form hears of this object once. A call made while there is no form leaves following_
    // unset, so a later one can still get through.
    if (following_ || !form_) return;
    following_ = true;
    form_->followData(*this);
}

std::string Object::path() const {
    if (!container_) return name_;
    return container_->path() + "." + name_;
}

Object& Object::add(std::shared_ptr<Object> child) {
    child->container_ = this;
    // Passes down the child's whole subtree, so a branch built beforehand gets its form and
    // snapshot ids in one call.
    child->setForm(form_);
    lookupsChanged();
    children_.push_back(std::move(child));
    changed(ChangeReach::Inside);
    return *children_.back();
}

Object* Object::findChild(std::string_view name) const {
    for (const auto& c : children_)
        if (sameName(c->name(), name)) return c.get();
    return nullptr;
}

Object& Object::child(std::string_view name) const {
    if (Object* c = findChild(name)) return *c;
    fail("there is no object named \"" + std::string(name) + "\" in " + path());
}

// Goes depth first, each child before what it holds and all of that before the next child. With
// children A and B, and another B inside A, find("B") gives the one inside A.
Object* Object::find(std::string_view name) const {
    for (const auto& c : children_) {
        if (sameName(c->name(), name)) return c.get();
        if (Object* deeper = c->find(name)) return deeper;
    }
    return nullptr;
}

Object* Object::findMatching(std::string_view pattern) const {
    for (const auto& c : children_) {
        if (matchesPattern(pattern, c->name())) return c.get();
        if (Object* deeper = c->findMatching(pattern)) return deeper;
    }
    return nullptr;
}

Object& Object::root() {
    Object* o = this;
    while (o->container_) o = o->container_;
    return *o;
}

void Object::setForm(ObjectForm* form) {
    form_ = form;
    // An id is given once, with the first form, and stays through later calls; 0 means none was
    // given yet.
    if (form && snapshotId_ == 0) snapshotId_ = form->host().newObjectId();
    for (auto& c : children_) c->setForm(form);
}

Point Object::screenOrigin() const {
    // The outermost object's own rect_ is left out: its origin is the form's client origin, or
    // zero without a form.
    if (!container_) return form_ ? form_->clientOrigin() : Point{};
    Point p = container_->screenOrigin();
    return {p.x + rect_.x, p.y + rect_.y};
}

// Goes by way of the screen: with this object at (100, 50) and the other at (30, 20), the point
// (5, 5) becomes (75, 35).
Point Object::convertPoint(Point p, const Object& other) const {
    Point from = screenOrigin();
    Point to = other.screenOrigin();
    return {p.x + from.x - to.x, p.y + from.y - to.y};
}

bool Object::shownOnScreen() const {
    for (const Object* o = this; o; o = o->container_)
        if (!o->visible_) return false;
    return true;
}

bool Object::enabledOnScreen() const {
    for (const Object* o = this; o; o = o->container_)
        if (!o->enabled_) return false;
    return true;
}

void Object::setValue(Value v) {
    // Values that compare equal may still read differently ("1" and 1.0): every set counts.
    value_ = std::move(v);
    changed();
}

void Object::bind(Symbol name, MethodFn fn) {
    // Held by pointer so that the function's address stays the same when methods_ grows or shifts;
    // eventMethods_ and kept look-ups point at it.
    auto held = std::make_unique<const MethodFn>(std::move(fn));
    if (auto kind = eventKindNamed(name)) {
        if (!eventMethods_)
            eventMethods_ = std::make_unique<std::array<const MethodFn*, kEventKinds>>();
        (*eventMethods_)[static_cast<std::size_t>(*kind)] = held.get();
    }
    auto at = methods_.begin() + (methodSlot(name) - methods_.cbegin());
    if (at != methods_.end() && at->first == name) {
        // After the swap held owns the displaced method, which may be the one running now, so it
        // is retired, not simply dropped.
        std::swap(at->second, held);
        MethodRun::retire(std::move(held));
    } else {
        methods_.emplace(at, name, std::move(held));
    }
    lookupsChanged();
}

Object::Resolved Object::resolveAnew(Symbol name) const {
    if (!name) return {};
    std::uint64_t now = lookupGeneration();
    // One generation covers all the kept results: once it has moved, the pointers in them may be
    // stale, so none is used again.
    if (resolvedAt_ != now) {
        resolved_.clear();
        resolvedAt_ = now;
    }
    auto at = resolved_.begin();
    while (at != resolved_.end() && at->first < name) ++at;
    if (at != resolved_.end() && at->first == name) return at->second;
    // A miss is kept too, as an empty result, so asking again for a name that nothing binds does
    // not climb again. Entries stay in symbol order, which the search above relies on.
    Resolved found = climb(name);
    resolved_.emplace(at, name, found);
    return found;
}

Object::Resolved Object::climb(Symbol name) const {
    int depth = 0;
    // Starts at the object itself, so the nearest holder's method hides those of the same name
    // further out. The holder is returned along with it.
    for (const Object* holder = this; holder; holder = holder->container_, ++depth) {
        if (depth == kMaxLookupDepth)
            fail("the look-up of " + std::string(name.name()) + " from " + path() +
                 " climbed more than " + std::to_string(kMaxLookupDepth) + " containers");
        if (const MethodFn* fn = holder->ownMethod(name)) return {const_cast<Object*>(holder), fn};
    }
    return {};
}

bool Object::isEdit() const {
    return container_ ? container_->isEdit() : false;
}

bool Object::defaultAction(ActionEvent&) {
    return false;
}

bool Object::handleKey(std::string_view) {
    return false;
}

// Raises changeValue, stores the value, then raises NewValue, so handlers of the second find the
// edit already made. An edit refused by a handler or by the table frame raises no NewValue.
void Object::editAsPerson(Value v) {
    ObjectHost* h = host();
    if (!h) return;
    // Handlers may take this object out of its form; the reference keeps it alive to the end of
    // the call. The object must therefore already be owned by a shared_ptr.
    auto keep = shared_from_this();
    // A handler of changeValue may refuse the edit: the old value stays.
    ValueEvent change(keep, v);
    h->raise(change);
    // Asked afresh after the handlers, which may have closed the form or detached the object.
    if (change.errorCode() != 0 || !form() || form()->closed()) return;
    if (!userEdit(std::move(v))) return;
    Event e(EventKind::NewValue, keep);
    h->raise(e);
}

[[noreturn]] void Object::notA(const char* what) const {
    fail(path() + " is a " + kindName(kind_) + ", not " + what);
}

bool Object::userEdit(Value v) {
    // The nearest table frame around the object takes the edit in place of a plain set, and its
    // answer tells whether the value was stored.
    for (Object* c = container_; c; c = c->container_)
        if (c->kind() == ObjectKind::TableFrame) return c->editField(*this, std::move(v));
    setValue(std::move(v));
    return true;
}

bool Object::editField(Object& field, Value v) {
    field.setValue(std::move(v));
    return true;
}

ObjectHost* Object::host() const {
    return form_ ? &form_->host() : nullptr;
}

Object* Object::hit(Point p) {
    if (!visible_) return nullptr;
    Point origin = screenOrigin();
    // Tested before the children, so a part of a child that sticks out of its container cannot be
    // hit.
    if (!Rect{origin.x, origin.y, rect_.w, rect_.h}.contains(p)) return nullptr;
    // Children are tried last to first, so where two overlap the one added later gets the press.
    // An object that owns its parts answers for them itself.
    if (!ownsParts())
        for (auto it = children_.rbegin(); it != children_.rend(); ++it)
            if (Object* h = (*it)->hit(p)) return h;
    return this;
}

std::string Object::snapshotId() const {
    // The letter keeps the two number ranges apart: design id 7 gives "d7", snapshot id 7 gives
    // "o7".
    if (designId_) return "d" + std::to_string(designId_);
    return "o" + std::to_string(snapshotId_);
}

void Object::describeSelf(SnapshotWriter& out, Point origin) const {
    out.text("id", snapshotId());
    if (container_)
        out.text("parent", container_->snapshotId());
    else
        out.none("parent");
    out.text("kind", kindName(kind_));
    out.text("name", name_);
    out.integer("x", origin.x);
    out.integer("y", origin.y);
    out.integer("w", rect_.w);
    out.integer("h", rect_.h);
    if (transparent_)
        out.none("color");
    else
        out.integers("color", {color_.r, color_.g, color_.b});
    out.text("frame", frameName(frame_));
    if (!enabled_) out.flag("disabled", true);
    out.beginRecord("font");
    out.text("family", font_.family);
    out.integer("size", font_.size);
    out.flag("bold", font_.bold);
    out.flag("italic", font_.italic);
    out.endRecord();
    describeOwn(out);
}

bool Object::isTabStop() const {
    return kind_ == ObjectKind::Field || kind_ == ObjectKind::Button || kind_ == ObjectKind::List;
}

void Object::describe(SnapshotWriter& out, Point origin) const {
    if (!visible_) return;
    out.beginObject();
    describeSelf(out, origin);
    out.endObject();
}

// Writes a container before its children, and nothing at all of a hidden object or what it holds.
// The origin is carried down, not climbed for each time: a child at (10, 5) in an object at (100,
// 50) goes out at (110, 55).
void Object::describeTree(SnapshotWriter& out, Point origin) const {
    if (!visible_) return;
    describe(out, origin);
    if (describesInside()) return;
    for (const auto& c : children_)
        c->describeTree(out, {origin.x + c->rect().x, origin.y + c->rect().y});
}

}  // namespace quen
