#pragma once
// How many sessions and connections one quen serve holds when no flag says: derived from the
// descriptors the process may open and from the machine's memory.
#include <cstddef>

namespace quen {

struct ServeCapacity {
    std::size_t sessions = 0;
    std::size_t connections = 0;
};

// Raises the process's limit on open descriptors to its hard limit first, as a server that
// holds a connection per stream needs; a flag given (not 0) is kept as it stands.
ServeCapacity serveCapacity(std::size_t sessions, std::size_t connections);

}  // namespace quen
