#pragma once
// The run time instance: open forms in z-order, modules and aliases, the application
// window, the pointer, focus, timers, the status line, dialogs and the event loop.
// No global state: make as many desktops as you like.
//
// One thread runs everything. Wait(), dialogs, pop-up menus and View run a nested loop
// (runUntil) that takes input from the InputSource until their answer arrives.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "host/core/Clock.h"
#include "host/core/Failure.h"
#include "host/core/Forward.h"
#include "host/core/Geometry.h"
#include "host/core/Name.h"
#include "host/desktop/DesktopNotice.h"
#include "host/desktop/Dialog.h"
#include "host/desktop/FailureLog.h"
#include "host/desktop/Input.h"
#include "host/desktop/Method.h"
#include "host/desktop/Module.h"
#include "host/desktop/Transcript.h"
#include "host/objects/Event.h"
#include "host/objects/ObjectHost.h"
#include "host/tables/AliasTarget.h"

namespace quen {

class DesignValue;
class MessageTable;
struct Snapshot;
struct SnapshotChange;
struct SnapshotEntry;
struct SnapshotForm;
struct SnapshotFormChange;

// What publish() hands its sink: the whole snapshot as it now stands and, after the first to
// this sink, the change from the one before it.
struct Published {
    const Snapshot& whole;
    const SnapshotChange* change;  // null: the first, to be taken whole
};

class Desktop final : public ObjectHost {
  public:
    explicit Desktop(Clock& clock);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    Clock& clock() const { return clock_; }
    Transcript& transcript() { return transcript_; }

    // Aliases name folders or databases; names without an alias use the default alias.
    void setAlias(std::string_view name, AliasTarget target);
    const AliasTarget& aliasTarget(std::string_view name) const;  // fails on an unknown alias
    std::vector<std::string> aliasNames() const;                  // every alias, sorted
    // The folder an alias names; fails on an unknown alias and on one naming a database.
    std::filesystem::path aliasDir(std::string_view name) const;
    void setDefaultAlias(std::string_view name) {
        defaultAlias_ = std::string(name);
        ++namesVersion_;
    }
    const std::string& defaultAlias() const { return defaultAlias_; }
    // Splits ":Alias:Name" or "Name" into directory and name; the name can never climb out.
    std::pair<std::filesystem::path, std::string> resolveName(std::string_view spec) const override;
    std::optional<std::uint64_t> namesVersion() const override { return namesVersion_; }
    // The same for a table, whose alias may name a database.
    std::pair<AliasTarget, std::string> resolveTableName(std::string_view spec) const override;
    // The desktop's cursors share its open tables.
    TableCache* tableCache() const override { return tables_.get(); }
    // The records this desktop edits are locked for it alone; holder names its person.
    const LockOwner& lockOwner() const override { return lockOwner_; }
    void setPerson(std::string name) { lockOwner_.setHolder(std::move(name)); }
    // The look-ups of ":Quen:Message" through this desktop, which keep what they found while
    // the table stays unchanged.
    MessageTable& messageTable() { return *messages_; }

    // What a module keeps for this desktop alone, one of each type, made on first use and
    // ended with the desktop: desktops on threads of their own never share it.
    template <class T>
    T& moduleState() {
        std::shared_ptr<void>& kept = moduleStates_[std::type_index(typeid(T))];
        if (!kept) kept = std::make_shared<T>();
        return *static_cast<T*>(kept.get());
    }

    void addModule(ModuleDef def);
    // The module registered under that name, or null.
    const ModuleDef* findModule(std::string_view name) const;
    // Runs hook for every form whose design holds key, after the module's own install.
    void addDesignHook(std::string key, std::function<void(OpenForm&, const DesignValue&)> hook);
    // Opens a form module: loads its design from the alias directory, installs its methods,
    // runs the form's open and then its objects' opens. Fails when it cannot.
    OpenForm& openForm(std::string_view spec);
    OpenForm& openLibrary(std::string_view spec);
    // The topmost open form with that title, shown or hidden.
    OpenForm* findForm(std::string_view title) const;
    const std::vector<std::shared_ptr<OpenForm>>& forms() const { return forms_; }
    void closeForm(OpenForm& form);
    // Closes every open form as a person would: the shown forms topmost first, then the
    // hidden ones (the class form and the tools a user form relies on), the last opened
    // first. A failure ends the closing there and reaches the caller.
    void closeEveryForm();
    // Whether an object of an open form is in edit mode: a person has an edit to post or
    // cancel.
    bool editing() const;
    // Closes the form and opens it again from its design file as it is now, in the same
    // place. A design that does not load leaves the form running and says why on the
    // status line.
    void reopenForm(OpenForm& form);
    void bringToFront(OpenForm& form);

