// The drop-down classes: DL's template DoDropList and the steps it reaches, overridden by
// DLConfirm, Ddate, Dlook, DField and DF. The steps of the template are virtual calls on
// the class handle; the copies of the list and date routines are direct calls, so DL's
// answer for every class.
#include <optional>

#include "classform/ClassMethods.h"
#include "classform/ClassSupport.h"
#include "host/core/Failure.h"
#include "host/core/Text.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/objects/Event.h"
#include "host/objects/FieldObject.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/TCursor.h"
#include "toollib/DateRoutines.h"
#include "toollib/ListRoutines.h"

namespace quen::corvane {

namespace {

const VarName kConfirm = VarName::interned("CDel");
constexpr const char* kListToolTitle = "Select an item";
constexpr const char* kListToolModule = ":Quen:Brisel";
// The class form names the date tool with its alias, unlike the tool library.
constexpr const char* kDateToolModule = ":Quen:Almuth";
constexpr const char* kLookupTable = ":Quen:Lookup";

// U, the first argument of every step.
Object& instanceArg(const Call& call) {
    return call.object(0).get();
}

// What a lookup that found no record hands on: setlist then leaves its target as it was.
bool absent(const Value& v) {
    return !v.isAssigned();
}

Object& container(const Object& u) {
    Object* c = u.container();
    if (!c) fail(u.path() + " lies in no container");
    return *c;
}

// One record of the Lookup table.
struct Lookup {
    std::string tableName;
    std::string idField;
    std::string detailField;
    bool idFirst = false;
    bool returnId = false;
    std::string idType;
};

// The first record, in the table's order, whose Lookup_id equals id exactly; none when
// there is no such record. Compared here rather than by a locate, which fails on an id
// longer than the field can hold: such an id is simply not found, and warned of.
std::optional<Lookup> findLookup(Desktop& desktop, const std::string& id) {
    TCursor table;
    table.open(desktop, kLookupTable);
    std::optional<Lookup> found;
    table.scan([&] {
        if (found || table.field("Lookup_id").asString() != id) return;
        // "Y", "S", "A" and "N" are compared exactly; only ReturnType ignores case.
        found = Lookup{table.field("TableName").asString(),
                       table.field("IdField").asString(),
                       table.field("DetailField").asString(),
                       table.field("IdFirst").asString() == "Y",
                       upper(table.field("ReturnType").asString()) == "ID",
                       table.field("IdType").asString()};
    });
    table.close();
    return found;
}

// One line per record of the looked-up table, in its order: "id : description" or
// "description : id". Read in one statement, and never more than one line past what a list
// can hold, so that an oversized table is refused without being read whole.
StringArray lookupLines(Desktop& desktop, const Lookup& lookup) {
    TCursor table;
    table.open(desktop, lookup.tableName);
    StringArray lines;
    for (const auto& row : table.readFields({lookup.idField, lookup.detailField},
                                            static_cast<std::size_t>(kMaxListItems) + 1)) {
        std::string id = row[0].asString();
        std::string detail = row[1].asString();
        lines.push_back(lookup.idFirst ? id + " : " + detail : detail + " : " + id);
    }
    table.close();
    return lines;
}

// The part of a picked line that the lookup hands back, untrimmed: the id when ReturnType
// says so, else the description, each where IdFirst put it. Fails when the line is short.
std::string chosenPart(const std::string& line, const Lookup& lookup) {
    std::vector<std::string> parts = breakApart(line, ":");
    const std::size_t part = lookup.returnId == lookup.idFirst ? 1 : 2;
    if (parts.size() < part)
        fail("the picked line \"" + line + "\" has no part " + std::to_string(part));
    return parts[part - 1];
}

// The table of an instance's binding: a frame's own, a field's own or, for a field that
// names only its column inside a table frame, the frame's.
std::string bindingTable(const Object& u) {
    if (auto* frame = dynamic_cast<const TableFrame*>(&u)) return frame->tableName();
    auto* field = dynamic_cast<const FieldObject*>(&u);
    if (field && !field->tableName().empty()) return field->tableName();
    for (const Object* c = u.container(); c; c = c->container())
        if (auto* frame = dynamic_cast<const TableFrame*>(c)) return frame->tableName();
    return "";
}

void installDL(Object& dl) {
    dl.bind("OPushButton", [](Call& call) {
        UIObject u = call.event(0).getTarget();
        UIObject vm = classHandle(call);
        vm.call("DoDropList", {u, vm});
        return Value();
    });
    // The template: whether the value may change, the value, and where it goes.
    dl.bind("DoDropList", [](Call& call) {
        UIObject u = call.object(0);
        UIObject vm = classHandle(call);
        if (!vm.call("OkToChange", {u, vm}).asLogical()) return Value();
        Value result = vm.call("GetList", {u, vm});
        vm.call("setlist", {u, result});
        return Value();
    });
    dl.bind("OkToChange", [](Call&) { return Value(true); });
    // A DS text beside the button names a table column; else the list inside ListField.
    dl.bind("GetList", [](Call& call) {
        Object& holder = container(instanceArg(call));
        UIObject source;
        if (Object* ds = holder.findChild("DS")) {
            source.attach(*ds);
        } else {
            Object* listField = holder.findChild("ListField");
            Object* list = listField ? listField->find("List") : nullptr;
            if (!list)
                fail(holder.path() + " holds neither a DS text nor a List inside a ListField");
            source.attach(*list);
        }
        UIObject vm = classHandle(call);
        return vm.call("SelectFromList", {source, vm});
    });
    dl.bind("GetdestList", [](Call& call) {
        Desktop& d = call.desktop();
        Form& tool = call.formRef(0);
        if (!tool.attach(d, kListToolTitle)) tool.open(d, kListToolModule);
        if (!call.objectRef(1).attach(tool.get(), "List"))
            fail(std::string("the list tool \"") + kListToolTitle + "\" holds no object \"List\"");
        return Value();
    });
    dl.bind("SelectFromList", [](Call& call) {
        Form tool;
        UIObject destination;
        call.direct("GetdestList", {&tool, &destination});
        UIObject u = call.object(0);
        UIObject vm = classHandle(call);
        // The name is compared exactly: only the text called "DS" names a table column.
        if (u->name() == "DS") {
            destination->as<ListObject>().setDataSource(vm.call("GetDsName", {u}).asString());
        } else {
            StringArray items;
            call.direct("ListToArray", {u, &items});
            call.direct("ArrayToList", {destination, &items});
        }
        return Value(offerListTool(call.desktop(), tool));
    });
    dl.bind("setlist", [](Call& call) {
        Value value = call.value(1);
        if (!absent(value)) beside(instanceArg(call), "ListField").setValue(value);
        return Value();
    });
    dl.bind("GetDsName", [](Call& call) { return Value(instanceArg(call).text()); });
    dl.bind("WarnNoLook", [](Call& call) {
        stop(call, "Warning", " A Look up could not be found for " + instanceArg(call).text());
        return Value();
    });
    // "S" the host's Int, "A" the text, "N" its Number; any other code the empty text.
    dl.bind("ConvertToSource", [](Call& call) {
        Value text(call.value(0).asString());
        const std::string code = call.value(1).asString();
        if (code == "S") return Value(text.asInt());
        if (code == "A") return text;
        if (code == "N") return Value(text.asNumber());
        return Value("");
    });
    dl.bind("ListToArray", [](Call& call) {
        listToArray(call.object(0).get(), call.arrayRef(1));
        return Value();
    });
    dl.bind("ArrayToList", [](Call& call) {
        arrayToList(call.desktop(), call.object(0).get(), call.arrayRef(1));
        return Value();
    });
    dl.bind("GetDropDate", [](Call& call) {
        return Value(getDropDate(call.desktop(), call.value(0), kDateToolModule));
    });
}

// While the instance's confirmation is on, the change is asked for first.
void installDLConfirm(Object& dlConfirm) {
    dlConfirm.bind("setlist", [](Call& call) {
        UIObject u = call.object(0);
        Value value = call.value(1);
        if (absent(value)) return Value();
        Value confirm(false);  // no stored flag counts as off
        gv(call, u.get(), kConfirm, confirm);
        if (!confirm.asLogical()) {
            call.parent("setlist", {u, value});
        } else if (ask(call, "Change Value",
                       "Do you want to change the value to " + value.asString() + " ? ") == "Yes") {
            call.parent("setlist", {u, value});
        } else {
            stop(call, "Value not changed", "The change value was cancelled");
        }
        return Value();
    });
}

// The date tool, started on ListField's date (today for a blank one); the date as text.
void installDdate(Object& ddate) {
    ddate.bind("GetList", [](Call& call) {
        Value current = beside(instanceArg(call), "ListField").value();
        Value start = current.isBlank() ? Value() : Value(current.asDate());
        return Value(call.direct("GetDropDate", {start}).asString());
    });
}

void installDlook(Object& dlook) {
    dlook.bind("SelectFromList", [](Call& call) {
        Desktop& d = call.desktop();
        Form tool;
        UIObject destination;
        // Loaded even when the lookup then fails.
        call.direct("GetdestList", {&tool, &destination});
        UIObject u = call.object(0);
        UIObject vm = classHandle(call);
        std::optional<Lookup> lookup = findLookup(d, vm.call("GetDsName", {u}).asString());
        if (!lookup) {
            vm.call("WarnNoLook", {u});
            return Value();
        }
        StringArray lines = lookupLines(d, *lookup);
        call.direct("ArrayToList", {destination, &lines});
        std::string part = chosenPart(offerListTool(d, tool), *lookup);
        return call.direct("ConvertToSource", {Value(part), Value(lookup->idType)});
    });
}

// A field bound to a table column: its binding is the lookup id, the value goes into the
// TheField inside it, and a right-button release drops the list.
void installDField(Object& dfield) {
    dfield.bind("OkToChange", [](Call& call) {
        UIObject u = call.object(0);
        UIObject vm = classHandle(call);
        return vm.call("WarnNotEdit", {u, vm});
    });
    dfield.bind("GetList", [](Call& call) {
        UIObject u = call.object(0);
        UIObject vm = classHandle(call);
        return vm.call("SelectFromList", {u, vm});
    });
    dfield.bind("setlist", [](Call& call) {
        Value value = call.value(1);
        if (!absent(value)) inside(instanceArg(call), "TheField").setValue(value);
        return Value();
    });
    dfield.bind("GetDsName", [](Call& call) {
        const Object& u = instanceArg(call);
        auto* field = dynamic_cast<const FieldObject*>(&u);
        return Value(upper(bindingTable(u) + "." + (field ? field->fieldName() : std::string())));
    });
    // A failure while dropping skips the refusal, so the host's own handling follows.
    dfield.bind("OMouseRightUp", [](Call& call) {
        auto& e = call.event<MouseEvent>(0);
        UIObject u = e.getTarget();
        UIObject vm = classHandle(call);
        call.desktop().moveTo(u.get());
        vm.call("DoDropList", {u, vm});
        call.parent("OMouseRightUp", {static_cast<Event*>(&e), vm});
        return Value();
    });
}

// The lookup id is the instance's own name, without its registration tag.
void installDF(Object& df) {
    df.bind("GetDsName", [](Call& call) {
        UIObject u = call.object(0);
        return call.direct("GetObName", {&u});
    });
}

}  // namespace

void installDropDownClasses(Object& page) {
    installDL(classObject(page, "DL"));
    installDLConfirm(classObject(page, "DLConfirm"));
    installDdate(classObject(page, "Ddate"));
    installDlook(classObject(page, "Dlook"));
    installDField(classObject(page, "DField"));
    installDF(classObject(page, "DF"));
}

}  // namespace quen::corvane
