// Ctrl+End then Ctrl+Home in the demonstration's table frame `fr`, each handled and published
// as the loop does, over its sample table grown to 1,000 and to 1,000,000 rows. The frame
// goes to the order's ends by key and counts no records, so both should cost about the
// same: the ratio of the large table's to the small one's is printed at the end, with how
// often the keys asked the cursor to count (never, when all is well).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchDesktop.h"
#include "bench/RatioReport.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/Object.h"
#include "host/objects/TableFrame.h"

namespace {

using namespace quen;

constexpr int kSmall = 1000;
constexpr int kHuge = 1000000;

// The shipped Quen directory with its sample table grown to `rows` rows, the demonstration
// open and the keyboard in the first field of `fr`'s frame.
struct FrameOnTable : bench::BenchDesktop {
    explicit FrameOnTable(int rows) : BenchDesktop("keys", Quen::Shipped) {
        bench::growSampleTable(dir, rows);
        OpenForm& form = desktop.openForm("Pravel");
        frame = dynamic_cast<TableFrame*>(form.root().find("fr")->findMatching("_LT_*"));
        if (frame && frame->record()) desktop.moveTo(*frame->record()->find("a"));
        desktop.setSnapshotSink([](const Published&) {});
        desktop.publish();
        shows = frame ? frame->recordCount() : 0;
    }
    void key(const char* name) {
        desktop.handle({InputKind::Key, std::nullopt, name, 0});
        desktop.publish();
    }
    TableFrame* frame = nullptr;
    std::size_t shows = 0;  // the records of the frame's table
};

void BM_CtrlEndCtrlHome(benchmark::State& state) {
    FrameOnTable& f = bench::madeOnce<FrameOnTable>(static_cast<int>(state.range(0)));
    if (!f.frame || f.shows != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("the frame does not show the grown table");
    const std::uint64_t asked = f.frame ? f.frame->cursor().countsAsked() : 0;
    for (auto _ : state) {
        f.key("CtrlEnd");
        f.key("CtrlHome");
    }
    state.counters["counted"] = double(f.frame ? f.frame->cursor().countsAsked() - asked : 0);
    state.counters["each"] = bench::secondsEach();
}
BENCHMARK(BM_CtrlEndCtrlHome)->Arg(kSmall)->Arg(kHuge)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        const std::string small = "BM_CtrlEndCtrlHome/" + std::to_string(kSmall);
        const std::string huge = "BM_CtrlEndCtrlHome/" + std::to_string(kHuge);
        double s = m(small, "each"), h = m(huge, "each");
        if (s <= 0 || h <= 0) return;
        std::printf(
            "Ctrl+End then Ctrl+Home in a table frame over %d rows: %.2fx the same over %d rows "
            "(goal below 1.5x); the cursor was asked to count %.0f times (goal 0)\n",
            kHuge, h / s, kSmall, m(small, "counted") + m(huge, "counted"));
    });
}