    const Rect& applicationWindow() const { return app_; }
    void setApplicationWindow(const Rect& r) { app_ = r; }
    Point mouse() const { return mouse_; }
    void setStatus(std::string text);  // Message(text)
    // Whether the person at this desktop may design its forms; the snapshot says so.
    void setMayDesign(bool may) { mayDesign_ = may; }
    bool mayDesign() const { return mayDesign_; }
    const std::string& status() const { return status_; }

    // Modal dialogs; return the pressed button's caption ("" for one-button dialogs).
    std::string dialog(DialogKind kind, const std::string& title, const std::string& text);
    // View(title) on a text variable: edits text in place; false when cancelled.
    bool view(const std::string& title, std::string& text);
    // Shows a pop-up menu at the pointer; the chosen item's text, "" when dismissed.
    std::string popupMenu(const std::vector<std::string>& items, int highlighted = 0) override;
    MessageRow hostText(std::string_view id) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
    void tell(const std::string& title, const std::string& text, bool failure) override;
    // The message table's dialog for the error code (an information or stop dialog, as its
    // row says), the reason beneath its text; without a row or table, a stop dialog of the
    // reason alone.
    void errorDialog(int code, const std::string& reason) override;
    // The merge dialog, worded by the message table (host/desktop/MergeDialog.h), answered
    // by InputKind::Merge inputs; true when the merge is posted.
    bool mergeDialog(RecordMerge& merge) override;
    const std::optional<OpenDialog>& openDialog() const { return dialog_; }
    const std::optional<OpenMenu>& openMenu() const { return menu_; }

    // Timers per object, on the clock.
    void setTimer(Object& object, int ms, bool repeat);
    void killTimer(Object& object);
    void delayScreenUpdates(bool on);
    bool screenUpdatesDelayed() const { return delayed_; }

    // Routes an event: the form's pre-filter phase, the target's own method, then (mouse,
    // action and error events) each container up to the form. Failures that no handler
    // caught reach reportFailure.
    void raise(Event& e) override;
    void pushButton(Object& object);               // PushButton()
    int action(Object& object, int id) override;   // Action(id); returns the error code
    void broadcastAction(Object& object, int id);  // BroadcastAction(id)
    // MoveTo(): the keyboard focus, asking canDepart and canArrive first; false when refused.
    bool moveTo(Object& object) override;
    Object* focus() const override;
    // A form that is waited on takes the focus (its first focusable object, else itself)
    // without the focus behind it departing; focusBack() returns the focus that it lent.
    std::weak_ptr<Object> focusInto(OpenForm& form);
    void focusBack(const std::weak_ptr<Object>& behind, const OpenForm& form);
    // The pointer lies over it, or a click made with the keys is running on it.
    bool hasMouse(const Object& object) const;
    void clickByKeys(Object& object) override;
    const std::string& clipboard() const override { return clipboard_; }
    void setClipboard(std::string text) override { clipboard_ = std::move(text); }

    // The loop. run() handles input until the source runs dry; runUntil() is the nested
    // loop of every modal wait and fails, naming what it awaited, if input runs out.
    void setInput(InputSource* input) { input_ = input; }
    void handle(const Input& in);
    void run();
    void runUntil(const std::function<bool()>& done, std::string_view awaiting);
    void sleep();  // runs what is pending: due timers
    // Shown data follows its tables: what this process wrote shows at once, other
    // processes' writes when askFiles (a statement per open table). The loop does it around
    // every input; a desktop told that its tables changed does it between inputs.
    void catchUpData(bool askFiles);
    // Called, from the writer's thread, when another desktop of the process committed a change
    // to a table that this one holds open; set before any table opens. It may only arrange
    // for catchUpData to run on the desktop's own thread.
    void setOnTablesChanged(std::function<void()> told) { tablesChanged_ = std::move(told); }
    std::function<void()> tablesChanged() const override { return tablesChanged_; }

