/*
 * Gives benchmarks a desktop over a temporary Quen directory, a way to enlarge the sample table in
 * such a folder, and a timed pointer loop that must leave the screen unchanged.
 */
#include "bench/BenchDesktop.h"

#include <random>

#include "app/project/ShippedModules.h"
#include "host/desktop/Input.h"
#include "host/tables/sqlite/Sqlite.h"

namespace quen::bench {

namespace fs = std::filesystem;

namespace {

// The rows the shipped sample table holds.
constexpr int kShippedRows = 10;

}  // namespace

BenchDesktop::BenchDesktop(const std::string& name, Quen quen)
    : desktop(clock),
      dir(fs::temp_directory_path() /
          ("quen-bench-" + name + "-" + std::to_string(std::random_device{}()))) {
    if (quen == Quen::Shipped) {
        fs::copy(defaultQuenDir(), dir, fs::copy_options::recursive);
        registerShippedModules(desktop);
    } else {
        fs::create_directories(dir);
    }
    desktop.setAlias("Quen", dir);
}

BenchDesktop::~BenchDesktop() {
    // The error code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

void growSampleTable(const fs::path& dir, int rows) {
    // The recursive SELECT yields a row for i = 1 whatever its limit, so there must be at least
    // one to add. For 12 rows it adds two: X0000001 with shade 2 and X0000002 with shade 3.
    if (rows <= kShippedRows) return;
    sql::Database(dir / "TABTEXT.db", sql::Database::Mode::Open, "the sample table")
        .exec(
            "INSERT INTO data (TabName, Shade, TextLabel, Text)"
            " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(rows - kShippedRows) +
            ") SELECT printf('X%07d', i), i % 9 + 1, 'Grown ' || i,"
            " 'A colour made for size' FROM n");
}

void moveQuietly(benchmark::State& state, Desktop& desktop, Point over, const int& published) {
    const int before = published;
    int step = 0;
    for (auto _ : state) {
        // x alternates between over.x + 15 and over.x, so each move differs from the one before.
        desktop.handle({InputKind::Move, Point{over.x + (++step % 2) * 15, over.y}, "", 0});
        desktop.publish();
    }
    if (published != before) state.SkipWithError("a pointer move published a snapshot");
}

}  // namespace quen::bench
