#pragma once
// Who designs which form file: one designer at a time per file, across the sessions of the
// program and every other process that designs in the same folder (two quen serve on one
// project, whichever store keeps their tables). A lock is an open file description's lock
// on a hidden file beside the design, ".NAME.json.lock", which names the holder; the system
// gives it back when its handle goes (at leave, logout and session end) and with the
// process, however it ends.
#include <filesystem>
#include <memory>
#include <string>

namespace quen {

class DesignLocks {
  public:
    // A lock held; dropping the handle gives it back.
    class Held {
      public:
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        const std::filesystem::path& file() const { return file_; }

      private:
        friend class DesignLocks;
        Held(std::filesystem::path file, std::filesystem::path lockFile, int fd)
            : file_(std::move(file)), lockFile_(std::move(lockFile)), fd_(fd) {}
        std::filesystem::path file_;
        std::filesystem::path lockFile_;
        int fd_;
    };

    // The lock of the file (as a canonical path) for holder, or none when another holds it.
    // Fails, naming the reason, when the lock cannot be kept beside the file (a folder that
    // may not be written).
    std::unique_ptr<Held> take(const std::filesystem::path& file, const std::string& holder);
    // Who holds the lock of the file; "" when nobody does.
    std::string holder(const std::filesystem::path& file) const;
    // The file beside the design that its lock is kept on.
    static std::filesystem::path lockFileOf(const std::filesystem::path& file);

    // The locks of this program, which its sessions share.
    static DesignLocks& ofProgram();
};

}  // namespace quen