    // A failure that nothing caught: shown on the transcript and stderr (as FailureLog lets
    // it), never fatal.
    void reportFailure(const std::string& where, const Failure& f) override;
    // Told, on the desktop's thread, of each refused lock, store failure, failure that nothing
    // caught and design reloaded.
    void setNoticeListener(std::function<void(const DesktopNotice&)> listener) {
        noticeListener_ = std::move(listener);
    }
    // Whether failures go to stderr as well; off where the listener logs them itself.
    void setFailuresToStderr(bool on) { failuresToStderr_ = on; }
    Value callMethod(Object& start, const MethodName& name, ArgSpan args, CallKind kind) override;
    std::uint64_t newObjectId() override { return ++objectIds_; }

    // What a person sees, published after each handled input unless updates are delayed
    // (host/desktop/Snapshot.h), described whole.
    Snapshot snapshot() const;
    // A new sink gets a whole snapshot first; after that publish() describes only the objects
    // and forms that changed since (by their change marks), and hands the sink the change
    // when what a person sees changed. The sink copies what it keeps.
    void setSnapshotSink(std::function<void(const Published&)> sink);
    void publish();
    // Called with each object that a snapshot describes (an object, or a table frame with all
    // inside it), for tests that count what a publish describes.
    void setDescribeWatch(std::function<void(const Object&)> watch) { watch_ = std::move(watch); }
    // After each publish, compares what was published with the whole snapshot described anew
    // and, when they differ, calls `stale` with the change between them: for tests, which so
    // make every publish show that no change went unmarked.
    void setPublishCheck(std::function<void(const std::string&)> stale) {
        publishCheck_ = std::move(stale);
    }
    // Looks at the design files of the open forms: a snapshot tells of a changed one
    // (OpenForm::designChangeSeen).
    void lookAtDesigns();

    // Tracing of method calls and events, for quen run --trace.
    void setTrace(bool on) { trace_ = on; }
    bool tracing() const { return trace_; }
    // A line of the trace, indented by how deep in method calls it is made.
    void traceLine(const std::string& line);

    // Objects of closed forms live until the loop is idle, so running methods stay safe.
    void retire(std::shared_ptr<OpenForm> form);

  private:
    // ":Alias:Name" or "Name" as the alias and the name; fails on a name that could climb out.
    std::pair<std::string, std::string> splitName(std::string_view spec) const;
    struct Timer {
        std::weak_ptr<Object> object;
        int period;
        bool repeat;
        std::int64_t due;
    };
    void fireDueTimers();
    std::int64_t msToNextTimer() const;
    // One phase of the road: the method the holder holds for the event.
    void runPhase(Event& e, FoundMethod method, bool preFilter);
    void openObjects(Object& object);
    void closeObjects(Object& object);
    Object* hitTest(Point p) const;
    OpenForm* modalForm() const;  // the topmost shown form being waited on, or modal
    void wheel(int rows);
    // at: the character boundary under the pointer in a field's text, when the page gave one.
    void pointerMoved(Point p, std::optional<std::int64_t> at = std::nullopt);
    // extend: a left press there extends the selection (Shift held).
    void mouseButton(InputKind kind, std::optional<std::int64_t> at = std::nullopt,
                     bool extend = false);
    void mouseEvent(EventKind kind, Object& target);
    void typeText(const std::string& text);
    void pressKey(const std::string& key);
    // The objects Tab visits on a form, in order; Tab (step 1) and Shift+Tab (step -1);
    // leaveFrame (Ctrl+Tab) passes the other fields of the table frame that has the focus.
    std::vector<Object*> focusOrder(OpenForm& form) const;
    void tab(int step, bool leaveFrame = false);
    // The object that takes a key now: the focus, moved first into a modal form that it
    // lies behind.
    std::shared_ptr<Object> keyTarget();
    void answerDialog(const std::string& caption);
    void answerMerge(const Input& in);
    // Shows the dialog and runs the loop until it is answered; the answer.
    std::string awaitAnswer(OpenDialog shown);
    void idle();
    void dispatch(const Input& in);
    Snapshot describeAll() const;  // the snapshot but for its version
    // The desktop's own entries, all but the forms.
    std::vector<SnapshotEntry> describeEntries() const;
    // The id of the object shown pressed, "" for none.
    std::string pressedId() const;
    // A form's part of the snapshot, described whole; with `into`, what publish keeps of it.
    void describeForm(OpenForm& form, SnapshotForm& out, const std::string& pressed,
                      bool keep) const;
    // The change of a form published before, its part of the snapshot brought up to date.
    SnapshotFormChange publishForm(OpenForm& form, SnapshotForm& held, const std::string& pressed);
    SnapshotChange publishChanges();
    // Nothing of the form changed since it was published: neither its entries nor its objects.
    static bool unchanged(const OpenForm& form);
    void notice(DesktopNotice::Kind kind, std::string text);

