// A snapshot of the demonstration form, whose two table frames show the sample table, over
// 1,000, 100,000 and 1,000,000 rows, with both frames standing half-way down their table.
// Drawing a frame reads only the rows it shows, so all should cost about the same: the
// ratios of the large tables' snapshots to the small one's are printed at the end.
// So is the cost of a pointer move that changes nothing on screen, handled and published
// as the loop does (it publishes nothing), and the bytes of a snapshot of a form whose list
// holds 100 or 10,000 items: only the shown rows go out, so both should weigh the same.
// Last, a snapshot after another desktop changed a record: the frames catch up by reading
// again only the rows they show, by key, so that one too should cost the same at every size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchDesktop.h"
#include "bench/RatioReport.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"
#include "host/tables/sqlite/Sqlite.h"

namespace {

using namespace quen;

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
constexpr int kHuge = 1000000;
constexpr int kFewItems = 100;
constexpr int kManyItems = 10000;

// The shipped Quen directory, its sample table grown to `rows` rows, the demonstration form
// open and its frames moved half-way down.
struct Demonstration : bench::BenchDesktop {
    explicit Demonstration(int rows) : BenchDesktop("snapshot", Quen::Shipped) {
        bench::growSampleTable(dir, rows);
        OpenForm& form = desktop.openForm("Pravel");
        for (const char* box : {"fr", "mybox"}) {
            auto* frame = dynamic_cast<TableFrame*>(form.root().find(box)->findMatching("_LT_*"));
            if (!frame) continue;
            frame->moveToRecord(frame->recordCount() / 2);
            if (frame->recordCount() == static_cast<std::size_t>(rows)) ++frames;
        }
        desktop.setSnapshotSink([this](const Published&) { ++published; });
        desktop.publish();
        Point o = form.root().screenOrigin();
        over = {o.x + 200, o.y + 200};
    }
    Point over;
    int published = 0;
    int frames = 0;  // those that show the whole table
};

void BM_Snapshot(benchmark::State& state) {
    Demonstration& demo = bench::madeOnce<Demonstration>(static_cast<int>(state.range(0)));
    if (demo.frames != 2) state.SkipWithError("the form's two frames do not show the table");
    for (auto _ : state) {
        auto snapshot = demo.desktop.snapshot();
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["each"] = bench::secondsEach();
}
BENCHMARK(BM_Snapshot)->Arg(kSmall)->Arg(kLarge)->Arg(kHuge)->Unit(benchmark::kMicrosecond);

void BM_QuietPointerMove(benchmark::State& state) {
    Demonstration& demo = bench::madeOnce<Demonstration>(static_cast<int>(state.range(0)));
    bench::moveQuietly(state, demo.desktop, demo.over, demo.published);
    state.counters["each"] = bench::secondsEach();
}
BENCHMARK(BM_QuietPointerMove)->Arg(kSmall)->Arg(kHuge)->Unit(benchmark::kMicrosecond);

// A snapshot after someone else changed one value of one record of the table, through a
// connection of their own as another desktop has: the frames' cursors cannot tell what
// changed, so they read the table's order again.
void BM_SnapshotAfterAnotherPost(benchmark::State& state) {
    Demonstration& demo = bench::madeOnce<Demonstration>(static_cast<int>(state.range(0)));
    sql::Database other(demo.dir / "TABTEXT.db", sql::Database::Mode::Open, "another desktop");
    int round = 0;
    for (auto _ : state) {
        other.exec("UPDATE data SET Text = 'Changed " + std::to_string(++round) +
                   "' WHERE rowid = 1");
        demo.desktop.catchUpData(true);  // as the desktop does when told of the post
        auto snapshot = demo.desktop.snapshot();
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["each"] = bench::secondsEach();
}
BENCHMARK(BM_SnapshotAfterAnotherPost)->Arg(kSmall)->Arg(kHuge)->Unit(benchmark::kMicrosecond);

// A form whose list box field holds `items` items, scrolled half-way down.
struct ListForm : bench::BenchDesktop {
    explicit ListForm(int items) : BenchDesktop("list", Quen::Empty) {
        std::ofstream(dir / "Lists.json") << R"({"title": "Lists", "page": {"w": 4000, "h": 3000,
            "children": [{"type": "field", "name": "pick", "display": "list",
                          "w": 2000, "h": 2300, "children": [
                            {"type": "list", "name": "list", "w": 2000, "h": 2300}]}]}})";
        auto& list = desktop.openForm("Lists").root().find("list")->as<ListObject>();
        std::vector<std::string> texts;
        for (int i = 1; i <= items; ++i) texts.push_back("Item number " + std::to_string(i));
        list.setItems(texts);
        list.setSelection(items / 2);
        // What the list weighed when every item went out with each snapshot.
        allItems = nlohmann::json(texts).dump().size();
    }
    std::size_t allItems = 0;
};

void BM_ListSnapshot(benchmark::State& state) {
    ListForm form(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto snapshot = form.desktop.snapshot();
        bytes = snapshot.text().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["all_items"] = double(form.allItems);
    state.counters["each"] = bench::secondsEach();
}
BENCHMARK(BM_ListSnapshot)->Arg(kFewItems)->Arg(kManyItems)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        auto ratio = [&](const char* name, const char* what, int rows) {
            double small = m(std::string(name) + "/" + std::to_string(kSmall), "each");
            double big = m(std::string(name) + "/" + std::to_string(rows), "each");
            if (small <= 0 || big <= 0) return;
            std::printf("%s over %d rows: %.2fx the same over %d rows (goal below 1.5x)\n", what,
                        rows, big / small, kSmall);
        };
        ratio("BM_Snapshot", "A snapshot of the demonstration form", kLarge);
        ratio("BM_Snapshot", "A snapshot of the demonstration form", kHuge);
        ratio("BM_QuietPointerMove", "A pointer move that changes nothing", kHuge);
        ratio("BM_SnapshotAfterAnotherPost", "A snapshot after another desktop's post", kHuge);
        const std::string few = "BM_ListSnapshot/" + std::to_string(kFewItems);
        const std::string many = "BM_ListSnapshot/" + std::to_string(kManyItems);
        double fewBytes = m(few, "bytes"), manyBytes = m(many, "bytes");
        if (fewBytes > 0 && manyBytes > 0)
            std::printf(
                "A snapshot of a form with a list of %d items: %.0f bytes, %.2fx the %.0f bytes "
                "with %d items (goal below 1.5x); all %d items alone would weigh %.0f bytes\n",
                kManyItems, manyBytes, manyBytes / fewBytes, fewBytes, kFewItems, kManyItems,
                m(many, "all_items"));
        double fewTime = m(few, "each"), manyTime = m(many, "each");
        if (fewTime > 0 && manyTime > 0)
            std::printf("Its time: %.1f us, %.2fx the same with %d items\n", manyTime * 1e6,
                        manyTime / fewTime, kFewItems);
    });
}
