// A Dlook selection (the drop-down template through the class handle: the Lookup record,
// one line per row of the looked-up table, the list tool filled, shown and picked from,
// the chosen part converted and written) over 32,767 and 100,000 rows, per row, against a
// reference measured in the same run: a bare table scan reading the same two fields and
// building the same lines, through a cursor and through one raw SQLite statement. The ratios are
// printed at the end.
//
// The list tool's list is filled by ArrayToList, whose positions are 16-bit: over 100,000
// rows the selection reads one row past what a list holds and then refuses. That run
// measures the time to the refusal, which is what a person pays before nothing is offered,
// and shows the refusal as its label.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/BenchDesktop.h"
#include "bench/RatioReport.h"
#include "host/core/Failure.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"
#include "host/tables/Fixtures.h"
#include "host/tables/TCursor.h"
#include "toollib/ListRoutines.h"

namespace {

using namespace quen;

constexpr int kMost = kMaxListItems;
constexpr int kBig = 100000;

// Picks the list tool's first line whenever a method waits on it.
class PickFirst : public InputSource {
  public:
    std::optional<Input> next(Desktop& desktop, std::string_view awaiting, std::int64_t) override {
        if (pending_.empty()) {
            OpenForm* tool = desktop.findForm("Select an item");
            if (awaiting.empty() || !tool || !tool->shown()) return std::nullopt;
            Point o = tool->root().find("List")->screenOrigin();
            pending_.push_back({InputKind::Move, Point{o.x + 100, o.y + 100}, {}, 0});
            pending_.push_back({InputKind::LeftDown, {}, {}, 0});
            pending_.push_back({InputKind::LeftUp, {}, {}, 0});
        }
        Input in = pending_.front();
        pending_.pop_front();
        return in;
    }

  private:
    std::deque<Input> pending_;
};

std::string fixture(int rows) {
    std::string json = R"({"columns": [{"name": "Code", "type": "I"},
        {"name": "Name", "type": "A20"}], "key": ["Code"], "rows": [)";
    for (int i = 1; i <= rows; ++i)
        json += (i > 1 ? ",[" : "[") + std::to_string(i) + ",\"Name " + std::to_string(i) + "\"]";
    return json + "]}";
}

// The shipped Quen directory with a table of `rows` rows, its Lookup record and a user form
// holding a Dlook button; the class handle attached to the Dlook class.
struct LookupForm : bench::BenchDesktop {
    explicit LookupForm(int rows) : BenchDesktop("dlook", Quen::Shipped) {
        write("Rows.json", fixture(rows));
        buildTable(dir / "Rows.json", dir);
        write("Lookup.json", R"({"columns": [{"name": "Lookup_id", "type": "A40"},
            {"name": "TableName", "type": "A64"}, {"name": "IdField", "type": "A32"},
            {"name": "DetailField", "type": "A32"}, {"name": "IdFirst", "type": "A1"},
            {"name": "ReturnType", "type": "A4"}, {"name": "IdType", "type": "A1"}],
            "key": ["Lookup_id"], "rows": [["Rows", ":Quen:Rows", "Code", "Name", "Y", "ID", "S"]]})");
        buildTable(dir / "Lookup.json", dir);
        write("Lookups.json", R"({"title": "Lookups", "classForm": ":Quen:Corvane",
            "page": {"w": 4000, "h": 2000, "children": [
              {"type": "button", "name": "_Dlook_rows", "x": 100, "y": 100, "w": 900, "h": 300},
              {"type": "text", "name": "DS", "x": 1100, "y": 100, "w": 900, "h": 300, "text": "Rows"},
              {"type": "field", "name": "ListField", "x": 100, "y": 600, "w": 2000, "h": 300}]}})");
        desktop.setInput(&input);
        OpenForm& form = desktop.openForm("Lookups");
        instance = UIObject(*form.root().find("_Dlook_rows"));
        listField = form.root().find("ListField");
        vm.attach(*desktop.findForm("Corvane")->root().find("Dlook"));
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    PickFirst input;
    UIObject instance;
    UIObject vm;
    Object* listField = nullptr;
};

void perRow(benchmark::State& state, int rows) {
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["per_row"] = bench::secondsEach(rows);
}

void BM_ScanLines(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    LookupForm form(rows);
    for (auto _ : state) {
        TCursor table;
        table.open(form.desktop, ":Quen:Rows");
        StringArray lines;
        table.scan([&] {
            lines.push_back(table.field("Code").asString() + " : " +
                            table.field("Name").asString());
        });
        benchmark::DoNotOptimize(lines.data());
    }
    perRow(state, rows);
}
BENCHMARK(BM_ScanLines)->Arg(kMost)->Arg(kBig)->Unit(benchmark::kMillisecond);

void BM_RawScanLines(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    LookupForm form(rows);
    const std::string file = (form.dir / "Rows.db").string();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* scan = nullptr;
        sqlite3_prepare_v2(db, "SELECT \"Code\", \"Name\" FROM data ORDER BY \"Code\"", -1, &scan,
                           nullptr);
        StringArray lines;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            lines.push_back(std::to_string(sqlite3_column_int64(scan, 0)) + " : " +
                            reinterpret_cast<const char*>(sqlite3_column_text(scan, 1)));
        }
        sqlite3_finalize(scan);
        sqlite3_close(db);
        benchmark::DoNotOptimize(lines.data());
    }
    perRow(state, rows);
}
BENCHMARK(BM_RawScanLines)->Arg(kMost)->Arg(kBig)->Unit(benchmark::kMillisecond);

void BM_DlookSelection(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    LookupForm form(rows);
    std::string refusal;
    for (auto _ : state) {
        form.listField->setValue(Value(""));
        try {
            form.vm.call("DoDropList", {form.instance, form.vm});
        } catch (const Failure& f) {
            refusal = f.what();
        }
    }
    if (refusal.empty() && form.listField->text() != "1")
        state.SkipWithError(("the selection wrote \"" + form.listField->text() + "\"").c_str());
    if (!refusal.empty()) state.SetLabel("refused: " + refusal);
    perRow(state, rows);
}
BENCHMARK(BM_DlookSelection)->Arg(kMost)->Arg(kBig)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        for (int rows : {kMost, kBig}) {
            const std::string n = "/" + std::to_string(rows);
            double scan = m("BM_ScanLines" + n, "per_row") * 1e9;
            double raw = m("BM_RawScanLines" + n, "per_row") * 1e9;
            double ns = m("BM_DlookSelection" + n, "per_row") * 1e9;
            std::printf(
                "Dlook selection over %d rows%s: %.0f ns a row, %.2fx a cursor scan, "
                "%.2fx a raw scan of every row\n",
                rows, rows > kMost ? " (up to the refusal)" : "", ns, scan > 0 ? ns / scan : 0,
                raw > 0 ? ns / raw : 0);
        }
    });
}
