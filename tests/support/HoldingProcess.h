#pragma once
// Another process that takes something (a record's lock, a design's lock) and holds it until
// it is killed, as a program that crashed while holding it: the child runs hold(tell), which
// takes what it holds and calls tell(line) to give the parent one line; tell never returns,
// so that all hold made lives on until the kill. The test stands between the two.
#include <sys/types.h>

#include <functional>
#include <string>

namespace quen::testing {

class HoldingProcess {
  public:
    using Tell = std::function<void(const std::string& line)>;
    // Returns once the child has told its line; said() is empty when it ended first.
    explicit HoldingProcess(const std::function<void(const Tell& tell)>& hold);
    ~HoldingProcess();  // kills the child if it still lives
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    const std::string& said() const { return said_; }
    // Ends the child with SIGKILL and waits for it: its connections and files close
    // unasked; true when it ended by the signal.
    bool kill();

  private:
    pid_t child_ = -1;
    std::string said_;
};

}  // namespace quen::testing
