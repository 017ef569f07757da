// A push on an instance whose class handler sits 1, 3 and 7 classes up, along the whole
// road: the user form's pre-filter, the class form's dispatcher, the class look-up and a
// handler that does one gv and one sv, its variable named by a kept symbol as the class
// library names its own, and 7 up named by text as a module's method writes it. Two
// references run in the same binary: a plain C++ virtual call and Lua's o:m() through seven
// __index tables. Then the cost of reissuing a
// handle while 100,000 variables are stored for other handles, against a walk of every key
// that matches the handle's digits as a prefix.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/BenchDesktop.h"
#include "bench/CallReferences.h"
#include "bench/RatioReport.h"
#include "classform/ClassSupport.h"
#include "classform/CorvaneState.h"
#include "host/desktop/Desktop.h"
#include "host/desktop/OpenForm.h"
#include "host/objects/Object.h"

namespace {

using namespace quen;

constexpr int kChain = 7;
// Kept as the class library keeps the names of its variables.
const corvane::VarName kPresses = corvane::VarName::interned("presses");

// The push handler counts the instance's presses in one of its variables.
Value countPresses(Call& call) {
    Object& u = call.event(0).target();
    Value n(std::int32_t{0});
    corvane::gv(call, u, kPresses, n);
    corvane::sv(call, u, kPresses, Value(n.asInt() + 1));
    return Value();
}
// The same with the variable named by its text.
Value countPressesByText(Call& call) {
    Object& u = call.event(0).target();
    Value n(std::int32_t{0});
    corvane::gv(call, u, "presses", n);
    corvane::sv(call, u, "presses", Value(n.asInt() + 1));
    return Value();
}

// A copy of the Quen directory whose class form holds one more chain of classes inside
// Blank, K0 containing K1 containing ... K7, with the push handler on K0; and a user form of
// its design alone holding instances of K1, K3 and K7.
struct ClassChain : bench::BenchDesktop {
    explicit ClassChain(MethodFn handler) : BenchDesktop("dispatch", Quen::Shipped) {
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(dir / "Corvane.json"));
        nlohmann::json chain = {{"type", "box"}, {"name", "K" + std::to_string(kChain)}};
        for (int i = kChain - 1; i >= 0; --i)
            chain = {{"type", "box"}, {"name", "K" + std::to_string(i)}, {"children", {chain}}};
        doc["page"]["children"][0]["children"].push_back(chain);
        std::ofstream(dir / "Corvane.json") << doc.dump();
        std::ofstream(dir / "Bench.json") << R"({"title": "Bench", "classForm": ":Quen:Corvane",
          "page": {"w": 3000, "h": 1000, "children": [
            {"type": "button", "name": "_K1_a", "x": 0, "y": 0, "w": 900, "h": 300},
            {"type": "button", "name": "_K3_b", "x": 1000, "y": 0, "w": 900, "h": 300},
            {"type": "button", "name": "_K7_c", "x": 2000, "y": 0, "w": 900, "h": 300}]}})";

        OpenForm& user = desktop.openForm(":Quen:Bench");
        OpenForm* corvane = desktop.findForm("Corvane");
        if (!corvane) throw std::runtime_error("the class form did not open");
        corvane->root().find("K0")->bind("OPushButton", std::move(handler));
        for (const char* name : {"_K1_a", "_K3_b", "_K7_c"})
            instances.push_back(user.root().find(name));
    }
    std::vector<Object*> instances;
};

using bench::BM_VirtualCall;
BENCHMARK(BM_VirtualCall);

using bench::BM_LuaChain7;
BENCHMARK(BM_LuaChain7);

// Arg: how many classes up the handler sits.
void pushes(benchmark::State& state, MethodFn handler) {
    ClassChain chain(std::move(handler));
    int up = static_cast<int>(state.range(0));
    Object& instance = *chain.instances[up == 1 ? 0 : up == 3 ? 1 : 2];
    for (auto _ : state) chain.desktop.pushButton(instance);
    state.SetItemsProcessed(state.iterations());
    auto& vars = chain.desktop.findForm("Corvane")->state<corvane::CorvaneState>().registry;
    Value n;
    if (!vars.gv(instance, "presses", n) || n.asInt() < 1)
        state.SkipWithError("the handler did not run");
}

