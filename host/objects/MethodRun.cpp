#include "host/objects/MethodRun.h"

#include <utility>
#include <vector>

namespace quen {

namespace {

thread_local std::vector<std::unique_ptr<const MethodFn>> retired;

}  // namespace

void MethodRun::destroyRetired() {
    // Destroyed outside every run: what they hold may end objects, which retire nothing now.
    auto done = std::move(retired);
    retired.clear();
    anyRetired_ = false;
}

void MethodRun::retire(std::unique_ptr<const MethodFn> fn) {
    if (depth_ == 0) return;
    retired.push_back(std::move(fn));
    anyRetired_ = true;
}

}  // namespace quen
