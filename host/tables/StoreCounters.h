#pragma once
// Counts every table store keeps for tests and for the desktops that follow each other.
#include <cstdint>

namespace quen::sql {

// How many statements this process has prepared or run, through any connection of any store:
// every run of a statement counts, those inside the stores' own helpers too.
std::uint64_t statementCount();
// How many statements that may write the calling thread has run, through any connection: a
// desktop, which runs on one thread, knows by it that it wrote.
std::uint64_t threadWrites();

// What the stores tell the counts.
void countStatement();
void countThreadWrite();

}  // namespace quen::sql
