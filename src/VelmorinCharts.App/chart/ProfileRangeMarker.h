#pragma once

#include <cstdint>
#include <optional>

#include "core/indicators/RangeProfile.h"
#include "core/marketdata/CandleList.h"

namespace vc::app {

// The marking of a volume-profile range by two candles (two clicks with the tool, or two double
// clicks on the plot), or by one candle completed to the end of its swing, and the moment of the
// last completion or removal, after which further multiple clicks are ignored for a while. Times
// are the pointer events' millisecond timestamps. UI thread.
class ProfileRangeMarker {
 public:
  // Multiple clicks this soon after a completion or removal are the tail of that gesture.
  static constexpr uint64_t QuietMs = 600;

  // The open time of the first marked candle while the second is awaited.
  const std::optional<double>& PendingStart() const { return pending_; }
  void Forget() { pending_.reset(); }

  // Marks the candle opening at `candle_time`: the first mark is kept and none is returned; the
  // second gives the range between both, live when it reaches the last but one candle or later.
  std::optional<core::ProfileRange> Mark(double candle_time, const core::CandleList& candles,
                                         double bar_seconds);
  // The range of the swing starting at the pending candle, which is forgotten; none without a
  // pending start or without a swing from it.
  std::optional<core::ProfileRange> CompleteFromSwing(const core::CandleList& candles,
                                                      double bar_seconds);

  // A range was completed or removed at that time.
  void NoteMarked(uint64_t timestamp_ms) { last_mark_ = timestamp_ms; }
  // A press at that time comes within QuietMs of the last completion or removal.
  bool JustMarked(uint64_t timestamp_ms) const;

 private:
  std::optional<double> pending_;
  std::optional<uint64_t> last_mark_;
};

}  // namespace vc::app
