#pragma once
// An open form (or library): its object tree, window and form-level state.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/Failure.h"
#include "host/core/Forward.h"
#include "host/core/Geometry.h"
#include "host/core/Value.h"
#include "host/objects/Object.h"
#include "host/objects/ObjectHost.h"

namespace quen {

struct SnapshotForm;

// Form-level variables of a module: each module derives its own.
class FormState {
  public:
    virtual ~FormState() = default;
};

enum class WindowFrame { Normal, Dialog, None };

struct WindowStyle {
    WindowFrame frame = WindowFrame::Normal;
    bool titleBar = true;
    bool modal = false;
};

inline constexpr int kTitleBarTwips = 330;

class OpenForm final : public ObjectForm, public std::enable_shared_from_this<OpenForm> {
  public:
    OpenForm(Desktop& desktop, std::string module, bool library);
    ~OpenForm();

    Desktop& desktop() const { return desktop_; }
    ObjectHost& host() const override;
    const std::string& module() const { return module_; }
    bool isLibrary() const { return library_; }
    const std::string& title() const { return title_; }
    void setTitle(std::string t) {
        title_ = std::move(t);
        ++version_;
    }
    Object& root() const override { return *root_; }
    std::shared_ptr<Object> rootPtr() const { return root_; }
    void setRoot(std::shared_ptr<Object> root);

    const WindowStyle& style() const { return style_; }
    void setStyle(WindowStyle s) {
        style_ = s;
        ++version_;
    }
    // The window's outer rectangle in screen twips; the page starts below the title bar.
    const Rect& window() const { return window_; }
    void setWindow(const Rect& r) {
        window_ = r;
        ++version_;
    }
    Point clientOrigin() const override;
    // A form that keeps its place is never moved by the host on its own: a dialog box that
    // does not is pulled back inside the application window when that shrinks.
    bool keepsPlace() const { return keepsPlace_; }
    void setKeepsPlace(bool keeps) { keepsPlace_ = keeps; }

    bool shown() const override { return shown_; }
    void show();
    void hide();
    bool closed() const override { return closed_; }
    void close();

    template <class T>
    T& state() {
        auto* s = dynamic_cast<T*>(state_.get());
        if (!s) fail("the form \"" + title_ + "\" holds no state of the kind asked for");
        return *s;
    }
    void setState(std::unique_ptr<FormState> s) { state_ = std::move(s); }

    Value wait();
    void formReturn(Value v);

    // The design file it was opened from, as the module was named ("Example", ":Quen:Example").
    const std::string& openedAs() const { return openedAs_; }
    const std::filesystem::path& designFile() const { return designFile_; }
    // True once the design file was written after the form loaded it: reopening the form
    // would show another design.
    bool designChanged() const;
    // designChanged() as last looked at (lookAtDesign): what snapshots tell, so that taking one
    // asks no file.
    bool designChangeSeen() const { return designChangeSeen_; }
    void lookAtDesign();
    // The form shows its design file as it now stands (a designer saved or read it again):
    // there is no change to reopen with.
    void tookUpDesign();

    // While a designer works on the form, the pointer reaches none of its objects, so no
    // event is raised to them.
    bool designing() const override { return designing_; }
    void setDesigning(bool d);
    // Called as each snapshot is taken, on the desktop's thread, to add to the form's part
    // of it what the desktop does not know (a designer's records).
    void setSnapshotDecorator(std::function<void(SnapshotForm&)> d) {
        decorator_ = std::move(d);
        ++version_;
    }
    const std::function<void(SnapshotForm&)>& snapshotDecorator() const { return decorator_; }

    // The change mark of the form's own entries (title, window, frame, the design's change, its
    // decorator, its root): grows with every change to them.
    std::uint64_t version() const { return version_; }
    void objectChanged(Object& object) override;
    // The objects that changed since the last call, in the order they first changed; each
    // says how (Object::takeChange).
    std::vector<std::weak_ptr<Object>> takeChangedObjects() { return std::exchange(changed_, {}); }
    bool objectsChanged() const { return !changed_.empty(); }
    void followData(Object& object) override;
    // Has every object that reads shown data catch up with its tables (Object::catchUp).
    void catchUpData(bool askFiles);

  private:
    friend class Desktop;
    // What the desktop last published of the form, so that the next publish describes only
    // what changed since.
    struct Publication {
        std::string id;      // "" when the last snapshot did not hold the form
        std::size_t at = 0;  // its place among the forms of that snapshot
        std::uint64_t version = 0;
        Point origin;
        // Where the entries of each object described as one (an object, or a table frame
        // with all inside it) stand among the form's objects, by the object's id: the first
        // and how many.
        std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> units;
        bool sharedIds = false;  // two of its objects share an id: it is compared whole
    };
    Publication published_;
    Desktop& desktop_;
    std::string module_;
    bool library_;
    std::string title_;
    std::shared_ptr<Object> root_;
    WindowStyle style_;
    Rect window_;
    bool keepsPlace_ = false;
    bool shown_ = false;
    bool closed_ = false;
    bool closing_ = false;
    bool designing_ = false;
    std::function<void(SnapshotForm&)> decorator_;
    std::uint64_t version_ = 0;
    bool designChangeSeen_ = false;
    std::vector<std::weak_ptr<Object>> changed_;
    std::vector<std::weak_ptr<Object>> followers_;  // the objects that read shown data
    std::unique_ptr<FormState> state_;
    std::optional<Value> returned_;
    int waiting_ = 0;
    std::string openedAs_;
    std::filesystem::path designFile_;
    std::filesystem::file_time_type designTime_{};
};

// The open form an object lies on, null before it opens: the desktop shows objects only on
// its open forms.
inline OpenForm* formOf(const Object& object) {
    return static_cast<OpenForm*>(object.form());
}

}  // namespace quen
