#include "host/objects/MethodRun.h"

#include <utility>
#include <vector>

namespace quen {

namespace {

thread_local std::vector<std::unique_ptr<const MethodFn>> retired;
// Whether retired holds any: a plain flag, which every run's end reads without the cost of
// reaching a thread's object that has a destructor.
thread_local bool anyRetired = false;

}  // namespace

thread_local int MethodRun::depth_ = 0;

MethodRun::~MethodRun() {
    if (--depth_ > 0 || !anyRetired) return;
    // Destroyed outside every run: what they hold may end objects, which retire nothing now.
    auto done = std::move(retired);
    retired.clear();
    anyRetired = false;
}

void MethodRun::retire(std::unique_ptr<const MethodFn> fn) {
    if (depth_ == 0) return;
    retired.push_back(std::move(fn));
    anyRetired = true;
}

}  // namespace quen
