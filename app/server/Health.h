#pragma once
// Whether quen serve takes people, for a load balancer's health check: it does while it
// serves, and not while it drains for a stop or while a store it uses cannot be reached.
// The stores are looked at on a thread of its own, since a database server that does not
// answer may take seconds to say so; a check reads the latest look and never waits.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/tables/AliasTarget.h"

namespace quen {

class Health {
  public:
    using Targets = std::function<std::vector<AliasTarget>()>;
    // targets: the stores the desktops use, asked again at each look. changed: told, on the
    // looking thread, when a look finds a store out of reach, or all back (""), after the last.
    explicit Health(Targets targets, std::chrono::milliseconds every = std::chrono::seconds(2),
                    std::function<void(const std::string&)> changed = {});
    ~Health();
    Health(const Health&) = delete;
    Health& operator=(const Health&) = delete;

    // Looks at the stores now, on the caller's thread, then again every while on a thread of
    // its own until the end.
    void start();
    // The stores once, on the caller's thread.
    void look();
    void drain() { draining_ = true; }
    bool draining() const { return draining_; }
    // "" while serving; else what keeps the server from it, in words that give nothing away.
    std::string problem() const;
    // Why the last look found a store out of reach, for the operator's log; "" when none was.
    std::string storeProblem() const;

  private:
    Targets targets_;
    std::function<void(const std::string&)> changed_;
    std::chrono::milliseconds every_;
    std::atomic<bool> draining_ = false;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    std::string storeProblem_;
    std::thread thread_;
};

}  // namespace quen
