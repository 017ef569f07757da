#pragma once
// What class methods share: their class handle, the per-instance variables reached by
// direct calls of the form-level procedures, the tool library's message service and the
// objects that stand beside an instance.
#include <string>
#include <string_view>

#include "classform/Procedures.h"
#include "classform/ReachedProcedure.h"
#include "classform/Registry.h"
#include "classform/VarName.h"
#include "host/core/Forward.h"
#include "host/core/Value.h"
#include "host/desktop/Method.h"
#include "host/objects/UIObject.h"

namespace quen::corvane {

// The class handle: the last argument of every class method.
UIObject classHandle(const Call& call);
// sv and gv as a call made to them: for a direct call that reaches another method. They take
// the name by value, so that the name the calling method made stays its own and a literal's
// text is known there.
void svByCall(const Call& call, Object& instance, VarName varName, Value value);
bool gvByCall(const Call& call, Object& instance, VarName varName, Value& theVar);

// sv and gv of the class form, by direct call from the running class method; kept in the
// calling method's own code, as nearly every class method makes them.
[[gnu::always_inline]] inline void sv(const Call& call, Object& instance, const VarName& varName,
                                      Value value) {
    if (const auto* p = ReachedProcedure<SetVar>::from(call, "sv")) [[likely]]
        return p->registry->sv(instance, varName, std::move(value));
    svByCall(call, instance, varName, std::move(value));
}
[[gnu::always_inline]] inline bool gv(const Call& call, Object& instance, const VarName& varName,
                                      Value& theVar) {
    if (const auto* p = ReachedProcedure<GetVar>::from(call, "gv")) [[likely]]
        return p->registry->gv(instance, varName, theVar);
    return gvByCall(call, instance, varName, theVar);
}
// The tool library's DisplayMessage: the answer, "" when none.
std::string displayMessage(const Call& call, std::string_view dialogId, bool isError, int errorId);
// The object of that name in the instance's container; fails when there is none.
Object& beside(const Object& instance, std::string_view name);
// The object of that name at any depth inside the instance; fails when there is none.
Object& inside(const Object& instance, std::string_view name);
// A modal dialog with a literal title and text; the answer's caption.
std::string ask(const Call& call, std::string_view title, std::string_view text);
void stop(const Call& call, std::string_view title, std::string_view text);
// The class object of that name on the class form's page; fails when there is none.
Object& classObject(Object& page, std::string_view name);

}  // namespace quen::corvane
