// quen check over designs nested far past the nesting limit (objects and bare lists, 4,000
// and 20,000 deep), against a reference measured in the same run: checking the shipped
// demonstration design, the largest a person meets. A deep design is refused at the limit
// before anything recurses through it, so its check costs about what the reference does,
// whatever its depth; the peak resident memory of the whole run is printed beside the
// ratios.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/check/Check.h"
#include "app/check/DesignSchema.h"
#include "bench/BenchDesktop.h"
#include "bench/RatioReport.h"
#include "host/core/Clock.h"
#include "host/desktop/Desktop.h"

namespace {

using namespace quen;

namespace fs = std::filesystem;

std::string nestedObjects(int depth) {
    std::string text = "{\"title\": \"Deep\", \"page\": {\"children\": [\n";
    for (int i = 0; i < depth; ++i) text += "{\"type\": \"box\", \"children\": [\n";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}}\n";
}

std::string nestedLists(int depth) {
    return "{\"title\": \"Deep\", \"page\": {\"children\": [" + std::string(depth, '[') +
           std::string(depth, ']') + "]}}\n";
}

// A copy of the shipped Quen directory, with the deep designs beside.
struct Workspace : bench::BenchDesktop {
    Workspace()
        : BenchDesktop("check", Quen::Shipped),
          schema(fs::path(QUEN_SOURCE_DIR) / "docs/design.schema.json") {
        for (int depth : {4000, 20000}) {
            std::ofstream(dir / ("Objects" + std::to_string(depth) + ".json"))
                << nestedObjects(depth);
            std::ofstream(dir / ("Lists" + std::to_string(depth) + ".json")) << nestedLists(depth);
        }
    }
    DesignSchema schema;
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

void check(benchmark::State& state, const std::string& design) {
    Workspace& w = workspace();
    const std::vector<fs::path> files = {w.dir / (design + ".json")};
    for (auto _ : state) benchmark::DoNotOptimize(checkDesigns(w.desktop, w.schema, files));
    state.counters["per_check"] = bench::secondsEach();
}

void BM_CheckShipped(benchmark::State& state) {
    check(state, "Pravel");
}
BENCHMARK(BM_CheckShipped)->Unit(benchmark::kMillisecond);

void BM_CheckNestedObjects(benchmark::State& state) {
    check(state, "Objects" + std::to_string(state.range(0)));
}
BENCHMARK(BM_CheckNestedObjects)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CheckNestedLists(benchmark::State& state) {
    check(state, "Lists" + std::to_string(state.range(0)));
}
BENCHMARK(BM_CheckNestedLists)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        const double reference = m("BM_CheckShipped", "per_check");
        for (const std::string name : {"BM_CheckNestedObjects", "BM_CheckNestedLists"})
            for (const char* depth : {"/4000", "/20000"}) {
                const double t = m(name + depth, "per_check");
                std::printf("%s%s: %.1f ms a check, %.2fx checking the shipped Pravel design\n",
                            name.c_str(), depth, t * 1e3, reference > 0 ? t / reference : 0);
            }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak resident memory of the run: %.0f MB\n", usage.ru_maxrss / 1024.0);
    });
}
