/*
 * Reads whole files, and replaces a file by writing a temporary one beside it and renaming that
 * into place. Until the last rename the file keeps its old text, and the failures handled along
 * the way remove the temporary file before they throw.
 */
#include "app/designer/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/core/Failure.h"

namespace quen {

namespace {

// Reads errno, so callers put back the value they saved before cleaning up.
[[noreturn]] void failOn(const std::filesystem::path& file, const std::string& what) {
    fail(file.string() + ": " + what + ": " + std::strerror(errno));
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& file, const std::string& text,
                         bool keepPrevious) {
    std::filesystem::path temp = file;
    // Being in the same folder keeps the rename within one file system; mkstemp fills in the X's
    // in name.
    temp += ".XXXXXX";
    std::string name = temp.string();
    int fd = ::mkstemp(name.data());
    if (fd < 0) failOn(file, "cannot write a temporary file beside it");
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal came before anything was written, so the write is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int saved = errno;
            ::close(fd);
            ::unlink(name.c_str());
            errno = saved;
            failOn(file, "cannot write");
        }
        // write() may take only part of the text; the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
    // The new text reaches the disk before its name does, so a crash leaves one or the other.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(name.c_str());
        errno = saved;
        failOn(file, "cannot write");
    }
    // A design keeps the permissions it had; a new file takes the usual ones.
    struct stat old {};
    // mkstemp creates the file for its owner alone, so a file that had 0640 gets it back here.
    if (::stat(file.c_str(), &old) == 0)
        ::chmod(name.c_str(), old.st_mode & 07777);
    else
        ::chmod(name.c_str(), 0644);
    if (keepPrevious && std::filesystem::exists(file)) {
        std::filesystem::path previous = file;
        previous += "~";
        // The old text gets a second name by a hard link, so the file is never missing under its
        // own. Renaming that link then replaces an earlier "~" file, which link() alone would
        // refuse to do.
        if (::link(file.c_str(), (previous.string() + ".new").c_str()) == 0) {
            if (::rename((previous.string() + ".new").c_str(), previous.c_str()) != 0) {
                int saved = errno;
                ::unlink((previous.string() + ".new").c_str());
                ::unlink(name.c_str());
                errno = saved;
                failOn(previous, "cannot keep the previous file");
            }
        } else {
            int saved = errno;
            ::unlink(name.c_str());
            errno = saved;
            failOn(previous, "cannot keep the previous file");
        }
    }
    // Replaces the name in one step: a reader opens either the old text or the new.
    if (::rename(name.c_str(), file.c_str()) != 0) {
        int saved = errno;
        ::unlink(name.c_str());
        errno = saved;
        failOn(file, "cannot replace");
    }
}

std::string readWholeFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are, line endings included.
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file.string() + ": the file cannot be read");
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

}  // namespace quen
