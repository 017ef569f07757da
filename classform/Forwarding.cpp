#include "classform/Forwarding.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "classform/Dispatchers.h"
#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/desktop/Design.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/KeptLookup.h"
#include "host/desktop/Method.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"

namespace quen {

namespace {

constexpr const char* kClassFormTitle = "Corvane";

// The user form's handle to the class form, shared by its forwarding methods.
struct ClassFormLink {
    std::string module;
    Form corvane;

    // The class form to dispatch to. One that was closed and opened again is another form,
    // so a dead handle is attached again by title; with none open the call then fails.
    const Form& current(Desktop& desktop) {
        if (!corvane.isAttached()) corvane.attach(desktop, kClassFormTitle);
        return corvane;
    }
    // The same, as the open form; fails with none open.
    OpenForm& open(Desktop& desktop) {
        if (OpenForm* f = corvane.ifOpen()) [[likely]]
            return *f;
        return current(desktop).get();
    }
};

// The class form's dispatcher found under a name, as its own type when it is the one the
// class form bound: good while the look-up generation stays the same, since every bind moves
// it, and a method can only come to the same address after a bind.
struct KeptDispatcher {
    using Typed = corvane::TargetDispatcher<Event>;
    const Typed* of(const MethodFn* found) {
        if (found != fn || at != Object::lookupGeneration()) [[unlikely]] {
            fn = found;
            at = Object::lookupGeneration();
            typed = found ? found->target<Typed>() : nullptr;
        }
        return typed;
    }

