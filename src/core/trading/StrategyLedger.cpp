#include "core/trading/StrategyLedger.h"

#include <QDateTime>
#include <cmath>

#include "core/util/Rounding.h"

namespace vc::core {

void StrategyLedger::RollDayIfNeeded(double unix_seconds) {
  const int64_t msecs = SaturatingToInt64(std::floor(unix_seconds * 1000.0));
  const int64_t day = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).date().toJulianDay();
  if (day_ == day) return;
  day_ = day;
  book_.RealizedPoints = 0;
}

void StrategyLedger::RecordFill(Side side, int32_t quantity, double price, double unix_seconds) {
  RollDayIfNeeded(unix_seconds);
  book_.Apply(side, quantity, price);
}

void StrategyLedger::ResetPosition() {
  book_.Position = 0;
  book_.AveragePrice = 0;
}

double StrategyLedger::RealizedDollarsToday(double point_value) const {
  return book_.RealizedPoints * point_value;
}

bool StrategyLedger::DailyLimitBreached(double daily_loss_limit, double point_value) const {
  // Decimal prices carry binary noise (100.0 - 100.3 is not exactly -0.3): a loss of exactly the
  // limit must count, so the dollars are compared rounded far below a cent.
  return daily_loss_limit > 0 &&
         RoundAwayFromZero(RealizedDollarsToday(point_value), 6) <= -daily_loss_limit;
}

}  // namespace vc::core
