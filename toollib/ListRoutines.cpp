/*
 * Copies items between list objects and string arrays, and offers a list's items or a table column
 * in a separate tool form. selectFromList finds or opens that form, fills its list through
 * listToArray and arrayToList or by a data source, and leaves the showing and waiting to
 * offerListTool. Both copying routines work through the list's current item and check kind and
 * size before they change anything.
 */
#include "toollib/ListRoutines.h"

#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "host/objects/UIObject.h"
#include "toollib/DateRoutines.h"
#include "toollib/MenuRoutines.h"

namespace quen {

namespace {

constexpr const char* kListToolTitle = "Select an item";
constexpr const char* kListToolModule = ":Quen:Brisel";

ListObject& requireList(Object& object, const char* routine) {
    auto* list = dynamic_cast<ListObject*>(&object);
    if (!list)
        fail(std::string(routine) + " needs a list object; " + object.path() + " is a " +
             kindName(object.kind()));
    return *list;
}

// Takes the count unsigned, so an array's size is compared before anything narrows it to int.
void requireCount(std::size_t count, const Object& list, const char* routine, const char* what) {
    if (count > static_cast<std::size_t>(kMaxListItems))
        fail(std::string(routine) + " counts positions up to " + std::to_string(kMaxListItems) +
             "; " + what + " for " + list.path() + " holds " + std::to_string(count) + " items");
}

// Switches delayed screen updates off also when filling the list fails half-way.
struct DelayedUpdates {
    explicit DelayedUpdates(Desktop& d) : desktop(d) { desktop.delayScreenUpdates(true); }
    ~DelayedUpdates() { desktop.delayScreenUpdates(false); }
    DelayedUpdates(const DelayedUpdates&) = delete;
    DelayedUpdates& operator=(const DelayedUpdates&) = delete;
    Desktop& desktop;
};

}  // namespace

void listToArray(Object& object, StringArray& array) {
    ListObject& list = requireList(object, "ListToArray");
    requireCount(static_cast<std::size_t>(list.listCount()), list, "ListToArray", "the list");
    const int count = list.listCount();
    array.reserve(array.size() + static_cast<std::size_t>(count));
    for (int position = 1; position <= count; ++position) {
        // listValue reads the current item, so each position has to be selected first; this is
        // what leaves the last item current.
        list.setSelection(position);
        array.push_back(list.listValue());
    }
}

void arrayToList(Desktop& desktop, Object& object, const StringArray& array) {
    ListObject& list = requireList(object, "ArrayToList");
    requireCount(array.size(), list, "ArrayToList", "the array");
    // Stands after both checks, so a refused call never touches the screen, and before the first
    // change to the list.
    DelayedUpdates delayed(desktop);
    // Empties the list, whether it held its own items or a column. The loop relies on that, since
    // it only adds at the end.
    list.setDataSource("");
    for (const std::string& element : array) {
        // For {"x", "y"} the count goes from 0 to 1, item 1 is selected and set to "x", then the
        // same happens with 2 and "y".
        const int last = list.listCount() + 1;
        list.setListCount(last);
        list.setSelection(last);
        list.setListValue(element);
    }
    // Filled afresh, the list shows from its first item; its last item stays current.
    list.setTopItem(1);
}

std::string selectFromList(Desktop& desktop, Object& source) {
    Form tool;
    if (!tool.attach(desktop, kListToolTitle)) tool.open(desktop, kListToolModule);
    UIObject destination;
    if (!destination.attach(tool.get(), "List"))
        fail(std::string("the list tool \"") + kListToolTitle + "\" holds no object \"List\"");
    // The name is compared exactly: only the text called "DS" names a table column.
    if (source.name() == "DS") {
        destination->as<ListObject>().setDataSource(source.text());
    } else {
        StringArray items;
        // Anything but a list fails here, with the tool perhaps already opened but not yet shown.
        // The source's current item moves to its last.
        listToArray(source, items);
        arrayToList(desktop, *destination, items);
    }
    return offerListTool(desktop, tool);
}

std::string offerListTool(Desktop& desktop, const Form& tool) {
    tool.call("ShowAtMouse", {});
    std::string picked = tool.wait().asString();
    // Reached only when the wait succeeds and gives text; a failure leaves before the hiding.
    tool.hide();
    desktop.sleep();
    return picked;
}

void bindListRoutines(Object& library) {
    library.bind("SelectFromList",
                 [](Call& call) { return Value(selectFromList(call.desktop(), *call.object(0))); });
    library.bind("ListToArray", [](Call& call) {
        listToArray(*call.object(0), call.arrayRef(1));
        return Value();
    });
    library.bind("ArrayToList", [](Call& call) {
        arrayToList(call.desktop(), *call.object(0), call.arrayRef(1));
        return Value();
    });
    bindDateRoutines(library);
    bindMenuRoutines(library);
}

}  // namespace quen
