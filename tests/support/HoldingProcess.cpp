/*
 * Forks a child that takes its hold and sends one line through a pipe, while the parent's
 * constructor blocks until that line is in.
 */
#include "tests/support/HoldingProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace quen::testing {

HoldingProcess::HoldingProcess(const std::function<void(const Tell& tell)>& hold) {
    int pipe[2];
    if (::pipe(pipe) != 0) throw std::runtime_error("no pipe for the holding process");
    child_ = ::fork();
    if (child_ < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        throw std::runtime_error("the holding process cannot be started");
    }
    if (child_ == 0) {
        ::close(pipe[0]);
        hold([&](const std::string& told) {
            const std::string line = told + "\n";
            if (::write(pipe[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                ::_exit(1);
            for (;;) ::pause();
        });
        ::_exit(1);  // it told nothing
    }
    ::close(pipe[1]);
    // Stops at the newline or at end of file. A child that exits early causes end of file only
    // because the parent closed its own write end above.
    for (char ch = 0; ::read(pipe[0], &ch, 1) == 1 && ch != '\n';) said_ += ch;
    ::close(pipe[0]);
}

HoldingProcess::~HoldingProcess() {
    kill();
}

bool HoldingProcess::kill() {
    if (child_ <= 0) return false;
    ::kill(child_, SIGKILL);
    int status = 0;
    const bool reaped = ::waitpid(child_, &status, 0) == child_;
    // Makes a later call, such as the destructor's, return early; ::kill with -1 would signal
    // every process it may.
    child_ = -1;
    return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace quen::testing
