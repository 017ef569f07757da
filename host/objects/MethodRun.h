#pragma once
// A method's run on this thread. While any runs, a method displaced by a rebinding or by the
// end of its object is kept, not destroyed, until the outermost run returns: a method may
// rebind itself or close its own form while it runs. The run holds no reference of its own
// to the method it runs, so a call costs no count.
#include <memory>

#include "host/objects/MethodFn.h"

namespace quen {

class MethodRun {
  public:
    MethodRun() { ++depth_; }
    ~MethodRun() {
        if (--depth_ == 0 && anyRetired_) destroyRetired();
    }
    MethodRun(const MethodRun&) = delete;
    MethodRun& operator=(const MethodRun&) = delete;

    // How many runs this thread is inside: a desktop's methods all run on its thread.
    static int depth() { return depth_; }
    // Destroys fn now when nothing runs, else when the outermost run returns.
    static void retire(std::unique_ptr<const MethodFn> fn);

  private:
    static void destroyRetired();
    // Constant-initialised, so that reaching them costs no check that they were set up.
    static inline constinit thread_local int depth_ = 0;
    // Whether any method waits for the outermost run's end: every run's end reads it.
    static inline constinit thread_local bool anyRetired_ = false;
};

}  // namespace quen
