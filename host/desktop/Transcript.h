#pragma once
// What was shown, line by line: forms opened and closed, dialogs and answers, menus,
// status texts and failures that reached the host's error reporting.
#include <functional>
#include <string>
#include <vector>

namespace quen {

class Transcript {
  public:
    void add(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    // Also hands each line to sink as it is added (quen run prints them).
    void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

  private:
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> sink_;
};

}  // namespace quen
