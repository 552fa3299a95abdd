/*
 * Runs each entry through a fixed chain of tests, and only an entry that passes them all marks its
 * zone, raises the candle's count and sets the in-flight flag. That flag then refuses further
 * entries until PlaceFinished, while cancels refuse them until a set time.
 */
#include "core/strategies/OrderGuard.h"

namespace vc::core {

std::string_view ToString(GuardVerdict verdict) {
  switch (verdict) {
    case GuardVerdict::Allowed:
      return "Allowed";
    case GuardVerdict::Stopped:
      return "Stopped";
    case GuardVerdict::ZoneAlreadyUsed:
      return "ZoneAlreadyUsed";
    case GuardVerdict::Busy:
      return "Busy";
    case GuardVerdict::CancelBlock:
      return "CancelBlock";
    case GuardVerdict::MaxLiveOrders:
      return "MaxLiveOrders";
    case GuardVerdict::MaxPerCandle:
      return "MaxPerCandle";
  }
  return "";
}

GuardVerdict OrderGuard::TryPlace(const AutoStrategySettings& settings, double zone_key,
                                  int32_t candle, int32_t live_count, int64_t now_millis) {
  if (hard_stopped_) return GuardVerdict::Stopped;
  if (used_zones_.contains(zone_key)) return GuardVerdict::ZoneAlreadyUsed;
  if (in_flight_) return GuardVerdict::Busy;
  if (now_millis < blocked_until_) return GuardVerdict::CancelBlock;
  if (live_count >= settings.MaxLiveOrders) return GuardVerdict::MaxLiveOrders;
  // Any different index starts a new count, not only a higher one.
  if (candle != candle_) {
    candle_ = candle;
    placed_this_candle_ = 0;
  }
  if (placed_this_candle_ >= settings.MaxNewOrdersPerCandle) return GuardVerdict::MaxPerCandle;
  in_flight_ = true;
  used_zones_.insert(zone_key);
  placed_this_candle_ += 1;
  return GuardVerdict::Allowed;
}

void OrderGuard::NoteCancel(const AutoStrategySettings& settings, int64_t now_millis) {
  // A cancel at 10000 with a block of 3000 refuses entries up to 12999; at 13000 this test passes.
  blocked_until_ = now_millis + settings.CancelRearmBlockMs;
}

bool OrderGuard::TryCancelAll(const AutoStrategySettings& settings, int32_t candle,
                              int64_t now_millis) {
  if (candle == cancel_all_candle_) return false;
  cancel_all_candle_ = candle;
  NoteCancel(settings, now_millis);
  return true;
}

// The in-flight flag, the cancel pause and the candle's count carry over, so a send under way
// still holds back the new day's first entry.
void OrderGuard::NewDay() {
  hard_stopped_ = false;
  used_zones_.clear();
  cancel_all_candle_ = std::numeric_limits<int32_t>::min();
}

}  // namespace vc::core
