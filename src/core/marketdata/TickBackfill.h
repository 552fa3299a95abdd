#pragma once

#include <QFuture>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "core/marketdata/Tick.h"
#include "core/util/Rounding.h"

namespace vc::core {

// The trades from a second on, oldest first, as many as one answer of the source holds. Blocks
// the calling thread; throws when the source fails and OperationCanceledError once the token
// is stopped while it waits.
using TickBatchSource = std::function<std::vector<Tick>(double from, std::stop_token stop)>;

// A stretch of time to back-fill: [Start, End), seconds since the Unix epoch.
struct BackfillWindow {
  double Start = 0;
  double End = 0;

  bool operator==(const BackfillWindow& other) const {
    return SameDouble(Start, other.Start) && SameDouble(End, other.End);
  }
};

std::string ToString(const BackfillWindow& window);

// What fetching one window gave.
struct BackfillResult {
  std::shared_ptr<const std::vector<Tick>> Ticks;  // oldest first; compared by identity
  bool Complete = false;                           // fetched up to the window's end
  int Requests = 0;                                // source calls made

  bool operator==(const BackfillResult&) const = default;
};

std::string ToString(const BackfillResult& result);

// Pages through a tick batch source over one window.
class TickBackfill {
 public:
  static constexpr int TicksPerRequest = 1000;  // an answer this long is a full page
  static constexpr int MaxRequests = 1500;
  static constexpr double StalledCursorAdvanceSeconds = 1.0;
  static constexpr double EmptyBatchJumpSeconds = 1800.0;
  static constexpr int MaxConsecutiveEmptyBatches = 3;

  using Progress = std::function<void(double fraction)>;
  using BatchSink = std::function<void(const std::vector<Tick>& kept)>;

  // The trades of [from, to) on the calling thread. Each page is asked from the last whole
  // second seen, skipping the trades of that second already taken; three empty answers in a
  // row end the window as complete. A stop request or the request limit ends it incomplete
  // before the next request; a failure of the source propagates. The batch sink, when given,
  // receives the kept trades of each page at once.
  static BackfillResult FetchTradeTicks(const TickBatchSource& source, double from, double to,
                                        const Progress& progress, std::stop_token stop,
                                        int max_requests, const BatchSink& batch_sink = {});
  // The same on a pool thread; the future may be waited on from a thread without an event loop.
  static QFuture<BackfillResult> FetchTradeTicksAsync(TickBatchSource source, double from,
                                                      double to, Progress progress,
                                                      std::stop_token stop, int max_requests,
                                                      BatchSink batch_sink = {});
};

}  // namespace vc::core
