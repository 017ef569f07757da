// The message service's DisplayMessage in a Message table of 10,000 rows, called through the
// library handle as forms call it, with every dialog answered at once: a dialog lookup (in
// key order) and an error lookup (on ErrorIndex). Two references are measured in the same
// run: the least that a lookup that opens its table each time does (open the SQLite file,
// run one query for the row on the same index, close it), and the least that any lookup
// does at all (one warm prepared statement on a connection kept open). Figures are per
// call; the ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/BenchDesktop.h"
#include "bench/RatioReport.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/Input.h"
#include "host/tables/Fixtures.h"
#include "toollib/Tesmid.h"

namespace {

using namespace quen;

constexpr int kRows = 10000;
constexpr const char* kDialogId = "Msg05000";  // a question, halfway down the key order
constexpr std::int16_t kErrorId = 7500;        // an information dialog

// Presses a dialog's first button as soon as it shows.
class AnswerAll : public InputSource {
  public:
    std::optional<Input> next(Desktop& desktop, std::string_view, std::int64_t) override {
        if (!desktop.openDialog()) return std::nullopt;
        return Input{InputKind::Answer, {}, dialogButtons(desktop.openDialog()->kind).front(), 0};
    }
};

// A desktop whose Quen directory holds the 10,000-row Message table, with Tesmid open.
struct Messages : bench::BenchDesktop {
    Messages() : BenchDesktop("messages", Quen::Empty) {
        std::filesystem::create_directories(dir / "fixtures");
        std::ofstream fixture(dir / "fixtures" / "Message.json");
        fixture
            << R"({"columns": [{"name": "DialogId", "type": "A32"}, {"name": "ErrorId", "type": "S"},
            {"name": "DialogType", "type": "A3"}, {"name": "TitleText", "type": "A60"},
            {"name": "MessageText", "type": "A200"}], "key": ["DialogId", "ErrorId"],
            "indexes": [{"name": "ErrorIndex", "columns": ["ErrorId"]}], "rows": [)";
        for (int i = 1; i <= kRows; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "Msg%05d", i);
            fixture << (i > 1 ? "," : "") << "[\"" << id << "\", " << i << ", \""
                    << (i % 2 ? "I" : "Q") << "\", \"Title " << i << "\", \"The text of message "
                    << i << ", long enough to be read as a sentence.\"]";
        }
        fixture << "]}";
        fixture.close();
        buildTable(dir / "fixtures" / "Message.json", dir);
        desktop.setInput(&answers);
        desktop.addModule(tesmidModule());
        tesmid.open(desktop, ":Quen:Tesmid");
        // From the first call on the desktop keeps the table open, as it does in a run: the
        // file's log stays beside it while the references open and close the file, so the
        // directory is as still as a run's and is not listed again on every call.
        tesmid.call("DisplayMessage", {Value(kDialogId), Value(false), Value(std::int16_t(0))});
    }
    AnswerAll answers;
    Library tesmid;
};

Messages& messages() {
    static Messages m;
    return m;
}

void perCall(benchmark::State& state) {
    state.counters["per_call"] = bench::secondsEach();
}

// Opens the table file, finds the row with one prepared query, closes the file.
std::string rawLookup(const std::filesystem::path& file, const char* sql, bool byText) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (byText)
        sqlite3_bind_text(stmt, 1, kDialogId, -1, SQLITE_STATIC);
    else
        sqlite3_bind_int(stmt, 1, kErrorId);
    std::string type;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return type;
}

void BM_RawDialogLookup(benchmark::State& state) {
    auto file = messages().dir / "Message.db";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            rawLookup(file,
                      "SELECT DialogType, TitleText, MessageText FROM data WHERE DialogId = ?1"
                      " ORDER BY DialogId, ErrorId, rowid LIMIT 1",
                      true));
    perCall(state);
}
BENCHMARK(BM_RawDialogLookup);

void BM_RawErrorLookup(benchmark::State& state) {
    auto file = messages().dir / "Message.db";
    for (auto _ : state)
        benchmark::DoNotOptimize(rawLookup(file,
                                           "SELECT DialogType, TitleText, MessageText FROM data"
                                           " WHERE ErrorId = ?1 ORDER BY ErrorId, rowid LIMIT 1",
                                           false));
    perCall(state);
}
BENCHMARK(BM_RawErrorLookup);

// One connection opened once and one statement prepared once; each lookup binds, steps,
// reads the row's three fields and resets.
class WarmLookup {
  public:
    WarmLookup(const std::filesystem::path& file, const char* sql) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    ~WarmLookup() {
        sqlite3_finalize(stmt_);
        sqlite3_close(db_);
    }
    std::string byText(const char* id) {
        sqlite3_bind_text(stmt_, 1, id, -1, SQLITE_STATIC);
        return row();
    }
    std::string byNumber(int id) {
        sqlite3_bind_int(stmt_, 1, id);
        return row();
    }

  private:
    std::string row() {
        std::string type;
        if (sqlite3_step(stmt_) == SQLITE_ROW)
            for (int c = 0; c < 3; ++c)
                type += reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        sqlite3_reset(stmt_);
        return type;
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

void BM_WarmDialogLookup(benchmark::State& state) {
    WarmLookup lookup(messages().dir / "Message.db",
                      "SELECT DialogType, TitleText, MessageText FROM data WHERE DialogId = ?1"
                      " ORDER BY DialogId, ErrorId, rowid LIMIT 1");
    for (auto _ : state) benchmark::DoNotOptimize(lookup.byText(kDialogId));
    perCall(state);
}
BENCHMARK(BM_WarmDialogLookup);

void BM_WarmErrorLookup(benchmark::State& state) {
    WarmLookup lookup(messages().dir / "Message.db",
                      "SELECT DialogType, TitleText, MessageText FROM data"
                      " WHERE ErrorId = ?1 ORDER BY ErrorId, rowid LIMIT 1");
    for (auto _ : state) benchmark::DoNotOptimize(lookup.byNumber(kErrorId));
    perCall(state);
}
BENCHMARK(BM_WarmErrorLookup);

void BM_DisplayMessageDialog(benchmark::State& state) {
    Messages& m = messages();
    for (auto _ : state) {
        Value answer = m.tesmid.call("DisplayMessage",
                                     {Value(kDialogId), Value(false), Value(std::int16_t(0))});
        if (answer.asString() != "Yes") state.SkipWithError("the question was not answered");
    }
    perCall(state);
}
BENCHMARK(BM_DisplayMessageDialog);

void BM_DisplayMessageError(benchmark::State& state) {
    Messages& m = messages();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            m.tesmid.call("DisplayMessage", {Value(""), Value(true), Value(kErrorId)}));
    perCall(state);
}
BENCHMARK(BM_DisplayMessageError);

}  // namespace

int main(int argc, char** argv) {
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        auto report = [&](const char* what, const char* name, const char* opening,
                          const char* warm) {
            double us = m(name, "per_call") * 1e6, open = m(opening, "per_call") * 1e6,
                   kept = m(warm, "per_call") * 1e6;
            std::printf(
                "DisplayMessage, %s in %d messages: %.1f us a call, %.2fx opening the file "
                "for one SQLite query, %.2fx a warm prepared statement (goal 1.5x at most)\n",
                what, kRows, us, open > 0 ? us / open : 0, kept > 0 ? us / kept : 0);
        };
        report("dialog lookup", "BM_DisplayMessageDialog", "BM_RawDialogLookup",
               "BM_WarmDialogLookup");
        report("error lookup", "BM_DisplayMessageError", "BM_RawErrorLookup", "BM_WarmErrorLookup");
    });
}
