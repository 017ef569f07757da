#pragma once
// The entry points that fuzzing drives and that the tests replay kept crash inputs
// through. Each takes one input the way its front end does and lets through only what
// that front end does not handle, so an escaping exception is a crash of the program too.
#include <string_view>
#include <vector>

namespace quen::fuzz {

// A design file, loaded as opening a form or quen check loads it.
void loadDesignText(std::string_view text);
// A table fixture, built into a table as quen build-data builds it.
void buildFixtureText(std::string_view text);
// A scenario script, played as quen run plays it over the shipped modules, each time on
// a fresh copy of the Quen directory built from data/.
void playScriptText(std::string_view text);
// A body of POST /input, parsed as the web server parses it.
void parseWebInputText(std::string_view body);
// A table name, resolved against a Quen directory holding the shipped tables.
void resolveTableText(std::string_view spec);
// The first bytes of a trusted proxy's connection, read as the server reads a PROXY
// protocol v2 header, whole and in every shorter prefix, which must agree with the whole.
void readProxyHeaderBytes(std::string_view bytes);
// Forwarded and X-Forwarded-For headers of a trusted proxy's request, one a line (a line
// starting with F is Forwarded, any other X-Forwarded-For), read for the client's address.
void readForwardedText(std::string_view lines);

struct Entry {
    std::string_view target;  // the fuzz target, and the folder its kept inputs are in
    void (*feed)(std::string_view input);
};
const std::vector<Entry>& entries();

}  // namespace quen::fuzz
