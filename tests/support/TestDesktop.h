#pragma once
// A desktop of one's own for a test: a manual clock, a temporary Quen directory that
// designs are written into, and scenario text played inline. It publishes after each input
// as quen serve does, to a snapshot kept up to date by the changes alone, and every publish
// is checked against the desktop described anew: a change that no mark told fails the test.
#include <filesystem>
#include <string>

#include "app/script/Script.h"
#include "host/core/Clock.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/SnapshotChange.h"
#include "tests/support/TempFolder.h"

namespace quen::testing {

class TestDesktop {
  public:
    // shipped: register the shipped modules and copy the built Quen directory's files.
    explicit TestDesktop(bool shipped = false);
    ~TestDesktop();

    Desktop& desktop() { return desktop_; }
    ManualClock& clock() { return clock_; }
    const std::filesystem::path& dir() const { return dir_.path(); }

    // Writes NAME.json into the Quen directory.
    void writeDesign(const std::string& name, const std::string& json);
    // Plays scenario text; a ScriptError fails the test with its line and message.
    void play(const std::string& script);
    // Plays scenario text expecting it to fail; returns the error message.
    std::string playFailing(const std::string& script);
    // Every transcript line, one a line.
    std::string transcript() const;

  private:
    ManualClock clock_;
    Desktop desktop_;
    HeldSnapshot held_;  // the page's snapshot, as the changes bring it
    TempFolder dir_{"test"};
};

}  // namespace quen::testing
