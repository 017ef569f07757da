// The tool library's ArrayToList and ListToArray over 32,767 items (the most that their
// 16-bit positions reach), called through a library handle as forms call them, against a
// reference measured in the same run: copying the same texts from one std::vector into
// another. Figures are per item; the ratios are printed at the end.
//
// 200,000 items lie beyond the routines' positions: those runs report the routines' own
// failure instead of a time (the reference still runs, for scale). A routine that counted
// further would have to change the library's interface, which forms depend on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/BenchDesktop.h"
#include "bench/RatioReport.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/Form.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/ListObject.h"
#include "host/objects/Object.h"
#include "toollib/ListRoutines.h"
#include "toollib/Tesmid.h"

namespace {

using namespace quen;

constexpr int kMost = kMaxListItems;
constexpr int kBeyond = 200000;

StringArray texts(int n) {
    StringArray out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) out.push_back("Item " + std::to_string(i));
    return out;
}

// A desktop with a form holding one list, and the tool library open.
struct ListForm : bench::BenchDesktop {
    ListForm() : BenchDesktop("lists", Quen::Empty) {
        std::ofstream(dir / "Lists.json") << R"({"title": "Lists", "page": {"w": 3000, "h": 3000,
            "children": [{"type": "list", "name": "list", "w": 2000, "h": 2000}]}})";
        desktop.addModule(tesmidModule());
        tools.open(desktop, ":Quen:Tesmid");
        list = UIObject(*desktop.openForm("Lists").root().find("list"));
    }
    Library tools;
    UIObject list;
};

void perItem(benchmark::State& state, int n) {
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_item"] = bench::secondsEach(n);
}

// Runs the routine once on a size it refuses and reports the refusal in place of a time.
bool refused(benchmark::State& state, ListForm& form, const char* routine, StringArray& array) {
    try {
        form.tools.call(routine, {form.list, &array});
        return false;
    } catch (const Failure& f) {
        state.SkipWithError(f.what());
        return true;
    }
}

void BM_VectorCopy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const StringArray source = texts(n);
    StringArray target;
    for (auto _ : state) {
        target.assign(source.begin(), source.end());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    perItem(state, n);
}
BENCHMARK(BM_VectorCopy)->Arg(kMost)->Arg(kBeyond);

void BM_ArrayToList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ListForm form;
    StringArray array = texts(n);
    if (n > kMost && refused(state, form, "ArrayToList", array)) return;
    for (auto _ : state) {
        form.tools.call("ArrayToList", {form.list, &array});
        benchmark::ClobberMemory();
    }
    perItem(state, n);
}
BENCHMARK(BM_ArrayToList)->Arg(kMost)->Arg(kBeyond);

void BM_ListToArray(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ListForm form;
    form.list->as<ListObject>().setItems(texts(n));
    StringArray array;
    if (n > kMost && refused(state, form, "ListToArray", array)) return;
    array.reserve(static_cast<std::size_t>(n));
    for (auto _ : state) {
        array.clear();  // keeps its capacity: the routine appends
        form.tools.call("ListToArray", {form.list, &array});
        benchmark::DoNotOptimize(array.data());
        benchmark::ClobberMemory();
    }
    perItem(state, n);
}
BENCHMARK(BM_ListToArray)->Arg(kMost)->Arg(kBeyond);

}  // namespace

int main(int argc, char** argv) {
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        const std::string most = "/" + std::to_string(kMost);
        double reference = m("BM_VectorCopy" + most, "per_item") * 1e9;
        for (const std::string name : {"BM_ArrayToList", "BM_ListToArray"}) {
            double ns = m(name + most, "per_item") * 1e9;
            std::printf("%s over %d items: %.1f ns an item, %.1fx copying a vector of texts\n",
                        name.c_str(), kMost, ns, reference > 0 ? ns / reference : 0);
        }
        std::printf("Over %d items both routines refuse: their positions are 16-bit.\n", kBeyond);
    });
}
