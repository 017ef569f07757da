/*
 * Times the two reference calls and reports both in calls per second, so their rates compare
 * directly.
 */
#include "bench/CallReferences.h"

#include "bench/LuaReference.h"
#include "bench/VirtualTarget.h"

namespace quen::bench {

void BM_VirtualCall(benchmark::State& state) {
    VirtualTarget* p = &virtualTarget();
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);  // keeps the call virtual
        // Each result is the next argument, so every call has to wait for the one before.
        x = p->m(x);
        benchmark::DoNotOptimize(x);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LuaChain7(benchmark::State& state) {
    LuaChain lua(7);
    constexpr long kBatch = 1000;  // calls made inside Lua for each iteration
    for (auto _ : state) lua.call(kBatch);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace quen::bench