void BM_ClassPush(benchmark::State& state) {
    pushes(state, countPresses);
}
BENCHMARK(BM_ClassPush)->Arg(1)->Arg(3)->Arg(7);

void BM_ClassPushByText(benchmark::State& state) {
    pushes(state, countPressesByText);
}
BENCHMARK(BM_ClassPushByText)->Arg(7);

// 1,000 handles with 100 variables each; handle 5000 is given back and issued again.
constexpr int kHandles = 1000;
constexpr int kVarsEach = 100;
constexpr std::int32_t kReissued = 5000;

void BM_ReissueHandle(benchmark::State& state) {
    ManualClock clock;
    Desktop desktop(clock);
    corvane::ClassIndex classes;
    corvane::Registry registry(desktop, classes);
    for (int h = 1; h <= kHandles; ++h)
        for (int v = 0; v < kVarsEach; ++v)
            registry.TheVars.slot(std::to_string(h), "var" + std::to_string(v)) = Value(v);
    for (auto _ : state) {
        registry.TheVars.slot(std::to_string(kReissued), "btnIsDown") = Value(true);
        registry.SpareOb.push_back(kReissued);
        benchmark::DoNotOptimize(registry.GetNewObHandle());
    }
    state.SetItemsProcessed(state.iterations());
    if (registry.TheVars.size() != static_cast<std::size_t>(kHandles * kVarsEach))
        state.SkipWithError("the reissue cleared the wrong entries");
}
BENCHMARK(BM_ReissueHandle);

// The reference: one flat map of joined keys, every key walked and those that begin with
// the handle's digits removed.
void BM_ReissuePrefixWalk(benchmark::State& state) {
    std::map<std::string, Value, NameLess> vars;
    for (int h = 1; h <= kHandles; ++h)
        for (int v = 0; v < kVarsEach; ++v)
            vars[std::to_string(h) + "var" + std::to_string(v)] = Value(v);
    const std::string prefix = std::to_string(kReissued);
    for (auto _ : state) {
        vars[prefix + "btnIsDown"] = Value(true);
        for (auto it = vars.begin(); it != vars.end();)
            it = sameName(std::string_view(it->first).substr(0, prefix.size()), prefix)
                     ? vars.erase(it)
                     : std::next(it);
        benchmark::DoNotOptimize(vars.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReissuePrefixWalk);

}  // namespace

int main(int argc, char** argv) {
    return quen::bench::runAndReport(argc, argv, [](const quen::bench::Measured& m) {
        auto perSecond = [&](const std::string& name) { return m(name, "items_per_second"); };
        double virt = perSecond("BM_VirtualCall"), lua = perSecond("BM_LuaChain7");
        for (const char* name : {"BM_ClassPush/1", "BM_ClassPush/3", "BM_ClassPush/7"}) {
            double q = perSecond(name);
            if (q <= 0) continue;
            std::printf(
                "%s: %.0f pushes a second, %.0fx the time of a C++ virtual call (goal below 20x), "
                "%.2fx the time of Lua o:m() through 7 tables (goal below 0.5x)\n",
                name, q, virt / q, lua / q);
        }
        double bySymbol = perSecond("BM_ClassPush/7"), byText = perSecond("BM_ClassPushByText/7");
        if (bySymbol > 0 && byText > 0)
            std::printf(
                "BM_ClassPushByText/7: the variable named by text, %.0f pushes a second, %.2fx "
                "the time of Lua o:m() through 7 tables, %.2fx the time by symbol (goal below "
                "1.1x)\n",
                byText, lua / byText, bySymbol / byText);
        double reissue = perSecond("BM_ReissueHandle"), walk = perSecond("BM_ReissuePrefixWalk");
        if (reissue > 0 && walk > 0)
            std::printf(
                "reissuing a handle beside 100,000 variables: %.0f ns, %.0fx faster than walking "
                "every key\n",
                1e9 / reissue, reissue / walk);
    });
}
