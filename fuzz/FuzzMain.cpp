// A libFuzzer target: every input goes to the entry point named QUEN_FUZZ_TARGET.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/Entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto feed = [] {
        for (const auto& e : quen::fuzz::entries())
            if (e.target == QUEN_FUZZ_TARGET) return e.feed;
        std::abort();
    }();
    feed(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
