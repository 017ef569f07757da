#pragma once
// An attachment (weak handle) to a design object. Using a lapsed or unattached handle fails.
#include <memory>
#include <string_view>

#include "host/core/Forward.h"
#include "host/objects/MethodFn.h"

namespace quen {

class UIObject {
  public:
    UIObject() = default;
    explicit UIObject(Object& object);

    // Attach(name): the first object of that name at any depth of the form, case ignored.
    bool attach(const ObjectForm& form, std::string_view name);
    // Attach(self).
    void attach(Object& object);
    bool isAttached() const;

    // Fails when unattached or lapsed.
    Object& get() const {
        if (object_.expired()) [[unlikely]]
            notAttached();
        return *raw_;
    }
    Object& operator*() const { return get(); }
    Object* operator->() const { return &get(); }

    // A custom-method call on this object as receiver; hot paths name it by a Symbol.
    Value call(MethodName name, Args args) const;

    friend bool operator==(const UIObject& a, const UIObject& b);

  private:
    [[noreturn, gnu::cold]] static void notAttached();
    // A handle is used on the thread of its object's desktop, where nothing can end the object
    // between the check that it lives and its use: the check reads the count, taking no hold.
    std::weak_ptr<Object> object_;
    Object* raw_ = nullptr;
};

}  // namespace quen

// Callers of call() lay out its arguments.
#include "host/objects/Args.h"
