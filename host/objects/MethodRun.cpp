#include "host/objects/MethodRun.h"

#include <utility>
#include <vector>

namespace quen {

namespace {

thread_local std::vector<std::unique_ptr<const MethodFn>> retired;

}  // namespace

thread_local int MethodRun::depth_ = 0;

MethodRun::~MethodRun() {
    if (--depth_ > 0 || retired.empty()) return;
    // Destroyed outside every run: what they hold may end objects, which retire nothing now.
    auto done = std::move(retired);
    retired.clear();
}

void MethodRun::retire(std::unique_ptr<const MethodFn> fn) {
    if (depth_ > 0) retired.push_back(std::move(fn));
}

}  // namespace quen
