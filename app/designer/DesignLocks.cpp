#include "app/designer/DesignLocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/core/Failure.h"

namespace quen {

namespace {

// A lock of the whole file, of the open file description: another open of the same file
// conflicts with it, in this process as in any other.
struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

[[noreturn]] void cannotLock(const std::filesystem::path& lockFile) {
    fail("the design's lock cannot be kept in " + lockFile.string() + ": " + std::strerror(errno));
}

// Whether the descriptor's file is the one the path names now: a holder that gave the lock
// back removed its file, and a lock taken on a removed file keeps no one else out.
bool stillNamed(int fd, const std::filesystem::path& lockFile) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(lockFile.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

DesignLocks::Held::~Held() {
    // Removed while still held, so that no one takes a lock on a file that is going.
    ::unlink(lockFile_.c_str());
    ::close(fd_);
}

std::filesystem::path DesignLocks::lockFileOf(const std::filesystem::path& file) {
    return file.parent_path() / ("." + file.filename().string() + ".lock");
}

std::unique_ptr<DesignLocks::Held> DesignLocks::take(const std::filesystem::path& file,
                                                     const std::string& holder) {
    const std::filesystem::path lockFile = lockFileOf(file);
    for (;;) {
        int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) cannotLock(lockFile);
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EAGAIN || error == EACCES) return nullptr;
            errno = error;
            cannotLock(lockFile);
        }
        if (!stillNamed(fd, lockFile)) {
            ::close(fd);
            continue;
        }
        // The holder's name, for a second designer to be told.
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, holder.data(), holder.size(), 0) != static_cast<ssize_t>(holder.size())) {
            const int error = errno;
            ::unlink(lockFile.c_str());
            ::close(fd);
            errno = error;
            cannotLock(lockFile);
        }
        return std::unique_ptr<Held>(new Held(file, lockFile, fd));
    }
}

std::string DesignLocks::holder(const std::filesystem::path& file) const {
    const std::filesystem::path lockFile = lockFileOf(file);
    int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return "";
    // Asks whether a lock is held without taking one, which would keep a designer out.
    struct flock lock = wholeFile(F_RDLCK);
    std::string name;
    if (::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) {
        char text[256];
        ssize_t n = ::pread(fd, text, sizeof text, 0);
        name.assign(text, n > 0 ? static_cast<std::size_t>(n) : 0);
        // Taken a moment ago, its name not yet written.
        if (name.empty()) name = "another designer";
    }
    ::close(fd);
    return name;
}

DesignLocks& DesignLocks::ofProgram() {
    // Never destroyed, so that a lock a static holds gives itself back cleanly at exit.
    static DesignLocks* locks = new DesignLocks;
    return *locks;
}

}  // namespace quen
