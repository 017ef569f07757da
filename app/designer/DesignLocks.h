#pragma once
// Who designs which form file: one designer at a time per file, across the sessions of the
// program. A lock is held by the session that took it and given back when its handle goes:
// at leave, logout and session end, and with the process.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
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
        Held(DesignLocks& locks, std::filesystem::path file) : locks_(locks), file_(file) {}
        DesignLocks& locks_;
        std::filesystem::path file_;
    };

    // The lock of the file (as a canonical path) for holder, or none when another holds it.
    std::unique_ptr<Held> take(const std::filesystem::path& file, const std::string& holder);
    // Who holds the lock of the file; "" when nobody does.
    std::string holder(const std::filesystem::path& file) const;

    // The locks of this program, which its sessions share.
    static DesignLocks& ofProgram();

  private:
    void giveBack(const std::filesystem::path& file);
    mutable std::mutex mutex_;
    std::map<std::filesystem::path, std::string> held_;
};

}  // namespace quen
