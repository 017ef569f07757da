#pragma once
// An attachment to an open form. Using it after the form closed fails.
#include <memory>
#include <string>
#include <string_view>

#include "host/core/Forward.h"
#include "host/core/Geometry.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Args.h"
#include "host/objects/MethodFn.h"

namespace quen {

class Form {
  public:
    Form() = default;
    explicit Form(OpenForm& form);

    // Attach(title): the topmost open form with that title, shown or hidden; false if none.
    bool attach(Desktop& desktop, std::string_view title);
    // Attach(): the form that runs the calling method.
    void attach(const Call& call);
    // Open(name): ":Alias:Module" or a bare module name; fails when it cannot be opened.
    void open(Desktop& desktop, std::string_view module);
    bool isAttached() const {
        OpenForm* f = live();
        return f && !f->closed();
    }
    // The form when attached and open, else null.
    OpenForm* ifOpen() const {
        OpenForm* f = live();
        return f && !f->closed() ? f : nullptr;
    }
    // Fails when unattached or closed.
    OpenForm& get() const {
        OpenForm* f = live();
        if (!f || f->closed()) [[unlikely]]
            notOpen(f);
        return *f;
    }

    void hide() const;
    void show() const;
    void close() const;
    std::string getTitle() const;
    Rect getPosition() const;  // screen twips
    void setPosition(const Rect& r) const;
    // Blocks in a nested loop until the form returns a value; fails if the form closes.
    Value wait() const;
    void formReturn(Value v) const;
    // A form-level method called from another module.
    Value call(MethodName name, Args args) const;
    void action(int id) const;

  private:
    [[noreturn, gnu::cold]] static void notOpen(const OpenForm* f);
    // Used on its desktop's thread, as object handles are: the check takes no hold.
    OpenForm* live() const { return form_.expired() ? nullptr : raw_; }
    std::weak_ptr<OpenForm> form_;
    OpenForm* raw_ = nullptr;
};

class Library {
  public:
    Library() = default;
    // Open(name): fails when the library cannot be opened.
    void open(Desktop& desktop, std::string_view module);
    bool isAttached() const;
    Value call(MethodName name, Args args) const;

  private:
    std::weak_ptr<OpenForm> library_;
};

}  // namespace quen
