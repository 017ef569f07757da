/*
 * Ties each instance to its stored cursors and values through a handle written into its name as a
 * tag. Cursor access goes through tagOf, which registers an untagged instance first, so even a
 * read can rename the object. SpareOb supplies handles before the counter does.
 */
#include "classform/Registry.h"

#include <algorithm>

#include "classform/InstanceName.h"
#include "classform/InstanceReading.h"
#include "host/desktop/Desktop.h"
#include "host/objects/Object.h"

namespace quen::corvane {

void Registry::SetCursor(Object& u, std::string_view varName, const TCursor& t) {
    Cursors.slot(tagOf(u), varName).attach(t);
}

bool Registry::getCursor(Object& u, std::string_view varName, TCursor& t) {
    const TCursor* stored = Cursors.find(tagOf(u), varName);
    if (!stored) return false;
    t.attach(*stored);
    return true;
}

std::string Registry::Class(const Object& u) {
    return readInstance(u).className();
}

std::string Registry::GetObName(const Object& u) {
    return ownNamePiece(u.name());
}

std::string Registry::GetTagName(Object& u) {
    return tagOf(u);
}

// Reads again after RegisterOb, because that call changes the name the first reading came from.
InstanceReading& Registry::readOrRegister(Object& u) {
    if (InstanceReading& r = readInstance(u); r.tagged()) return r;
    RegisterOb(u);
    return readInstance(u);
}

const std::string& Registry::tagOf(Object& u) {
    return tagged(u).handleText();
}

std::int32_t Registry::RegisterOb(Object& u) {
    // Kept for the dialog, since the next steps strip any old tag and write a new one.
    std::string before = u.name();
    RemoveRegTag(u);
    std::int32_t h = GetNewObHandle();
    u.setName(u.name() + std::string(kTag) + std::to_string(h));
    std::string cls = Class(u);
    if (!classes_.find(cls))
        desktop_.dialog(DialogKind::Stop, "Registration of object failure",
                        "The Object " + before + " does not have a class " + cls +
                            "  This object will not respond to any events ");
    return h;
}

void Registry::RemoveRegTag(Object& u) {
    u.setName(untagged(u.name()));
}

std::int32_t Registry::GetNewObHandle() {
    // With nextOb at 4 and SpareOb holding 2 and 3, the call returns 2 and the counter stays at 4.
    if (SpareOb.empty()) return ++nextOb;
    std::int32_t x = SpareOb.front();
    SpareOb.pop_front();
    RemoveVars(x);
    // A reissued handle starts clean in both stores: the cursors of the instance that gave
    // it back are no business of the next one.
    Cursors.removeHandle(std::to_string(x));
    return x;
}

void Registry::RemoveVars(std::int32_t handle) {
    TheVars.removeHandle(std::to_string(handle));
}

void Registry::ReturnHandle(Object& u) {
    const std::string& name = u.name();
    // An untagged instance must leave here: GetTagName would register it and issue a handle just
    // to give it back.
    if (name.find('_') == std::string::npos || !hasTag(name)) return;
    std::int32_t h = Value(GetTagName(u)).asInt();
    // A handle listed twice would be issued to two instances, which would then share stored
    // values.
    if (std::find(SpareOb.begin(), SpareOb.end(), h) == SpareOb.end()) SpareOb.push_back(h);
}

}  // namespace quen::corvane
