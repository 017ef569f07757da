#pragma once
// A desktop with the shipped date tool and a small caller form that starts it the way
// other modules do: attach or open, StartDate, Wait, Hide.
#include <gtest/gtest.h>

#include <string>

#include "datepicker/DateToolState.h"
#include "host/core/Geometry.h"
#include "host/core/Value.h"
#include "tests/support/TestDesktop.h"

namespace quen::testing {

class DateToolTest : public ::testing::Test {
  protected:
    DateToolTest();
    // No method of the tool or the caller failed into the host's error reporting.
    void TearDown() override;

    // Opens the tool if need be and starts it on date from C++, the pointer at pointer.
    void start(Date date, Point pointer = {3000, 3000});
    // Opens the caller form if need be and types date ("m/d/yyyy") into its start field;
    // "press Pick" then starts the tool and waits for the picked date.
    void callerStarts(const std::string& date);
    std::string callerResult();
    OpenForm& tool();
    Object& object(const std::string& name);
    almuth::DateToolState& state();
    // The whole invariant: TheDate, the header texts and MyMonth say date, the grid shows
    // its month, and the cell numbered with its day is the one cell marked.
    ::testing::AssertionResult shows(Date date);

    TestDesktop t{true};
};

// Dates written as in the tests' tables.
Date ymd(int year, int month, int day);

}  // namespace quen::testing
