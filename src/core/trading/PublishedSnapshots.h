#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/trading/ITradingSession.h"
#include "core/trading/TradingSnapshot.h"
#include "core/util/MpscQueue.h"

namespace vc::core {

// Every snapshot one session publishes, in the order it published them, for a reader on another
// thread that must not miss one: reading only the latest, an order that appeared and went between
// two reads would never be seen working. The session's thread writes, the reader's thread takes.
class PublishedSnapshots {
 public:
  // Follows this session from now on, forgetting the one before. Connect it before any queued
  // receiver of the session's SnapshotChanged, so that a snapshot is here before they hear of it.
  void Follow(ITradingSession& session);

  // Reader's thread: the snapshots published since the last call, oldest first; when there are
  // none, the last one again, or the session's latest before anything was published here.
  std::vector<TradingSnapshot> Take(const ITradingSession& session);

 private:
  std::shared_ptr<MpscQueue<TradingSnapshot>> queue_;
  std::optional<TradingSnapshot> last_;
};

}  // namespace vc::core
