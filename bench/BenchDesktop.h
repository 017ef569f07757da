#pragma once
// What most benchmarks stand on: a desktop on a manual clock whose Quen directory is a
// folder of the benchmark's own, made empty or as a copy of the shipped Quen directory (the
// shipped modules registered), and removed with the desktop.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "host/core/Clock.h"
#include "host/core/Geometry.h"
#include "host/desktop/Desktop.h"

namespace quen::bench {

class BenchDesktop {
  public:
    enum class Quen { Empty, Shipped };
    // name tells the folder apart from other benchmarks': quen-bench-NAME-RANDOM.
    BenchDesktop(const std::string& name, Quen quen);
    ~BenchDesktop();
    BenchDesktop(const BenchDesktop&) = delete;
    BenchDesktop& operator=(const BenchDesktop&) = delete;

    ManualClock clock;
    Desktop desktop;
    const std::filesystem::path dir;
};

// Grows the shipped sample table TABTEXT in dir to `rows` rows; no fewer stay than it ships
// with.
void growSampleTable(const std::filesystem::path& dir, int rows);

// Moves the pointer to and fro beside `over` once an iteration, each move handled and
// published as the loop does, where a move changes nothing on screen: a move that published
// a snapshot (`published` counts them, as the desktop's sink is given them) fails the run.
void moveQuietly(benchmark::State& state, Desktop& desktop, Point over, const int& published);

// One T for each size, made at the first call and kept for the whole run: growing a table
// to a million rows takes seconds.
template <typename T>
T& madeOnce(int size) {
    static std::map<int, std::unique_ptr<T>> made;
    auto& t = made[size];
    if (!t) t = std::make_unique<T>(size);
    return *t;
}

}  // namespace quen::bench
