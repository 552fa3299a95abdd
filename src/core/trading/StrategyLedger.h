#pragma once

#include <cstdint>
#include <optional>

#include "core/trading/PositionBook.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// The position and the day's realized result of one automatic strategy, from its own fills. The
// day is the local calendar day; the position survives a change of day, the day's result not.
class StrategyLedger {
 public:
  int32_t PositionQuantity() const { return book_.Position; }
  double AveragePrice() const { return book_.AveragePrice; }
  double RealizedPointsToday() const { return book_.RealizedPoints; }

  // Starts a new day (the day's result back to 0) when unix_seconds falls on another local day
  // than the current one, or when no day is set yet.
  void RollDayIfNeeded(double unix_seconds);
  // Starts a new trading day now, whatever the local day: the day's result back to 0, the
  // position and its average kept.
  void StartNewDay() { book_.RealizedPoints = 0; }
  void RecordFill(Side side, int32_t quantity, double price, double unix_seconds);
  // Forgets the position and its average; the day's result stays.
  void ResetPosition();
  double RealizedDollarsToday(double point_value) const;
  // True when a limit is set (above 0) and the day's loss has reached it.
  bool DailyLimitBreached(double daily_loss_limit, double point_value) const;

 private:
  PositionBook book_;
  std::optional<int64_t> day_;  // local Julian day number
};

}  // namespace vc::core