    Clock& clock_;
    LockOwner lockOwner_;
    Transcript transcript_;
    FailureLog failureLog_;
    std::map<std::string, AliasTarget, NameLess> aliases_;
    std::string defaultAlias_ = "Quen";
    std::uint64_t namesVersion_ = 0;  // one more for every alias set
    std::map<std::string, ModuleDef, NameLess> modules_;
    std::map<std::type_index, std::shared_ptr<void>> moduleStates_;
    std::vector<std::pair<std::string, std::function<void(OpenForm&, const DesignValue&)>>>
        designHooks_;
    std::vector<std::shared_ptr<OpenForm>> forms_;  // bottom to top
    std::vector<std::shared_ptr<OpenForm>> libraries_;
    std::vector<std::shared_ptr<OpenForm>> retired_;
    Rect app_{0, 0, 12000, 9000};
    Point mouse_;
    bool leftDown_ = false;
    bool rightDown_ = false;
    std::vector<std::weak_ptr<Object>> hover_;  // form object down to the hit object
    std::weak_ptr<Object> captured_;
    std::weak_ptr<Object> clickedByKeys_;  // while its click made with the keys runs
    std::weak_ptr<Object> rightCaptured_;
    std::weak_ptr<Object> focus_;
    int lastMouseError_ = 0;
    std::string clipboard_;
    std::string status_;
    bool mayDesign_ = false;
    std::optional<OpenDialog> dialog_;
    std::optional<std::string> dialogAnswer_;
    std::uint64_t overlaysShown_ = 0;  // dialogs and menus, for their serials
    std::string viewText_;
    std::optional<OpenMenu> menu_;
    std::optional<std::string> menuAnswer_;
    std::vector<Timer> timers_;
    bool delayed_ = false;
    InputSource* input_ = nullptr;
    int loopDepth_ = 0;
    std::function<void(const Published&)> sink_;
    std::function<void(const Object&)> watch_;
    std::function<void(const std::string&)> publishCheck_;
    std::weak_ptr<Object> publishedFocus_;    // the focus as last published
    std::weak_ptr<Object> publishedPressed_;  // the object shown pressed then
    // The forms as last published, bottom to top, each with whether it was in sight.
    std::vector<std::pair<const OpenForm*, bool>> publishedForms_;
    std::function<void(const DesktopNotice&)> noticeListener_;
    std::function<void()> tablesChanged_;
    bool failuresToStderr_ = true;
    bool trace_ = false;
    mutable std::uint64_t snapshotVersion_ = 0;
    std::uint64_t objectIds_ = 0;          // the last id an object was given
    std::unique_ptr<Snapshot> published_;  // the last one sent, but for its version
    std::unique_ptr<TableCache> tables_;
    std::unique_ptr<MessageTable> messages_;
};

}  // namespace quen
