#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <string_view>

#include "core/strategies/AutoStrategySettings.h"

namespace vc::core {

// The answer of OrderGuard::TryPlace.
enum class GuardVerdict : int32_t {
  Allowed = 0,          // send it; the guard has recorded it
  Stopped = 1,          // the daily loss limit was reached
  ZoneAlreadyUsed = 2,  // this zone was already traded today
  Busy = 3,             // another allowed placement has not finished
  CancelBlock = 4,      // a cancel happened too recently
  MaxLiveOrders = 5,    // the live entries are at the cap
  MaxPerCandle = 6,     // enough entries were allowed on this candle
};

std::string_view ToString(GuardVerdict verdict);

// Decides whether one entry of an automatic strategy may go out now, and remembers what it
// allowed: each zone once a day, one placement in flight, a pause after any cancel, a cap per
// candle, and a hard stop. Instants are milliseconds since the Unix epoch. Not thread-safe: its
// owner drives it from one thread.
class OrderGuard {
 public:
  // The first test that applies decides; on Allowed the caller must call PlaceFinished once the
  // send has completed, whether it succeeded or not. The zone counts as used from then on.
  GuardVerdict TryPlace(const AutoStrategySettings& settings, double zone_key, int32_t candle,
                        int32_t live_count, int64_t now_millis);
  void PlaceFinished() { in_flight_ = false; }
  // An entry was cancelled now: no placement for CancelRearmBlockMs.
  void NoteCancel(const AutoStrategySettings& settings, int64_t now_millis);
  // True, recording a cancel, at most once per candle.
  bool TryCancelAll(const AutoStrategySettings& settings, int32_t candle, int64_t now_millis);
  void EngageHardStop() { hard_stopped_ = true; }
  // Forgets the day's zones, its hard stop and its cancel-all candle.
  void NewDay();

  bool HardStopped() const { return hard_stopped_; }
  void SetHardStopped(bool stopped) { hard_stopped_ = stopped; }

 private:
  std::set<double> used_zones_;
  int32_t candle_ = -1;
  int32_t placed_this_candle_ = 0;
  bool in_flight_ = false;
  int64_t blocked_until_ = std::numeric_limits<int64_t>::min();
  int32_t cancel_all_candle_ = std::numeric_limits<int32_t>::min();
  bool hard_stopped_ = false;
};

}  // namespace vc::core
