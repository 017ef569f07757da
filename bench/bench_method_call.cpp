// A custom-method call whose handler sits 1 and 7 containers up, by a kept symbol and by
// text, against two references measured in the same run: a plain C++ virtual call and
// Lua's o:m() through a chain of __index tables. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchDesktop.h"
#include "bench/CallReferences.h"
#include "bench/RatioReport.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace {

using namespace quen;

// A form whose page holds a chain of `depth` boxes; the method sits on the outermost.
struct ChainForm : bench::BenchDesktop {
    explicit ChainForm(int depth) : BenchDesktop("method-call", Quen::Empty) {
        std::string json = R"({"title": "Chain", "page": {"w": 100, "h": 100, "children": [)";
        for (int i = 0; i < depth; ++i)
            json += R"({"type": "box", "name": "b)" + std::to_string(i) + R"(", "children": [)";
        json += R"({"type": "box", "name": "leaf"})";
        for (int i = 0; i < depth; ++i) json += "]}";
        json += "]}}";
        std::ofstream(dir / "Chain.json") << json;
        OpenForm& form = desktop.openForm("Chain");
        form.root().find("b0")->bind("M",
                                     [](Call& call) { return Value(call.value(0).asInt() + 1); });
        leaf = UIObject(*form.root().find("leaf"));
    }
    UIObject leaf;
};

using bench::BM_VirtualCall;
BENCHMARK(BM_VirtualCall);

using bench::BM_LuaChain7;
BENCHMARK(BM_LuaChain7);

// The call as a caller that makes it often holds it: by the name's symbol, kept once.
void BM_QuenCall(benchmark::State& state) {
    int depth = static_cast<int>(state.range(0));
    ChainForm form(depth);
    const MethodName m = MethodName::interned("m");
    Value x(std::int32_t{0});
    for (auto _ : state) {
        x = form.leaf.call(m, {x});
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuenCall)->Arg(1)->Arg(7);

// The same call naming the method by its text, which is looked up on every call.
void BM_QuenCallByText(benchmark::State& state) {
    ChainForm form(static_cast<int>(state.range(0)));
    Value x(std::int32_t{0});
    for (auto _ : state) {
        x = form.leaf.call("m", {x});
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuenCallByText)->Arg(7);

}  // namespace

int main(int argc, char** argv) {
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        double virt = 1e9 / m("BM_VirtualCall", "items_per_second");
        double lua = 1e9 / m("BM_LuaChain7", "items_per_second");
        for (const char* name : {"BM_QuenCall/1", "BM_QuenCall/7", "BM_QuenCallByText/7"}) {
            double perSecond = m(name, "items_per_second");
            if (perSecond <= 0) continue;
            double q = 1e9 / perSecond;
            std::printf(
                "%s: %.1f ns a call, %.1fx a C++ virtual call, %.2fx Lua o:m() through 7 tables "
                "(goal below 0.3x)\n",
                name, q, q / virt, q / lua);
        }
        double bySymbol = m("BM_QuenCall/7", "items_per_second");
        double byText = m("BM_QuenCallByText/7", "items_per_second");
        if (bySymbol > 0 && byText > 0)
            std::printf("BM_QuenCallByText/7: %.2fx the time by symbol\n", bySymbol / byText);
    });
}
