#pragma once
// Publishes snapshots to a feed as a desktop does: the first whole, then each one's change
// from the one before, or the whole again where no change can tell it (forms that share an id).
#include <optional>

#include "app/sessions/SnapshotFeed.h"
#include "host/desktop/SnapshotChange.h"

namespace quen::testing {

class FeedPublisher {
  public:
    explicit FeedPublisher(SnapshotFeed& feed) : feed_(feed) {}
    void operator()(const Snapshot& now) {
        std::optional<SnapshotChange> change;
        if (last_) change = snapshotChange(*last_, now);
        feed_.publish(now, change ? &*change : nullptr);
        last_ = now;
    }

  private:
    SnapshotFeed& feed_;
    std::optional<Snapshot> last_;
};

}  // namespace quen::testing
