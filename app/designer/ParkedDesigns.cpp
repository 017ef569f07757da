#include "app/designer/ParkedDesigns.h"

namespace quen {

void ParkedDesigns::holds(const std::filesystem::path& file, const std::string& person,
                          const void* by, AskToPark ask) {
    std::lock_guard lock(mutex_);
    holders_[file] = {person, by, std::move(ask)};
}

void ParkedDesigns::letGo(const std::filesystem::path& file, const void* by) {
    {
        std::lock_guard lock(mutex_);
        auto it = holders_.find(file);
        if (it == holders_.end() || it->second.by != by) return;
        holders_.erase(it);
    }
    letGo_.notify_all();
}

void ParkedDesigns::park(const std::string& person, std::unique_ptr<DesignEditor> editor) {
    std::lock_guard lock(mutex_);
    auto key = std::make_pair(editor->file(), person);
    kept_[std::move(key)] = std::move(editor);
}

bool ParkedDesigns::reclaim(const std::filesystem::path& file, const std::string& person,
                            std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    auto it = holders_.find(file);
    if (it == holders_.end() || it->second.person != person) return false;
    const void* by = it->second.by;
    // Asked under the lock, so that the holder's session cannot end meanwhile: its designer
    // lets go here first. The ask only posts a task, which takes the lock later.
    if (!it->second.ask || !it->second.ask()) return false;
    return letGo_.wait_for(lock, wait, [&] {
        auto now = holders_.find(file);
        return now == holders_.end() || now->second.by != by;
    });
}

std::unique_ptr<DesignEditor> ParkedDesigns::take(const std::filesystem::path& file,
                                                  const std::string& person) {
    std::lock_guard lock(mutex_);
    auto it = kept_.find({file, person});
    if (it == kept_.end()) return nullptr;
    auto editor = std::move(it->second);
    kept_.erase(it);
    return editor;
}

ParkedDesigns& ParkedDesigns::ofProgram() {
    // Never destroyed, so that a designer that ends at exit finds it still there.
    static ParkedDesigns* parked = new ParkedDesigns;
    return *parked;
}

}  // namespace quen
