#pragma once
// A design object: form, page, box, text, field, button, bitmap, line, list, table frame,
// record or header. Objects own their children; everyone else holds a UIObject.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "host/core/Forward.h"
#include "host/core/Geometry.h"
#include "host/core/Name.h"
#include "host/core/Symbol.h"
#include "host/core/Value.h"
#include "host/objects/ContextMenu.h"
#include "host/objects/Event.h"
#include "host/objects/MethodFn.h"
#include "host/objects/ObjectHost.h"
#include "host/objects/SnapshotWriter.h"

namespace quen {

enum class ObjectKind {
    Form,
    Page,
    Box,
    Text,
    Field,
    Button,
    Bitmap,
    Line,
    List,
    TableFrame,
    Record,
    Header
};
enum class FieldDisplay { Plain, CheckBox, DropDown, ListBox };
// What the left button does on a field's text: a press places the caret; a move while that
// press holds, or a press with Shift, extends the selection; the second press of a double
// click selects a word.
enum class TextGesture { Press, Extend, DoublePress };

const char* kindName(ObjectKind kind);
ObjectKind objectKindFromName(std::string_view name);  // fails on an unknown kind

struct Font {
    std::string family = "Arial";
    int size = 8;  // points
    bool bold = false;
    bool italic = false;
    friend bool operator==(const Font&, const Font&) = default;
};

// How far a change of an object reaches into what the snapshot shows: its own entry alone, or
// also everything inside it (a move, a change of visibility or of its children, whose
// entries then stand elsewhere or not at all).
enum class ChangeReach { Own, Inside };

class Object : public std::enable_shared_from_this<Object> {
  public:
    Object(ObjectKind kind, std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    void setName(std::string name);
    // "form.page.box.name", for messages and scripts.
    std::string path() const;

    Object* container() const { return container_; }
    const std::vector<std::shared_ptr<Object>>& children() const { return children_; }
    Object& add(std::shared_ptr<Object> child);      // on top of the stacking order
    Object* findChild(std::string_view name) const;  // direct child, case ignored
    // The names of the children Tab visits first, in that order; the others follow in design
    // order. Empty: design order alone.
    const std::vector<std::string>& tabOrder() const { return tabOrder_; }
    void setTabOrder(std::vector<std::string> names) { tabOrder_ = std::move(names); }
    Object& child(std::string_view name) const;            // fails when there is none
    Object* find(std::string_view name) const;             // first at any depth, pre-order
    Object* findMatching(std::string_view pattern) const;  // '*' wildcards, any depth
    Object& root();                                        // the form object
    ObjectForm* form() const { return form_; }             // null before the form opens
    void setForm(ObjectForm* form);                        // this object and all inside
    ObjectHost* host() const;                              // null before the form opens

    // Position and size in twips relative to the container.
    const Rect& rect() const { return rect_; }
    void setRect(const Rect& r);
    Point screenOrigin() const;  // top-left corner in screen twips
    // ConvertPointWithRespectTo: p in this object's coordinates into other's.
    Point convertPoint(Point p, const Object& other) const;

    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool shownOnScreen() const;  // this and every container visible
    // A disabled object takes no focus and no press, nor does anything inside it.
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool enabledOnScreen() const;  // this and every container enabled

    Color color() const { return color_; }
    void setColor(Color c);
    bool transparent() const { return transparent_; }
    void setTransparent(bool t);
    FrameStyle frame() const { return frame_; }
    void setFrame(FrameStyle f);
    const Font& font() const { return font_; }
    void setFont(Font f);

    // The value of a field, the text of a text object or button label.
    virtual Value value() const { return value_; }
    virtual void setValue(Value v);
    std::string text() const { return value().asString(); }

    // Methods bound by name: event methods ("pushButton") and custom methods alike.
    void bind(std::string_view name, MethodFn fn) { bind(Symbol::of(name), std::move(fn)); }
    void bind(Symbol name, MethodFn fn);
    const MethodFn* ownMethod(std::string_view name) const { return ownMethod(Symbol::find(name)); }
    // Held by this object until it is bound again or the object goes; a method running then
    // is kept until the outermost run returns (see MethodRun).
    const MethodFn* ownMethod(Symbol name) const {
        auto it = methodSlot(name);
        return it != methods_.end() && it->first == name ? it->second.get() : nullptr;
    }
    // The event method for kind that this object holds itself, as the road of an event asks
    // each object in turn; null when it holds none.
    const MethodFn* ownEventMethod(EventKind kind) const {
        return eventMethods_ ? (*eventMethods_)[static_cast<std::size_t>(kind)] : nullptr;
    }
    // The object holding name that a call from here climbs to: this one or the first of its
    // containers, with the method; null when none does. What a climb found is kept on the
    // object until the next bind, rename or move of any object.
    struct Resolved {
        Object* holder = nullptr;
        const MethodFn* fn = nullptr;
    };
    Resolved resolve(Symbol name) const {
        // Few names are called from any one object: a walk beats a binary search's guesses.
        if (resolvedAt_ == lookupGeneration())
            for (const auto& [held, found] : resolved_) {
                if (held == name) return found;
                if (name < held) break;
            }
        return resolveAnew(name);
    }
    // Grows with every bind, rename, move and end of any object: what was worked out from the
    // objects' names, containment or methods holds while it stays the same.
    static std::uint64_t lookupGeneration() { return generation_.load(std::memory_order_relaxed); }

    // What a module reads out of the object's name and keeps with it, so that a hot path does
    // not parse the name again (a class form's instance handle): dropped when the name
    // changes. One module's reading at a time; another's replaces it.
    struct NameReading {
        virtual ~NameReading() = default;
    };
    template <class T>
    T* nameReading() const {
        NameReading* r = nameReading_.get();
        return r && typeid(*r) == typeid(T) ? static_cast<T*>(r) : nullptr;
    }
    void keepNameReading(std::unique_ptr<NameReading> r) const { nameReading_ = std::move(r); }

    // Edit mode, as IsEdit reports it: a table frame's, or that of the frame holding this.
    virtual bool isEdit() const;
    // Default processing of an action that no handler refused; returns true when it acted.
    virtual bool defaultAction(ActionEvent& e);
    // A person's edit of the value (typing, ticking, picking); false when refused. Edits of
    // objects inside a table frame go through the frame's editField.
    virtual bool userEdit(Value v);
    virtual bool editField(Object& field, Value v);

    // What a person does to an object, as the desktop routes it. Each kind answers for
    // itself; the defaults do nothing.
    //
    // A left press at p (screen twips) on this object, before its mouseDown.
    virtual void press(Point) {}
    // Default processing of a left press at p on this object or one inside it, after a
    // mouseDown that no handler refused; returns true when it acted.
    virtual bool defaultPress(Point) { return false; }
    // The left button on this object's text at the character boundary `at` (counted from 0
    // in code points) that the page measured under the pointer, after the press itself.
    virtual void pointAtText(TextGesture, std::int64_t /*at*/) {}
    // Default processing of a left release over the pressed object after a mouseUp that no
    // handler refused.
    virtual void release() {}
    // The items of the right-button menu that this object offers when the right button was
    // released at p (screen twips) over it or one inside it, after a mouseRightUp that no
    // handler refused: the object under the pointer offers first, then each container.
    virtual void offerMenu(Point, ContextMenu&) {}
    // Whether Tab stops at this object: fields, buttons and lists do, and what a kind makes a
    // stop of its own; what lies inside a stop is no stop of its own.
    virtual bool isTabStop() const;
    // Keys for the focused object and its containers; returns true when the key was used.
    virtual bool handleKey(std::string_view key);
    // Text typed while this object has the focus.
    virtual void typeText(const std::string&) {}
    // The keyboard focus arrived here from elsewhere.
    virtual void focusArrived() {}
    // The wheel turned by rows over this object or one inside it; true when it scrolled.
    virtual bool wheel(int) { return false; }
    // A list inside this object had an item picked by a person.
    virtual void itemPicked(const std::string&) {}
    // Shown pushed in while the left button holds it under the pointer.
    virtual bool showsPressed() const { return false; }
    // Ctrl+Tab leaves the whole of such an object (a table frame) at once: the fields
    // inside it are no stops on the way out.
    virtual bool leftWhole() const { return false; }

    // An object built for a designer carries the id of the design node it shows, so that
    // it keeps its id in snapshots as the design is rebuilt; 0 for none.
    void setDesignId(std::uint64_t id);
    // An object built to replace another on its form takes its snapshot id, so that the
    // page sees the same object rebuilt rather than one gone and one new.
    void keepSnapshotIdOf(const Object& replaced);
    // The object's id in snapshots: "d" and its design id when it has one, else "o" and a
    // number given by the host of the form it was first put on, stable while it lives; "o0"
    // before that.
    std::string snapshotId() const;
    // Adds what a person sees of this object to the snapshot's object list, at origin (its
    // top-left corner in screen twips): its own entry and, for a kind that draws what it holds
    // itself (describesInside), the entries of all inside it. Nothing when it is hidden.
    virtual void describe(SnapshotWriter& out, Point origin) const;
    // True when describe writes the objects inside too (a table frame draws its record on
    // every row it shows): a change inside is then a change of this object's entries.
    virtual bool describesInside() const { return false; }
    // This object and all that is shown inside it, in drawing order.
    void describeTree(SnapshotWriter& out, Point origin) const;

    // The change mark: grows with every change to what describe writes of this object, made
    // by its setters, its kind's own state and, for a table frame, its rows read again. The
    // first change after a publish tells the form (ObjectForm::objectChanged).
    std::uint64_t version() const { return version_; }
    void changed(ChangeReach reach = ChangeReach::Own);
    // What changed since the form was last told to take the changes, which this forgets:
    // nothing (nullopt), this object's entry, or all inside it too.
    std::optional<ChangeReach> takeChange();
    // The object that lies at p (screen twips) inside this one, deepest first; null if none.
    virtual Object* hit(Point p);
    // Runs when the form has opened; bound objects read their data here.
    virtual void attachData() {}
    // Its form closed, after its close event: it lets go of what it holds in the tables.
    virtual void detachData() {}
    // Runs between inputs for an object that follows its data (followData): one whose data
    // changed since it last read shows the change. Only with askFiles may it ask the files
    // for other processes' changes.
    virtual void catchUp(bool /*askFiles*/) {}

    // This object as the kind T, for code that works on one kind; fails naming the object
    // when it is of another kind.
    template <class T>
    T& as() {
        if (auto* t = dynamic_cast<T*>(this)) return *t;
        notA(T::kWhat);
    }
    template <class T>
    const T& as() const {
        if (auto* t = dynamic_cast<const T*>(this)) return *t;
        notA(T::kWhat);
    }

  protected:
    void describeSelf(SnapshotWriter& out, Point origin) const;
    // What this kind adds to its snapshot entry.
    virtual void describeOwn(SnapshotWriter&) const {}
    // A button's or check box's parts belong to it: they are never hit on their own.
    virtual bool ownsParts() const { return false; }
    // A person's edit that went through raises newValue.
    void editAsPerson(Value v);
    // This object reads shown data from its tables: from now on its form has it catch up
    // between inputs (catchUp).
    void followData();

  private:
    [[noreturn]] void notA(const char* what) const;
    // Bumped by every bind, rename, move and end. Objects of every desktop share it, as they share
    // the symbols.
    static void lookupsChanged() { generation_.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<std::uint64_t> generation_{1};

    ObjectKind kind_;
    std::string name_;
    Object* container_ = nullptr;
    ObjectForm* form_ = nullptr;
    std::uint64_t snapshotId_ = 0;  // none before the object is on a form
    std::vector<std::shared_ptr<Object>> children_;
    std::vector<std::string> tabOrder_;
    std::uint64_t designId_ = 0;
    Rect rect_;
    bool visible_ = true;
    bool enabled_ = true;
    Color color_ = Gray;
    bool transparent_ = false;
    FrameStyle frame_ = FrameStyle::None;
    Font font_;
    Value value_;
    std::uint64_t version_ = 0;
    bool listed_ = false;         // the form was told of a change not yet taken
    bool insideChanged_ = false;  // that change reaches inside
    bool following_ = false;      // the form has it catch up with its data
    // Sorted by symbol: every climb that misses the cache passes through here.
    using HeldMethods = std::vector<std::pair<Symbol, std::unique_ptr<const MethodFn>>>;
    HeldMethods::const_iterator methodSlot(Symbol name) const {
        return std::lower_bound(methods_.begin(), methods_.end(), name,
                                [](const auto& m, Symbol s) { return m.first < s; });
    }
    Resolved climb(Symbol name) const;
    // resolve() when what was kept does not hold or lacks name: climbs and keeps the result.
    Resolved resolveAnew(Symbol name) const;
    HeldMethods methods_;
    // The held event methods by kind, so that an event passing reads one word per object;
    // made at the first bind of an event method.
    std::unique_ptr<std::array<const MethodFn*, kEventKinds>> eventMethods_;
    // What climbs from here found, sorted by symbol, and the look-up generation it holds for.
    mutable std::vector<std::pair<Symbol, Resolved>> resolved_;
    mutable std::uint64_t resolvedAt_ = 0;
    mutable std::unique_ptr<NameReading> nameReading_;
};

// Makes an object of a kind; a field is made for its display.
std::shared_ptr<Object> makeObject(ObjectKind kind, std::string name,
                                   FieldDisplay display = FieldDisplay::Plain);

}  // namespace quen
