#include "app/designer/DesignLocks.h"

namespace quen {

DesignLocks::Held::~Held() {
    locks_.giveBack(file_);
}

std::unique_ptr<DesignLocks::Held> DesignLocks::take(const std::filesystem::path& file,
                                                     const std::string& holder) {
    std::lock_guard lock(mutex_);
    if (held_.count(file)) return nullptr;
    held_[file] = holder;
    return std::unique_ptr<Held>(new Held(*this, file));
}

std::string DesignLocks::holder(const std::filesystem::path& file) const {
    std::lock_guard lock(mutex_);
    auto it = held_.find(file);
    return it == held_.end() ? "" : it->second;
}

void DesignLocks::giveBack(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    held_.erase(file);
}

DesignLocks& DesignLocks::ofProgram() {
    // Never destroyed, so that a lock a static holds gives itself back cleanly at exit.
    static DesignLocks* locks = new DesignLocks;
    return *locks;
}

}  // namespace quen
