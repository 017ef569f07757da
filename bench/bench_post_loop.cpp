// Posting every record of a table once through a cursor, as a form's edit loop does: stand on
// the first record, change a field that is not part of the key, move on (which posts), to the
// end. Over 100, 1,000 and 10,000 rows, per post, against a reference measured in the same
// run: raw SQLite updating the same field of every record, one prepared statement, each
// update its own commit. A cursor whose cost grows with the table shows a ratio of 10,000
// rows to 100 well above 1; the ratios are printed at the end. The same loop with the history
// of its changes kept (every post writes its row in its own transaction) and without, for
// what history costs a post.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/RatioReport.h"
#include "host/tables/Fixtures.h"
#include "host/tables/TCursor.h"
#include "host/tables/TableContext.h"

namespace {

using namespace quen;

constexpr int kSizes[] = {100, 1000, 10000};

// One directory of tables; every name resolves into it.
class Directory : public TableContext {
  public:
    explicit Directory(int rows, bool history = true) : history_(history) {
        dir_ = std::filesystem::temp_directory_path() /
               ("quen-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
        std::ofstream fixture(dir_ / "Rows.json");
        fixture << R"({"columns": [{"name": "Code", "type": "I"},
            {"name": "Name", "type": "A20"}], "key": ["Code"], "rows": [)";
        for (int i = 1; i <= rows; ++i)
            fixture << (i > 1 ? ",[" : "[") << i << ",\"Name " << i << "\"]";
        fixture << "]}";
        fixture.close();
        buildTable(dir_ / "Rows.json", dir_);
    }
    ~Directory() { std::filesystem::remove_all(dir_); }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    std::pair<std::filesystem::path, std::string> resolveName(
        std::string_view spec) const override {
        return {dir_, std::string(spec)};
    }
    std::filesystem::path file() const { return dir_ / "Rows.db"; }
    HistoryOptions historyOptions() const override { return {history_, {}}; }

  private:
    std::filesystem::path dir_;
    bool history_;
};

void perPost(benchmark::State& state, int rows) {
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["per_post"] = bench::secondsEach(rows);
}

void BM_RawUpdates(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Directory dir(rows);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dir.file().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.SkipWithError("the table cannot be opened");
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE data SET \"Name\" = ?1 WHERE \"Code\" = ?2", -1, &update,
                       nullptr);
    int round = 0;
    for (auto _ : state) {
        std::string name = "Round " + std::to_string(++round);
        for (int code = 1; code <= rows; ++code) {
            sqlite3_bind_text(update, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(update, 2, code);
            if (sqlite3_step(update) != SQLITE_DONE) state.SkipWithError("an update failed");
            sqlite3_reset(update);
        }
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
    perPost(state, rows);
}

void postLoop(benchmark::State& state, bool history) {
    const int rows = static_cast<int>(state.range(0));
    Directory dir(rows, history);
    TCursor cursor;
    cursor.open(dir, "Rows");
    cursor.edit();
    int round = 0;
    for (auto _ : state) {
        Value name("Round " + std::to_string(++round));
        int posted = 0;
        if (cursor.first()) {
            do {
                cursor.setField("Name", name);
                ++posted;
            } while (cursor.next());
        }
        if (posted != rows) state.SkipWithError("the loop missed records");
    }
    perPost(state, rows);
}

void BM_CursorPostLoop(benchmark::State& state) {
    postLoop(state, true);
}

void BM_CursorPostLoopWithoutHistory(benchmark::State& state) {
    postLoop(state, false);
}

// Each size's three loops one after another, so that what the machine does meanwhile weighs
// on the three alike.
[[maybe_unused]] const bool kRegistered = [] {
    for (int rows : kSizes) {
        benchmark::RegisterBenchmark("BM_RawUpdates", BM_RawUpdates)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_CursorPostLoop", BM_CursorPostLoop)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_CursorPostLoopWithoutHistory",
                                     BM_CursorPostLoopWithoutHistory)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        auto us = [&](const char* bench, int rows) {
            return m(std::string(bench) + "/" + std::to_string(rows), "per_post") * 1e6;
        };
        for (int rows : kSizes) {
            double raw = us("BM_RawUpdates", rows);
            double cursor = us("BM_CursorPostLoop", rows);
            double bare = us("BM_CursorPostLoopWithoutHistory", rows);
            std::printf("post loop over %d rows: %.1f us a post, raw SQLite %.1f us (%.2fx)\n",
                        rows, cursor, raw, raw > 0 ? cursor / raw : 0);
            std::printf(
                "post with history / without over %d rows: %.1f us / %.1f us (%.2fx, "
                "target under 1.30x)\n",
                rows, cursor, bare, bare > 0 ? cursor / bare : 0);
        }
        double small = us("BM_CursorPostLoop", kSizes[0]);
        double big = us("BM_CursorPostLoop", kSizes[2]);
        double rawSmall = us("BM_RawUpdates", kSizes[0]);
        double rawBig = us("BM_RawUpdates", kSizes[2]);
        std::printf("a post at 10,000 rows / at 100 rows: cursor %.2fx, raw SQLite %.2fx\n",
                    small > 0 ? big / small : 0, rawSmall > 0 ? rawBig / rawSmall : 0);
    });
}
