#include "classform/ClassMethods.h"
#include "classform/ClassSupport.h"
#include "classform/Constants.h"
#include "host/core/Constants.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"

namespace quen::corvane {

namespace {

const VarName kConfirm = VarName::interned("CDel");
// The record bar settles this long after the last record arrival.
constexpr int kSettleMs = 350;
// The bar's inset at the left and at the right of the record's band.
constexpr int kBarInset = 70;

Value refuseRightRelease(Call& call) {
    call.event<MouseEvent>(0).setErrorCode(UserError + 1);
    return Value();
}

// The record bar over the frame's current record: one per container, beside the frame.
Object& recordBar(const Object& frame) {
    return beside(frame, "RecordBar");
}

// A confirm action from a BConfirm field stores the flag for the receiving instance.
Value fieldAction(Call& call) {
    auto& e = call.event<ActionEvent>(0);
    Object& u = call.object(1).get();
    if (e.id() == UserAction + ConfirmOn || e.id() == UserAction + ConfirmOff) {
        e.setErrorCode(UserError + 1);
        sv(call, u, kConfirm, Value(e.id() == UserAction + ConfirmOn));
    }
    return Value();
}

Value fieldError(Call& call) {
    auto& e = call.event<ErrorEvent>(0);
    UIObject u = call.object(1);
    if (e.errorCode() == peKeyViol) call.direct("WarnKeyViol", {u, classHandle(call)});
    if (e.errorCode() == peNotInEditMode) call.direct("WarnNotEdit", {u, classHandle(call)});
    return Value();
}

Value settle(Call& call) {
    Object& frame = call.event(0).target();
    UIObject record(inside(frame, "TheRecord"));
    call.direct("HiLite", {UIObject(frame), record});
    return Value();
}

// Places the bar over the record's band, inset at both sides, and shows it.
Value hiLite(Call& call) {
    Object& frame = call.object(0).get();
    Object& record = call.object(1).get();
    const Rect& r = record.rect();
    Object* recordContainer = record.container();
    if (!recordContainer || !recordContainer->container())
        fail("the record " + record.path() + " lies in no table frame inside a container");
    Point p = recordContainer->convertPoint({r.x, r.y}, *recordContainer->container());
    Object& bar = recordBar(frame);
    bar.setRect({p.x + kBarInset, p.y, r.w - 2 * kBarInset, r.h});
    bar.setVisible(true);
    return Value();
}

Value intoEdit(Call& call) {
    Object& frame = call.object(0).get();
    frame.as<TableFrame>().setGridColor(recordBar(frame).color());
    return Value();
}

Value outofEdit(Call& call) {
    call.object(0).get().as<TableFrame>().setGridColor(Black);
    return Value();
}

// What Bfield and LT share, LT's action and error handlers aside.
void bindFieldMethods(Object& cls) {
    cls.bind("OTimer", settle);
    cls.bind("HiLite", hiLite);
    cls.bind("OMouseRightUp", refuseRightRelease);
    cls.bind("IntoEdit", intoEdit);
    cls.bind("OutofEdit", outofEdit);
}

void installConfirm(Object& confirm) {
    confirm.bind("ONewValue", [](Call& call) {
        Object& field = call.event(0).target();
        call.desktop().action(field, DataPostRecord);
        Object* group = field.container();
        if (!group) fail("the confirmation field " + field.path() + " lies in no container");
        int id = UserAction + (field.text() == "N" ? ConfirmOff : ConfirmOn);
        call.desktop().broadcastAction(*group, id);
        return Value();
    });
}

void installTableFrame(Object& lt) {
    bindFieldMethods(lt);
    lt.bind("OAction", [](Call& call) {
        auto& e = call.event<ActionEvent>(0);
        UIObject u = call.object(1);
        UIObject vm = classHandle(call);
        Desktop& d = call.desktop();
        switch (e.id()) {
            case DataArriveRecord:
                // Each arrival restarts the one pending timer: the bar follows only the
                // record the user settles on.
                try {
                    d.killTimer(u.get());
                    d.setTimer(u.get(), kSettleMs, false);
                    recordBar(u.get()).setVisible(false);
                } catch (const Failure&) {
                }
                break;
            case DataBeginEdit:
                vm.call("IntoEdit", {u, vm});
                break;
            case DataEndEdit:
                vm.call("OutofEdit", {u, vm});
                break;
            case DataDeleteRecord: {
                Value confirm(false);
                gv(call, u.get(), kConfirm, confirm);
                if (confirm.asLogical() && !call.direct("CheckDeleteRec", {u, vm}).asLogical())
                    e.setErrorCode(UserError + 1);
                break;
            }
            default:
                break;
        }
        call.parent("OAction", {&e, u, vm});
        return Value();
    });
    lt.bind("OError", [](Call& call) {
        auto& e = call.event<ErrorEvent>(0);
        UIObject u = call.object(1);
        UIObject vm = classHandle(call);
        if (e.errorCode() == peNotInEditMode)
            call.direct("WarnNotEdit", {u, vm});
        else if (e.errorCode() == peKeyViol)
            call.direct("WarnKeyViol", {u, vm});
        else
            displayMessage(call, "", true, e.errorCode());
        return Value();
    });
}

}  // namespace

const std::vector<AskedDialog>& dialogsAsked() {
    // A field's error handler warns of a key violation and of a record not in edit mode;
    // a table frame asks before it deletes a record.
    static const std::vector<AskedDialog> asked{
        {"Bfield", "peKeyViol"}, {"Bfield", "peNotInEditMode"}, {"LT", "CheckDel"}};
    return asked;
}

void installRecordClasses(Object& page) {
    installConfirm(classObject(page, "BConfirm"));
    Object& field = classObject(page, "Bfield");
    bindFieldMethods(field);
    field.bind("OAction", fieldAction);
    field.bind("OError", fieldError);
    installTableFrame(classObject(page, "LT"));
}

}  // namespace quen::corvane
