#pragma once
// Input handed to the desktop from a queue: answers to the dialogs a call will show, keys and
// typing. Runs dry when the queue is empty, so a dialog nobody expected fails the call.
#include <deque>
#include <initializer_list>
#include <string>

#include "host/desktop/Input.h"

namespace quen::testing {

class QueuedInput : public InputSource {
  public:
    void answer(std::string caption) {
        inputs_.push_back({InputKind::Answer, {}, std::move(caption), 0});
    }
    void answers(std::initializer_list<const char*> captions) {
        for (const char* c : captions) answer(c);
    }
    void key(std::string name) { inputs_.push_back({InputKind::Key, {}, std::move(name), 0}); }
    void type(std::string text) { inputs_.push_back({InputKind::Type, {}, std::move(text), 0}); }
    bool empty() const { return inputs_.empty(); }
    std::size_t left() const { return inputs_.size(); }

    std::optional<Input> next(Desktop&, std::string_view, std::int64_t) override {
        if (inputs_.empty()) return std::nullopt;
        Input in = inputs_.front();
        inputs_.pop_front();
        return in;
    }

  private:
    std::deque<Input> inputs_;
};

}  // namespace quen::testing
