#pragma once
// The desktop's input from the browser: HTTP threads queue, the host thread takes. Tasks
// queued for the desktop run on the host thread too, between inputs.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "host/desktop/Input.h"

namespace quen {

class WebInput : public InputSource {
  public:
    // Queues the input; a move that follows a queued move replaces it, so a busy host never
    // falls behind the pointer. False once shut down.
    bool push(Input in);
    // Queues work for the desktop, run on the host thread before the next input; false once
    // shut down.
    bool post(std::function<void(Desktop&)> task);
    // The same, run no sooner than `due`: the host wakes for it as for an input.
    bool postAt(std::chrono::steady_clock::time_point due, std::function<void(Desktop&)> task);
    // Wakes the host: next() returns nothing from now on.
    void shutdown();
    bool isShutDown() const;
    // next() waits at most this long (-1: as long as it is asked to), so that the host
    // looks about itself now and then even with no input: at design files that changed.
    void setLongestWait(std::int64_t ms) { longestWait_ = ms; }
    // Runs on the host thread each time the host asks for input, that is once it has handled
    // what came before; and when a wait ran out with nothing come.
    void setBetweenInputs(std::function<void(Desktop&)> work) { between_ = std::move(work); }
    void setOnQuiet(std::function<void(Desktop&)> work) { quiet_ = std::move(work); }

    // Told, on the host thread, when the host takes an input to work on (true) and when it
    // comes back for more and finds none waiting (false); only changes are told.
    void onBusy(std::function<void(bool)> listener) { onBusy_ = std::move(listener); }
    // Told, on the host thread, once the host has handled an input and published what it
    // changed: how long that took from the input's arrival.
    void onHandled(std::function<void(std::chrono::steady_clock::duration)> listener) {
        onHandled_ = std::move(listener);
    }

    std::optional<Input> next(Desktop& desktop, std::string_view awaiting,
                              std::int64_t timeoutMs) override;
    bool timedOut() const override { return timedOut_; }

  private:
    struct Later {
        std::chrono::steady_clock::time_point due;
        std::function<void(Desktop&)> task;
    };
    std::optional<Input> take(Desktop& desktop, std::int64_t timeoutMs);
    // Moves the tasks now due from later_ to tasks_; caller holds the lock.
    void takeDue();
    void tellBusy(bool busy);

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    struct Queued {
        Input in;
        std::chrono::steady_clock::time_point arrived;  // of the first of merged moves
    };
    std::deque<Queued> queue_;
    std::deque<std::function<void(Desktop&)>> tasks_;
    std::vector<Later> later_;  // tasks not due yet
    bool closed_ = false;
    bool timedOut_ = false;  // written and read by the host thread only
    std::int64_t longestWait_ = -1;
    std::function<void(bool)> onBusy_;
    bool busy_ = false;  // as last told; host thread only
    std::function<void(std::chrono::steady_clock::duration)> onHandled_;
    // When the input the host took last arrived, until it is handled; host thread only.
    std::optional<std::chrono::steady_clock::time_point> handling_;
    std::function<void(Desktop&)> between_;
    std::function<void(Desktop&)> quiet_;
};

}  // namespace quen
