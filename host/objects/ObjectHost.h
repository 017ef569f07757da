#pragma once
// What design objects ask of the run time that shows them, and of the open form they lie
// on. The desktop and its open forms answer; the object code never sees them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Failure.h"
#include "host/core/Forward.h"
#include "host/core/Geometry.h"
#include "host/core/Value.h"
#include "host/objects/Arg.h"
#include "host/objects/MethodFn.h"
#include "host/tables/MessageTable.h"
#include "host/tables/RecordMerge.h"
#include "host/tables/TableContext.h"

namespace quen {

enum class CallKind { OnReceiver, OnContainer, WithoutReceiver, Event };

class ObjectHost : public TableContext {
  public:
    // Routes an event through its phases; failures that no handler caught are reported.
    virtual void raise(Event& e) = 0;
    // Action(id) on an object; returns the error code a handler set.
    virtual int action(Object& object, int id) = 0;
    virtual Object* focus() const = 0;
    // MoveTo(): the keyboard focus; false when refused (canDepart, canArrive) or disabled.
    virtual bool moveTo(Object& object) = 0;
    // A click of object made with the keys: its mouseDown, mouseUp and mouseClick, raised as
    // a click of the pointer raises them, with the pointer counted over object (HasMouse())
    // until they have run, wherever it stands.
    virtual void clickByKeys(Object& object) = 0;
    // Shows a pop-up menu at the pointer, its highlighted item (1-based, 0 for none) in view;
    // the chosen item's text, "" when dismissed.
    virtual std::string popupMenu(const std::vector<std::string>& items, int highlighted = 0) = 0;
    // The last text a person copied.
    virtual const std::string& clipboard() const = 0;
    virtual void setClipboard(std::string text) = 0;
    // One of the host's own texts: the row of that DialogId in the message table
    // (":Quen:Message"), its title and its text. A missing row is reported, and shows as the id.
    virtual MessageRow hostText(std::string_view id) = 0;
    // A question of the host's own in a modal dialog, answered Yes or No; true for Yes.
    virtual bool askYesNo(const std::string& title, const std::string& text) = 0;
    // A message of the host's own in a modal dialog with OK: a stop dialog where it tells of
    // a failure.
    virtual void tell(const std::string& title, const std::string& text, bool failure) = 0;
    // The host's dialog for an error that no handler took: the message table's for the code,
    // with the reason beneath it.
    virtual void errorDialog(int code, const std::string& reason) = 0;
    // The host's merge dialog over a record changed elsewhere: per field, the person's value,
    // the stored one and the one they began from, answered in merge. True when they posted the
    // merge (for a delete: chose to delete the record as it now stands), false when they
    // cancelled. Fails when nobody can answer.
    virtual bool mergeDialog(RecordMerge& merge) = 0;
    // A failure that nothing caught: shown to the person, never fatal.
    virtual void reportFailure(const std::string& where, const Failure& f) = 0;
    // A number for an object's id in snapshots, new for each object the host shows, counted
    // by the host alone: ids say nothing of the memory an object lies in.
    virtual std::uint64_t newObjectId() = 0;
    // A method call: looks name up from start, then each container up to the form.
    virtual Value callMethod(Object& start, const MethodName& name, ArgSpan args,
                             CallKind kind) = 0;

  protected:
    ~ObjectHost() = default;
};

// The open form an object tree lies on, as its objects see it.
class ObjectForm {
  public:
    virtual ObjectHost& host() const = 0;
    virtual Object& root() const = 0;
    virtual Point clientOrigin() const = 0;  // screen twips of the page's top-left corner
    virtual bool shown() const = 0;
    virtual bool closed() const = 0;
    // While a designer works on the form, its objects are shown as designed, not as run.
    virtual bool designing() const { return false; }
    // An object on the form changed what it shows, the first time since its changes were
    // last taken (Object::takeChange).
    virtual void objectChanged(Object& object) = 0;
    // An object on the form reads shown data: it catches up with its tables between inputs.
    virtual void followData(Object& object) = 0;

  protected:
    ~ObjectForm() = default;
};

}  // namespace quen
