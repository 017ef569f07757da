#pragma once
// A desktop with the class form for class-library tests: user forms written as design files
// (forwarding through the "classForm" key), probe forms whose C++ methods log the pushes of
// their instances and the actions their form receives, and the class form's registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classform/CorvaneState.h"
#include "host/objects/Object.h"
#include "tests/support/TestDesktop.h"

namespace quen::testing {

// The message service's dialogs, worded as the Message table has them.
struct MessageDialog {
    const char* id;
    const char* title;
    const char* text;
    // "expect dialog question ..." for the script.
    std::string expectation() const;
};
inline constexpr MessageDialog kCheckDel{"CheckDel", "Delete record",
                                         "Delete this record? It cannot be brought back."};
inline constexpr MessageDialog kKeyViol{
    "peKeyViol", "Duplicate key",
    "Another record already has this key. Undo your changes to this record?"};
inline constexpr MessageDialog kNotInEditMode{"peNotInEditMode", "Not in edit mode",
                                              "The table is not in edit mode. Start editing now?"};

class ClassFormTest : public ::testing::Test {
  protected:
    // A design-only user form titled name whose page holds children (JSON objects, comma
    // separated); it names the class form with the "classForm" key.
    void writeUserForm(const std::string& name, const std::string& children);
    // The same design without the key, opened as a module whose C++ methods log every push
    // of an instance ("push NAME", NAME without its tag, also shown as the status "pushed
    // NAME") and every action the form itself receives ("action N"), and which installs the
    // forwarding itself.
    void addProbeForm(const std::string& name, const std::string& children);
    std::vector<std::string> takeLog() { return std::exchange(log_, {}); }

    // The open class form and its registry; fail the test when it is not open.
    corvane::CorvaneState& corvane();
    corvane::Registry& registry() { return corvane().registry; }
    // The first object of that name (wildcards allowed) on the topmost open form holding one.
    Object& object(const std::string& name);
    // True when some transcript line holds text.
    bool transcriptHas(const std::string& text) const;

    TestDesktop t{true};
    std::vector<std::string> log_;
};

// A user form's design text with the given page children.
std::string userDesign(const std::string& title, const std::string& children, bool classFormKey);

}  // namespace quen::testing
