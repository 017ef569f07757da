#pragma once
// The references that the method-call benchmarks measure in the same run: a plain C++
// virtual call to a class of another translation unit, and Lua's o:m() where m sits at the end of
// seven __index tables.
#include <benchmark/benchmark.h>

namespace quen::bench {

void BM_VirtualCall(benchmark::State& state);
void BM_LuaChain7(benchmark::State& state);

}  // namespace quen::bench
