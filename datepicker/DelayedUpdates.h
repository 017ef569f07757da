#pragma once
// Delays screen updates for one scope and then puts them back as they were, also when a
// failure leaves the scope: a change of month reaches the screen in one redraw, and a
// method that fails never leaves the screen frozen.
#include "host/desktop/Desktop.h"

namespace quen::almuth {

class DelayedUpdates {
  public:
    explicit DelayedUpdates(Desktop& desktop)
        : desktop_(desktop), wasDelayed_(desktop.screenUpdatesDelayed()) {
        desktop_.delayScreenUpdates(true);
    }
    ~DelayedUpdates() { desktop_.delayScreenUpdates(wasDelayed_); }
    DelayedUpdates(const DelayedUpdates&) = delete;
    DelayedUpdates& operator=(const DelayedUpdates&) = delete;

  private:
    Desktop& desktop_;
    bool wasDelayed_;
};

}  // namespace quen::almuth
