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
    ~MethodRun();
    MethodRun(const MethodRun&) = delete;
    MethodRun& operator=(const MethodRun&) = delete;

    // Destroys fn now when nothing runs, else when the outermost run returns.
    static void retire(std::unique_ptr<const MethodFn> fn);

  private:
    static thread_local int depth_;
};

}  // namespace quen
