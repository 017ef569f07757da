#pragma once
// The designs of this program whose designer went away: kept, with their undo history and
// unsaved changes, by file and person, until that person designs the file again (from any
// session). And who designs each file here, so that a person who comes back in a session of
// their own may have the one they left park its design at once, instead of waiting for it to
// see that their page is gone.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "app/designer/DesignEditor.h"

namespace quen {

class ParkedDesigns {
  public:
    // Asks the designer to park its design, later on its own thread; false when it can no
    // longer be asked (its session ended). It is called under the lock, so it only posts.
    using AskToPark = std::function<bool()>;

    // by designs the file (a canonical path) for person, holding its lock.
    void holds(const std::filesystem::path& file, const std::string& person, const void* by,
               AskToPark ask);
    // by gave the file's lock back.
    void letGo(const std::filesystem::path& file, const void* by);
    // Keeps the design until person designs its file again; one for each file and person.
    void park(const std::string& person, std::unique_ptr<DesignEditor> editor);
    // When person designs the file in another session here, has it park the design, and
    // waits at most wait for its lock to be given back; true when it was.
    bool reclaim(const std::filesystem::path& file, const std::string& person,
                 std::chrono::milliseconds wait);
    // The design person left of the file, or none.
    std::unique_ptr<DesignEditor> take(const std::filesystem::path& file,
                                       const std::string& person);

    // Those of this program, which its sessions share.
    static ParkedDesigns& ofProgram();

  private:
    struct Holder {
        std::string person;
        const void* by;
        AskToPark ask;
    };
    std::mutex mutex_;
    std::condition_variable letGo_;
    std::map<std::filesystem::path, Holder> holders_;
    std::map<std::pair<std::filesystem::path, std::string>, std::unique_ptr<DesignEditor>> kept_;
};

}  // namespace quen
