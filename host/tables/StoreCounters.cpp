/*
 * Keeps two running counts, one shared by the whole process and one for each thread, which only go
 * up and need no lock.
 */
#include "host/tables/StoreCounters.h"

#include <atomic>

namespace quen::sql {

namespace {

std::atomic<std::uint64_t> statementsInProcess{0};
thread_local std::uint64_t writesOfThread = 0;

}  // namespace

std::uint64_t statementCount() {
    return statementsInProcess.load(std::memory_order_relaxed);
}

std::uint64_t threadWrites() {
    return writesOfThread;
}

void countStatement() {
    statementsInProcess.fetch_add(1, std::memory_order_relaxed);
}

void countThreadWrite() {
    ++writesOfThread;
}

}  // namespace quen::sql
