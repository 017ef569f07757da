/*
 * Builds form designs as JSON text and gives the class form tests their probes and lookups. A
 * probe form gets its methods when its module is set up: objects whose names start with an
 * underscore record their pushes, and the root records the actions aimed at it. Both write to one
 * log in the order the calls happen, so tests can check sequence as well as content. The lookups
 * throw when nothing is found, so a test stops there with a message.
 */
#include "tests/classform/ClassFormTest.h"

#include "classform/Forwarding.h"
#include "classform/InstanceName.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"

namespace quen::testing {

std::string MessageDialog::expectation() const {
    return std::string("expect dialog question \"") + title + "\" \"" + text + "\"";
}

// The children must already be a comma-separated list of JSON objects, and all text goes in
// unescaped. The title "Buttons" gives the form name "ButtonsForm".
std::string userDesign(const std::string& title, const std::string& children, bool classFormKey) {
    return std::string("{\"title\": \"") + title + "\", \"name\": \"" + title + "Form\", " +
           (classFormKey ? "\"classForm\": \":Quen:Corvane\", " : "") +
           "\"window\": {\"x\": 0, \"y\": 0}, \"page\": {\"w\": 9000, \"h\": 6000, \"children\": "
           "[" +
           children + "]}}";
}

void ClassFormTest::writeUserForm(const std::string& name, const std::string& children) {
    t.writeDesign(name, userDesign(name, children, true));
}

// The design carries no classForm key; the module calls installForwarding itself, after the probe
// methods are bound. The module keeps a pointer to this fixture, which must outlive any form that
// uses it.
void ClassFormTest::addProbeForm(const std::string& name, const std::string& children) {
    t.writeDesign(name, userDesign(name, children, false));
    t.desktop().addModule({name, false, [this](OpenForm& form) {
                               // A local struct with a static function, because a lambda cannot
                               // call itself by name.
                               struct Walk {
                                   static void all(Object& o, std::vector<std::string>* log) {
                                       for (const auto& c : o.children()) {
                                           if (!c->name().empty() && c->name()[0] == '_')
                                               c->bind("pushButton", [log](Call& call) {
                                                   // Scripts address "_Bok_o*" while the log holds
                                                   // "_Bok_o": the tail after the instance name is cut
                                                   // off, so tests need not know it.
                                                   std::string n =
                                                       corvane::untagged(call.self().name());
                                                   log->push_back("push " + n);
                                                   call.desktop().setStatus("pushed " + n);
                                                   return Value();
                                               });
                                           // Goes down into every child, whatever its name; that
                                           // is how _BLatch_l is reached inside fred1.
                                           all(*c, log);
                                       }
                                   }
                               };
                               Walk::all(form.root(), &log_);
                               form.root().bind("action", [this](Call& call) {
                                   Event& e = call.event(0);
                                   // Compares addresses, so an action that reaches the root but
                                   // targets another object is not logged.
                                   if (&e.target() == &call.self())
                                       log_.push_back("action " + std::to_string(e.id()));
                                   return Value();
                               });
                               installForwarding(form);
                           }});
}

corvane::CorvaneState& ClassFormTest::corvane() {
    OpenForm* f = t.desktop().findForm("Corvane");
    if (!f) throw std::runtime_error("the class form is not open");
    return f->state<corvane::CorvaneState>();
}

// Searches the last form in the list first, so a name found in several forms resolves to the
// latest of them.
Object& ClassFormTest::object(const std::string& name) {
    const auto& forms = t.desktop().forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (Object* o = (*it)->root().findMatching(name)) return *o;
    throw std::runtime_error("no object named " + name);
}

bool ClassFormTest::transcriptHas(const std::string& text) const {
    return t.transcript().find(text) != std::string::npos;
}

}  // namespace quen::testing
