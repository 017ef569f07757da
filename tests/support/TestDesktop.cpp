/*
 * Drives a Desktop from scenario text and reports script errors and snapshot mismatches as gtest
 * failures. The constructor fills the folder, sets it as the Quen alias and hooks the two publish
 * callbacks, so their checks run during whatever a test does later. A script error ends its
 * scenario but not the test.
 */
#include "tests/support/TestDesktop.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/project/ShippedModules.h"
#include "tests/support/ShippedData.h"

namespace quen::testing {

namespace fs = std::filesystem;

// clock_ is declared ahead of desktop_, so it exists before desktop_ is built on it.
TestDesktop::TestDesktop(bool shipped) : desktop_(clock_) {
    if (shipped) {
        registerShippedModules(desktop_);
        copyShippedData(dir_);
    }
    desktop_.setAlias("Quen", dir_);
    desktop_.setSnapshotSink([this](const Published& p) {
        // A publish without a change starts held_ over from the whole snapshot; later changes
        // build on that.
        if (!p.change) return held_.reset(p.whole);
        held_.apply(*p.change);
        // The page reads the desktop's entries by name, in any order.
        if (held_.whole().json() != p.whole.json())
            ADD_FAILURE() << "the change " << p.change->text()
                          << " does not bring the page's snapshot to the desktop's";
    });
    desktop_.setPublishCheck([](const std::string& stale) {
        ADD_FAILURE() << "a publish left out what changed: " << stale;
    });
}

TestDesktop::~TestDesktop() = default;

void TestDesktop::writeDesign(const std::string& name, const std::string& json) {
    std::ofstream(dir_ / (name + ".json")) << json;
}

void TestDesktop::play(const std::string& script) {
    try {
        Script s(script, "scenario");
        s.play(desktop_);
    } catch (const ScriptError& e) {
        ADD_FAILURE() << e.what() << "\ntranscript:\n" << transcript();
    }
}

std::string TestDesktop::playFailing(const std::string& script) {
    try {
        Script s(script, "scenario");
        s.play(desktop_);
    } catch (const ScriptError& e) {
        return e.what();
    }
    // Reached only when the scenario threw nothing.
    ADD_FAILURE() << "the scenario passed, but it was expected to fail";
    return {};
}

std::string TestDesktop::transcript() const {
    std::string out;
    // The cast lets this const method call transcript(); the lines are only read.
    for (const auto& l : const_cast<Desktop&>(desktop_).transcript().lines()) out += l + "\n";
    return out;
}

}  // namespace quen::testing
