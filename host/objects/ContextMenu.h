#pragma once
// The right-button menu over an object: the object under the pointer offers its items first,
// then each container its own, and choosing one runs what its offerer said it does.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quen {

class ContextMenu {
  public:
    void add(std::string item, std::function<void()> chosen) {
        items_.push_back(std::move(item));
        chosen_.push_back(std::move(chosen));
    }
    bool empty() const { return items_.empty(); }
    const std::vector<std::string>& items() const { return items_; }
    // Runs what the item does; nothing for "" (the menu dismissed) or an item not offered.
    void choose(const std::string& item) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == item) return chosen_[i]();
    }

  private:
    std::vector<std::string> items_;
    std::vector<std::function<void()>> chosen_;
};

}  // namespace quen
