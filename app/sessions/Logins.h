#pragma once
// Who may log in to quen serve --users, and how often: the users file, read again once it
// changes, and the password checks, run one at a time on a thread of their own since each is
// slow and memory-hungry by design. After a failed login its client address, and the name it
// gave, must wait before either tries again, twice as long after each failure in a row: a
// client that takes many addresses still tries one name no faster. One address's or name's
// wait holds up no other, and each may have one check under way at a time.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "app/sessions/Users.h"

namespace quen {

struct LoginLimits {
    std::chrono::milliseconds firstWait = std::chrono::seconds(1);
    std::chrono::milliseconds longestWait = std::chrono::minutes(1);
    // An address's or a name's failures are forgotten once it has tried nothing for this long
    // after its wait.
    std::chrono::milliseconds forgetAfter = std::chrono::minutes(15);
};

class Logins {
  public:
    enum class Verdict { Admitted, Refused, Wait };
    struct Outcome {
        Verdict verdict;
        std::string person;              // the name, when admitted
        std::chrono::milliseconds wait;  // before the address may try again
        bool forName = false;            // a wait the name's failures set, not the address's
        bool designer = false;           // the person admitted may design forms
    };
    using Done = std::function<void(Outcome)>;

    // Reads the users file now; throws UsersError when it cannot be read.
    explicit Logins(std::filesystem::path file, LoginLimits limits = {});
    ~Logins();
    Logins(const Logins&) = delete;
    Logins& operator=(const Logins&) = delete;

    // Checks the name and password and calls done with the outcome on the checking thread,
    // or at once on this thread when the address must wait first. The password is wiped.
    void attempt(const std::string& address, std::string name, std::string password, Done done);
    // Stops the checking thread; attempts not yet checked are dropped, later ones too.
    void stop();
    // Whether the users file, as it stands now, still holds the name: a person taken out of
    // it keeps no session. Any thread may ask.
    bool stillKnown(const std::string& name);
    // Whether the users file, as it stands now, marks the person as a designer: one whose mark
    // was taken away designs no more. Any thread may ask.
    bool designs(const std::string& name);

  private:
    struct Attempt {
        std::string address;
        std::string name;
        std::string password;
        Done done;
    };
    // The failures in a row of one address or one name.
    struct Throttle {
        int failures = 0;
        std::chrono::steady_clock::time_point notBefore;
        bool checking = false;
    };
    using Throttles = std::map<std::string, Throttle>;

    void run();
    Outcome check(Attempt& attempt);
    // Reads the users file again when it changed since it was last read.
    void refresh();
    // What stillKnown and designs read: the users file as it stands now; under knownMutex_.
    const Users& knownNow();
    // Counts a check's outcome against one address's or name's throttle; returns its wait.
    std::chrono::milliseconds settle(Throttles& throttles, const std::string& key, bool right,
                                     std::chrono::steady_clock::time_point now);

    std::filesystem::path file_;
    LoginLimits limits_;
    Users users_;  // the checking thread's, once it runs
    std::filesystem::file_time_type readAt_;
    std::string decoy_;  // checked for unknown names, which so take as long as known ones

    // What stillKnown reads, apart from the checking thread's own copy.
    std::mutex knownMutex_;
    Users known_;
    std::filesystem::file_time_type knownAt_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Attempt> queue_;
    Throttles addresses_;
    Throttles names_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quen
