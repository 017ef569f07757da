// What a publish costs after an input, through the snapshot feed as quen serve runs it: a
// keystroke in a field of a form of 100, 1,000 and 10,000 fields, and in a form of 30 fields
// with 1, 10 and 50 such forms open. A publish should cost what changed, so the ratios of the
// large cases to the small ones are printed against their goals, and so is a pointer move
// over the demonstration that changes nothing on screen, handled and published as the loop
// does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/sessions/SnapshotFeed.h"
#include "bench/BenchDesktop.h"
#include "bench/RatioReport.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/Object.h"

namespace {

using namespace quen;

constexpr int kFewFields = 100;
constexpr int kSomeFields = 1000;
constexpr int kManyFields = 10000;
constexpr int kFieldsAForm = 30;
constexpr int kOneForm = 1;
constexpr int kSomeForms = 10;
constexpr int kManyForms = 50;

// A design of `fields` fields in rows of ten.
std::string sheetDesign(int fields) {
    std::string children;
    for (int i = 0; i < fields; ++i) {
        if (i) children += ",";
        children += R"({"type": "field", "name": "f)" + std::to_string(i) + R"(", "x": )" +
                    std::to_string((i % 10) * 1100) + R"(, "y": )" +
                    std::to_string((i / 10) * 300) + R"(, "w": 1000, "h": 250, "text": "value )" +
                    std::to_string(i) + R"("})";
    }
    return R"({"title": "Sheet", "page": {"w": 12000, "h": 8000, "children": [)" + children + "]}}";
}

// `forms` forms of `fields` fields each open on a desktop that publishes to a feed, the
// first field of the topmost focused.
struct Sheets : bench::BenchDesktop {
    Sheets(int forms, int fields) : BenchDesktop("publish", Quen::Empty) {
        std::ofstream(dir / "Sheet.json") << sheetDesign(fields);
        OpenForm* top = nullptr;
        for (int i = 0; i < forms; ++i) top = &desktop.openForm("Sheet");
        desktop.moveTo(*top->root().find("f0"));
        desktop.setSnapshotSink([this](const Published& p) { feed.publish(p.whole, p.change); });
        desktop.publish();
    }
    // A character typed and taken back, each published: two keystrokes.
    void typeAndTakeBack() {
        desktop.handle({InputKind::Type, std::nullopt, "x", 0});
        desktop.publish();
        desktop.handle({InputKind::Key, std::nullopt, "Backspace", 0});
        desktop.publish();
    }
    SnapshotFeed feed;
};

// Seconds a keystroke: an iteration types two.
void perKeystroke(benchmark::State& state) {
    state.counters["each"] = bench::secondsEach(2);
}

void BM_PublishAfterKeystroke(benchmark::State& state) {
    Sheets sheets(1, static_cast<int>(state.range(0)));
    for (auto _ : state) sheets.typeAndTakeBack();
    perKeystroke(state);
}
BENCHMARK(BM_PublishAfterKeystroke)
    ->Arg(kFewFields)
    ->Arg(kSomeFields)
    ->Arg(kManyFields)
    ->Unit(benchmark::kMicrosecond);

void BM_PublishWithFormsOpen(benchmark::State& state) {
    Sheets sheets(static_cast<int>(state.range(0)), kFieldsAForm);
    for (auto _ : state) sheets.typeAndTakeBack();
    perKeystroke(state);
}
BENCHMARK(BM_PublishWithFormsOpen)
    ->Arg(kOneForm)
    ->Arg(kSomeForms)
    ->Arg(kManyForms)
    ->Unit(benchmark::kMicrosecond);

// The demonstration over the shipped tables, published to a feed.
struct Demonstration : bench::BenchDesktop {
    Demonstration() : BenchDesktop("publish-demo", Quen::Shipped) {
        OpenForm& form = desktop.openForm("Pravel");
        desktop.setSnapshotSink([this](const Published& p) {
            ++published;
            feed.publish(p.whole, p.change);
        });
        desktop.publish();
        Point o = form.root().screenOrigin();
        over = {o.x + 200, o.y + 200};
    }
    SnapshotFeed feed;
    Point over;
    int published = 0;
};

void BM_PublishAfterQuietMove(benchmark::State& state) {
    Demonstration demo;
    bench::moveQuietly(state, demo.desktop, demo.over, demo.published);
    state.counters["each"] = bench::secondsEach();
}
BENCHMARK(BM_PublishAfterQuietMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        auto ratio = [&](const char* name, const char* what, int small, int big, const char* unit) {
            double a = m(std::string(name) + "/" + std::to_string(small), "each");
            double b = m(std::string(name) + "/" + std::to_string(big), "each");
            if (a <= 0 || b <= 0) return;
            std::printf("%s, %d %s: %.1f us, %.2fx the same with %d (goal below 1.5x)\n", what, big,
                        unit, b * 1e6, b / a, small);
        };
        ratio("BM_PublishAfterKeystroke", "A publish after a keystroke", kFewFields, kSomeFields,
              "fields");
        ratio("BM_PublishAfterKeystroke", "A publish after a keystroke", kFewFields, kManyFields,
              "fields");
        ratio("BM_PublishWithFormsOpen", "A publish after a keystroke", kOneForm, kSomeForms,
              "forms open");
        ratio("BM_PublishWithFormsOpen", "A publish after a keystroke", kOneForm, kManyForms,
              "forms open");
        if (double move = m("BM_PublishAfterQuietMove", "each"); move > 0)
            std::printf(
                "A pointer move over the demonstration that changes nothing, handled and "
                "published: %.2f us (goal below 5 us)\n",
                move * 1e6);
    });
}
