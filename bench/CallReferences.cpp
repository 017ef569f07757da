#include "bench/CallReferences.h"

#include <memory>

#include "bench/LuaReference.h"

namespace quen::bench {

namespace {

struct Base {
    virtual ~Base() = default;
    virtual int m(int x) = 0;
};
struct Derived : Base {
    int m(int x) override { return x + 1; }
};

}  // namespace

void BM_VirtualCall(benchmark::State& state) {
    std::unique_ptr<Base> b = std::make_unique<Derived>();
    int x = 0;
    Base* p = b.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);  // keeps the call virtual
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
