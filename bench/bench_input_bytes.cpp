// What the page is sent for each input on the demonstration form, and what a press costs
// through the whole input path: the page's message parsed, the desktop's handling, its
// snapshot, the feed's change and the text the stream would write. Printed: bytes for each
// pointer move over the form (and off and onto a held button) and for each keystroke in a
// field, sent as changes against the whole snapshot each would have sent before (the
// reference, worked out side by side), and the time of a press and release sent as changes
// against the same sent whole.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/sessions/SnapshotFeed.h"
#include "app/sessions/WebProtocol.h"
#include "bench/BenchDesktop.h"
#include "bench/RatioReport.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/desktop/Snapshot.h"
#include "host/objects/Object.h"

namespace {

using namespace quen;

// The demonstration over a copy of the shipped Quen directory, each snapshot it publishes
// going into a feed, and what the feed's one reader is sent counted.
struct Demonstration : bench::BenchDesktop {
    Demonstration() : BenchDesktop("bytes", Quen::Shipped) {
        form = &desktop.openForm("Pravel");
        reader = feed.attach();
        desktop.setSnapshotSink([this](const Published& p) {
            // What the stream sent before: every snapshot whole.
            if (countWhole) wholeBytes += p.whole.text().size();
            feed.publish(p.whole, p.change);
        });
        desktop.publish();
        take();
        wholeBytes = sentBytes = 0;
    }
    // The page's message, as the server takes it, then what the stream would write.
    void send(const std::string& message) {
        desktop.handle(parseWebInput(message));
        desktop.publish();
        take();
    }
    void take() {
        SnapshotFeed::Frame frame;
        if (feed.poll(reader, sent, frame) != SnapshotFeed::News::Frame) return;
        sent = frame.version;
        if (frame.whole) sentBytes += frame.json.size();
        for (const auto& d : frame.diffs) sentBytes += d.size();
    }
    // The centre of an object of the form, in screen twips.
    Point centre(std::string_view path) const {
        Object* o = form->root().find(path);
        Point at = o->screenOrigin();
        return {at.x + o->rect().w / 2, at.y + o->rect().h / 2};
    }
    static std::string at(const char* kind, Point p, const char* extra = "") {
        return std::string("{\"kind\":\"") + kind + "\",\"x\":" + std::to_string(p.x) +
               ",\"y\":" + std::to_string(p.y) + extra + "}";
    }

    OpenForm* form = nullptr;
    SnapshotFeed feed;
    std::uint64_t reader = 0;
    std::uint64_t sent = 0;
    bool countWhole = true;
    std::size_t wholeBytes = 0;
    std::size_t sentBytes = 0;
};

struct Bytes {
    int inputs = 0;
    double whole = 0;  // each, sent whole
    double sent = 0;   // each, sent as changes
};
Bytes moves, heldMoves, keys;

// A walk of the pointer over the whole form, row by row, as a person's hand crosses it.
void measureMoves() {
    Demonstration demo;
    const Point o = demo.form->root().screenOrigin();
    const Rect r = demo.form->root().rect();
    constexpr int kAcross = 30, kDown = 20;
    for (int row = 0; row < kDown; ++row)
        for (int col = 0; col < kAcross; ++col) {
            int x = o.x + r.w * (row % 2 ? kAcross - col : col) / kAcross;
            demo.send(Demonstration::at("move", {x, o.y + r.h * row / kDown}));
        }
    moves = {kAcross * kDown, double(demo.wholeBytes) / (kAcross * kDown),
             double(demo.sentBytes) / (kAcross * kDown)};
}

// A button held down while the pointer goes off it and back, which draws it raised and
// pressed by turns: each move changes that one object.
void measureHeldMoves() {
    Demonstration demo;
    const Point on = demo.centre("_Bsetvar_mine¬61");
    const Point off{on.x, demo.form->root().screenOrigin().y + 30};
    demo.send(Demonstration::at("down", on, ",\"button\":\"left\""));
    demo.wholeBytes = demo.sentBytes = 0;
    constexpr int kMoves = 200;
    for (int i = 0; i < kMoves; ++i) demo.send(Demonstration::at("move", i % 2 ? on : off));
    heldMoves = {kMoves, double(demo.wholeBytes) / kMoves, double(demo.sentBytes) / kMoves};
    demo.send(Demonstration::at("up", off, ",\"button\":\"left\""));
}

// Letters typed into a field and taken back, one key at a time.
void measureKeys() {
    Demonstration demo;
    demo.send(Demonstration::at("down", demo.centre("ListField"), ",\"button\":\"left\""));
    demo.send(Demonstration::at("up", demo.centre("ListField"), ",\"button\":\"left\""));
    demo.wholeBytes = demo.sentBytes = 0;
    constexpr int kKeys = 200;
    for (int i = 0; i < kKeys; ++i)
        demo.send(i % 4 < 2 ? std::string(R"({"kind":"type","text":"q"})")
                            : std::string(R"({"kind":"key","key":"Backspace"})"));
    keys = {kKeys, double(demo.wholeBytes) / kKeys, double(demo.sentBytes) / kKeys};
}

// A press and release of a check box, as the page posts them, through to the text the stream
// would write: as changes, or (the reference) the whole snapshot as before.
void pressThroughInputPath(benchmark::State& state, bool whole) {
    Demonstration demo;
    demo.countWhole = false;
    const Point box = demo.centre("_BConfirm_¬82");
    const std::string down = Demonstration::at("down", box, ",\"button\":\"left\"");
    const std::string up = Demonstration::at("up", box, ",\"button\":\"left\"");
    std::size_t bytes = 0;
    if (whole)
        demo.desktop.setSnapshotSink([&](const Published& p) { bytes += p.whole.text().size(); });
    int presses = 0;
    for (auto _ : state) {
        demo.sentBytes = 0;
        demo.send(down);
        demo.send(up);
        bytes += whole ? 0 : demo.sentBytes;
        ++presses;
    }
    state.counters["bytes"] = double(bytes) / std::max(presses, 1);
    state.counters["each"] = bench::secondsEach();
}
void BM_PressSentAsChanges(benchmark::State& state) {
    pressThroughInputPath(state, false);
}
void BM_PressSentWhole(benchmark::State& state) {
    pressThroughInputPath(state, true);
}
BENCHMARK(BM_PressSentAsChanges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressSentWhole)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    measureMoves();
    measureHeldMoves();
    measureKeys();
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        auto bytes = [](const char* what, const Bytes& b) {
            std::printf("%s (%d): %.0f bytes each sent as changes, %.0f sent whole (%.3fx)\n", what,
                        b.inputs, b.sent, b.whole, b.whole > 0 ? b.sent / b.whole : 0.0);
        };
        bytes("A pointer move over the demonstration form", moves);
        bytes("A pointer move off and onto a held button", heldMoves);
        bytes("A keystroke in a field of the demonstration form", keys);
        double changes = m("BM_PressSentAsChanges", "each"), whole = m("BM_PressSentWhole", "each");
        if (changes > 0 && whole > 0)
            std::printf(
                "A press and release of a check box through the input path, sent as changes: "
                "%.0f us, %.2fx the same sent whole (%.0f us); %.0f bytes against %.0f\n",
                changes * 1e6, changes / whole, whole * 1e6, m("BM_PressSentAsChanges", "bytes"),
                m("BM_PressSentWhole", "bytes"));
    });
}
