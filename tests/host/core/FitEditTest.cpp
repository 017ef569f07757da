// An edit of a text of a fixed length: what the edit put in is cut short, and the text that
// stood around it stays whole, whole characters only.
#include <gtest/gtest.h>

#include <string>

#include "host/core/Text.h"

namespace quen {
namespace {

TEST(FitEdit, CutsWhatTheEditPutInAndKeepsWhatStoodAroundIt) {
    const struct {
        const char* before;
        const char* after;
        std::size_t max;
        const char* kept;
    } cases[] = {
        {"Melon", "Melons", 10, "Melons"},                // room enough
        {"Watermelon", "XWatermelon", 10, "Watermelon"},  // typed at the start of a full text
        {"Watermelon", "WaterXmelon", 10, "Watermelon"},  // in its middle
        {"Watermelon", "WatermelonX", 10, "Watermelon"},  // at its end
        {"Water", "WaABCDEFGHter", 10, "WaABCDEter"},     // a paste cut to the room left
        {"", "A long pasted text", 6, "A long"},
        {"Kiwi", "Kiwiwi", 5, "Kiwiw"},   // the same letters either side
        {"Dürer", "Dürrer", 5, "Dürer"},  // a character of two bytes
        {"ab", "aéééb", 4, "aééb"},
        {"Much too long", "Much too longer", 8, "Much too"},  // too long before the edit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " → " + c.after);
        EXPECT_EQ(fitEdit(c.before, c.after, c.max), c.kept);
    }
}

}  // namespace
}  // namespace quen
