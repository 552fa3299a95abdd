#include "core/trading/PublishedSnapshots.h"

#include <utility>

namespace vc::core {

void PublishedSnapshots::Follow(ITradingSession& session) {
  // The connection owns the queue: a session that is no longer followed writes into its own
  // queue, which nobody reads, until it goes.
  auto queue = std::make_shared<MpscQueue<TradingSnapshot>>();
  QObject::connect(
      &session, &ITradingSession::SnapshotChanged, &session,
      [queue](const TradingSnapshot& snapshot) { queue->TryWrite(snapshot); },
      Qt::DirectConnection);
  queue_ = std::move(queue);
  last_.reset();
}

std::vector<TradingSnapshot> PublishedSnapshots::Take(const ITradingSession& session) {
  std::vector<TradingSnapshot> taken;
  TradingSnapshot next;
  while (queue_ && queue_->TryRead(next)) taken.push_back(std::move(next));
  if (!taken.empty()) {
    last_ = taken.back();
  } else {
    // Read after the queue came up empty: whatever the session publishes from here on comes
    // through the queue later, so the reader never steps back to an older snapshot.
    if (!last_) last_ = session.Latest();
    if (last_) taken.push_back(*last_);
  }
  return taken;
}

}  // namespace vc::core
