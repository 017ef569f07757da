#pragma once
// The instance registry: handles issued to instances and written into their names, and the
// two per-instance stores, one for values and one for table cursors. Everything here is
// form-level state and procedures of the class form.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "classform/ClassIndex.h"
#include "classform/InstanceReading.h"
#include "classform/InstanceStore.h"
#include "classform/VarName.h"
#include "host/core/Forward.h"
#include "host/core/Value.h"
#include "host/tables/TCursor.h"

namespace quen::corvane {

class Registry {
  public:
    Registry(Desktop& desktop, const ClassIndex& classes) : desktop_(desktop), classes_(classes) {}

    // The last handle the counter issued.
    std::int32_t nextOb = 0;
    // Handles given back by closed instances, oldest first, each at most once.
    std::deque<std::int32_t> SpareOb;
    InstanceStore<Value> TheVars;
    InstanceStore<TCursor> Cursors;

    // Stores value under u's handle and varName; registers u first when it bears no tag.
    void sv(Object& u, const VarName& varName, Value&& value) {
        InstanceReading& r = tagged(u);
        TheVars.slot(r.handleText(), varName, r.values) = std::move(value);
    }
    void sv(Object& u, const VarName& varName, const Value& value) {
        InstanceReading& r = tagged(u);
        TheVars.slot(r.handleText(), varName, r.values) = value;
    }
    // True and theVar set when a value is stored; false and theVar untouched otherwise.
    bool gv(Object& u, const VarName& varName, Value& theVar) {
        InstanceReading& r = tagged(u);
        const Value* stored = TheVars.find(r.handleText(), varName, r.values);
        if (!stored) return false;
        theVar = *stored;
        return true;
    }
    // Keeps a cursor bound to t's table and record.
    void SetCursor(Object& u, std::string_view varName, const TCursor& t);
    // True and t bound to the stored cursor's table and record; false and t untouched.
    bool getCursor(Object& u, std::string_view varName, TCursor& t);

    static std::string Class(const Object& u);
    static std::string GetObName(const Object& u);
    // The handle text; registers u first when its name bears no tag.
    std::string GetTagName(Object& u);
    // Issues a handle and writes the tag into u's name. When the new name's class piece
    // names no class, a stop dialog says so; the registration stands either way.
    std::int32_t RegisterOb(Object& u);
    static void RemoveRegTag(Object& u);
    // The oldest spare handle, its entries cleared, else the counter's next one.
    std::int32_t GetNewObHandle();
    // Clears exactly this handle's entries from the variable store.
    void RemoveVars(std::int32_t handle);
    // Puts u's handle on the spare list; fails when its tag is not a number.
    void ReturnHandle(Object& u);

  private:
    // The instance's kept reading, registering it first when its name bears no tag.
    InstanceReading& tagged(Object& u) {
        if (auto* r = u.nameReading<InstanceReading>(); r && r->tagged()) return *r;
        return readOrRegister(u);
    }
    // The same for an instance that has no reading yet or bears no tag.
    InstanceReading& readOrRegister(Object& u);
    // The handle text as GetTagName gives it, from the instance's kept reading.
    const std::string& tagOf(Object& u);
    Desktop& desktop_;
    const ClassIndex& classes_;
};

}  // namespace quen::corvane
