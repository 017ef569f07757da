#include "host/tables/Json.h"

#include "host/core/Failure.h"
#include "host/core/Limits.h"

namespace quen {

nlohmann::json parseJson(std::string_view text, const std::string& source) {
    using nlohmann::json;
    // The parser walks nesting without recursion, but copying and building from the document
    // recurse: a document deeper than the limit never gets that far.
    auto depthLimit = [&](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start ||
             event == json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            fail(source + ": arrays and objects are nested deeper than " +
                 std::to_string(kMaxJsonDepth) + " levels");
        return true;
    };
    try {
        return json::parse(text, depthLimit);
    } catch (const json::out_of_range& e) {
        fail(source + ": a number is out of range: " + e.what());
    } catch (const json::exception& e) {
        fail(source + ": not valid JSON: " + e.what());
    }
}

}  // namespace quen
