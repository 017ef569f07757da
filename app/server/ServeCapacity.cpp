#include "app/server/ServeCapacity.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace quen {

namespace {

// Descriptors kept for what is not a client's: table files, logs, the listening socket.
constexpr std::size_t kSpareDescriptors = 64;
// A session's descriptors: its stream, its inputs' connection, a page reloading beside them,
// and its desktop's connection to a database.
constexpr std::size_t kDescriptorsPerSession = 4;
// What a session may take of the memory at most, so that the default never promises more
// desktops than fit (an idle one takes well under this).
constexpr std::size_t kBytesPerSession = 4u << 20;
// The most that a default allows, whatever the machine.
constexpr std::size_t kMostSessions = 100000;

std::size_t openableDescriptors() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 1024;
    if (files.rlim_cur < files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    return files.rlim_cur == RLIM_INFINITY ? kMostSessions * kDescriptorsPerSession
                                           : static_cast<std::size_t>(files.rlim_cur);
}

std::size_t memoryBytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return std::size_t(1) << 30;
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(size);
}

}  // namespace

ServeCapacity serveCapacity(std::size_t sessions, std::size_t connections) {
    const std::size_t descriptors = openableDescriptors();
    const std::size_t forClients =
        descriptors > 2 * kSpareDescriptors ? descriptors - kSpareDescriptors : descriptors / 2;
    ServeCapacity c;
    c.connections = connections ? connections : forClients;
    c.sessions = sessions ? sessions
                          : std::clamp<std::size_t>(std::min(c.connections / kDescriptorsPerSession,
                                                             memoryBytes() / kBytesPerSession),
                                                    1, kMostSessions);
    return c;
}

}  // namespace quen