    const MethodFn* fn = nullptr;
    std::uint64_t at = 0;
    const Typed* typed = nullptr;
};

enum class Filter { All, Instances };

struct ForwardedEvent {
    const char* method;
    const char* dispatcher;
    Filter filter;
};

// mouseMove is not forwarded; action and error go through the page and the table frames.
constexpr ForwardedEvent kFormEvents[] = {
    {"close", "MyClose", Filter::All},
    {"pushButton", "MyPushButton", Filter::All},
    {"newValue", "MyNewValue", Filter::Instances},
    {"mouseEnter", "MyMouseEnter", Filter::Instances},
    {"mouseExit", "MyMouseExit", Filter::All},
    {"mouseDown", "MyMouseDown", Filter::All},
    {"mouseUp", "MyMouseUp", Filter::All},
    {"mouseRightDown", "MyMouseRightDown", Filter::All},
    {"mouseRightUp", "MyMouseRightUp", Filter::All},
    {"mouseClick", "MyMouseClick", Filter::All},
    {"mouseDouble", "MyMouseDouble", Filter::All},
    {"mouseRightDouble", "MyMouseRightDouble", Filter::All},
    {"timer", "MyTimer", Filter::All},
    {"depart", "MyDepart", Filter::All},
};

// The class forms that forwarding is opening on one desktop, outermost first.
struct OpeningClassForms {
    std::vector<std::string> modules;
};

bool isInstance(const Object& o) {
    return !o.name().empty() && o.name().front() == '_';
}

// Binds fn under name; a method already bound there runs after it. fn keeps its own type
// inside the method, so running it is no second indirect call.
template <class F>
void bindBefore(Object& obj, const char* name, F fn) {
    const MethodFn* existing = obj.ownMethod(name);
    if (!existing) {
        obj.bind(name, std::move(fn));
        return;
    }
    obj.bind(name, [fn = std::move(fn), after = *existing](Call& call) mutable {
        fn(call);
        return after ? after(call) : Value();
    });
}

// Table frame instances forward their own actions and errors.
bool isForwardingTableFrame(const Object& o) {
    return o.kind() == ObjectKind::TableFrame && isInstance(o);
}

void bindTableFrame(Object& frame, const std::shared_ptr<ClassFormLink>& link) {
    auto me = std::make_shared<UIObject>();
    bindBefore(frame, "open", [me](Call& call) {
        me->attach(call.self());
        return Value();
    });
    bindBefore(frame, "action", [link, me](Call& call) {
        link->current(call.desktop()).call("MyAction", {&call.event(0), *me});
        return Value();
    });
    bindBefore(frame, "error", [link, me](Call& call) {
        link->current(call.desktop()).call("MyError", {&call.event(0), *me});
        return Value();
    });
}

void bindTableFrames(Object& o, const std::shared_ptr<ClassFormLink>& link) {
    for (const auto& c : o.children()) {
        if (isForwardingTableFrame(*c)) bindTableFrame(*c, link);
        bindTableFrames(*c, link);
    }
}

}  // namespace

void installForwarding(OpenForm& form, std::string classFormModule) {
    auto link = std::make_shared<ClassFormLink>();
    link->module = std::move(classFormModule);
    Object& root = form.root();

    // The form's own open runs before its objects' opens, so the class form is reachable
    // when the first object's open is forwarded.
    bindBefore(root, "open", [link, title = form.title()](Call& call) {
        Event& e = call.event(0);
        if (e.isPreFilter()) {
            link->current(call.desktop()).call("MyOpen", {&e});
        } else if (!link->corvane.attach(call.desktop(), kClassFormTitle)) {
            // A class form whose design names a class form leading back to it would open
            // itself for ever.
            auto& opening = call.desktop().moduleState<OpeningClassForms>().modules;
            for (const auto& m : opening)
                if (sameName(m, link->module))
                    fail("the class form " + inQuotes(link->module) + " of " + inQuotes(title) +
                         " names, through its own \"classForm\", a class form that leads back "
                         "to it");
            opening.push_back(link->module);
            struct Done {
                std::vector<std::string>& opening;
                ~Done() { opening.pop_back(); }
            } done{opening};
            link->corvane.open(call.desktop(), link->module);
        }
        return Value();
    });
    for (const ForwardedEvent& f : kFormEvents) {
        MethodName dispatcher = MethodName::interned(f.dispatcher);
        bindBefore(root, f.method,
                   [link, f, dispatcher, kept = KeptLookup(),
                    typed = KeptDispatcher()](Call& call) mutable {
                       Event& e = call.event(0);
                       if (!e.isPreFilter()) return Value();
                       if (f.filter == Filter::Instances && !isInstance(e.target())) return Value();
                       // As the form handle calls its form-level method, through what this one
                       // kept; the class form's own dispatcher runs within this code.
                       OpenForm& classForm = link->open(call.desktop());
                       Desktop& desktop = classForm.desktop();
                       FoundMethod found = kept.find(classForm.root(), dispatcher);
                       if (const auto* d = typed.of(found.fn); d && !desktop.tracing()) [[likely]] {
                           // Inside this method's own run, which keeps whatever a rebinding
                           // displaces until the outermost run returns.
                           d->dispatch(desktop, e);
                       } else {
                           Arg args[] = {&e};
                           kept.call(desktop, classForm.root(), dispatcher, args,
                                     CallKind::OnReceiver);
                       }
                       return Value();
                   });
    }
    if (!root.ownMethod("GetForm"))
        root.bind("GetForm", [](Call& call) {
            call.formRef(0).attach(call);
            return Value();
        });

    // Actions that reach the page, after the target's own methods and its containers'. A
    // table frame instance has handed its own actions on already: a second hand-over would
    // run its class twice for one action, asking twice before one delete.
    for (const auto& c : root.children()) {
        if (c->kind() != ObjectKind::Page) continue;
        bindBefore(*c, "action", [link](Call& call) {
            Event& e = call.event(0);
            if (isForwardingTableFrame(e.target())) return Value();
            link->current(call.desktop()).call("MyAction", {&e, e.getTarget()});
            return Value();
        });
    }
    bindTableFrames(root, link);
}

void addClassFormHook(Desktop& desktop) {
    desktop.addDesignHook(kClassFormKey, [](OpenForm& form, const DesignValue& value) {
        if (!value.isText() || value.text().empty())
            fail("the design of \"" + form.title() + "\": \"" + kClassFormKey +
                 "\" must name a class form module, such as \":Quen:Corvane\"");
        installForwarding(form, value.text());
    });
}

}  // namespace quen
