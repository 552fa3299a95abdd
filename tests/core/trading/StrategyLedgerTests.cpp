#include <gtest/gtest.h>

#include <QDateTime>

#include "core/trading/StrategyLedger.h"

namespace vc::core {
namespace {

// Unix seconds of a local wall-clock time: the ledger's days are the system zone's days.
double Local(int year, int month, int day, int hour, int minute) {
  return static_cast<double>(
      QDateTime(QDate(year, month, day), QTime(hour, minute)).toSecsSinceEpoch());
}

TEST(StrategyLedgerTest, NewLocalDayClearsTheResultButKeepsThePosition) {
  StrategyLedger ledger;
  ledger.RecordFill(Side::Buy, 2, 100, Local(2024, 3, 4, 23, 0));
  ledger.RecordFill(Side::Sell, 1, 98, Local(2024, 3, 4, 23, 59));
  EXPECT_DOUBLE_EQ(ledger.RealizedPointsToday(), -2);
  // Half past midnight is the next local day.
  ledger.RecordFill(Side::Buy, 1, 99, Local(2024, 3, 5, 0, 30));
  EXPECT_DOUBLE_EQ(ledger.RealizedPointsToday(), 0);
  EXPECT_EQ(ledger.PositionQuantity(), 2);
  EXPECT_DOUBLE_EQ(ledger.AveragePrice(), 99.5);

  ledger.RecordFill(Side::Sell, 2, 101, Local(2024, 3, 5, 10, 0));
  EXPECT_DOUBLE_EQ(ledger.RealizedPointsToday(), 3);
  EXPECT_DOUBLE_EQ(ledger.RealizedDollarsToday(5), 15);
}

TEST(StrategyLedgerTest, ResetKeepsTheDayResult) {
  StrategyLedger ledger;
  ledger.RecordFill(Side::Sell, 1, 100, Local(2024, 3, 4, 10, 0));
  ledger.RecordFill(Side::Buy, 2, 99, Local(2024, 3, 4, 10, 5));
  ledger.ResetPosition();
  EXPECT_EQ(ledger.PositionQuantity(), 0);
  EXPECT_DOUBLE_EQ(ledger.AveragePrice(), 0);
  EXPECT_DOUBLE_EQ(ledger.RealizedPointsToday(), 1);
  // Rolling within the same day changes nothing.
  ledger.RollDayIfNeeded(Local(2024, 3, 4, 22, 0));
  EXPECT_DOUBLE_EQ(ledger.RealizedPointsToday(), 1);
}

TEST(StrategyLedgerTest, DailyLossLimit) {
  StrategyLedger ledger;
  ledger.RecordFill(Side::Buy, 2, 100, Local(2024, 3, 4, 10, 0));
  ledger.RecordFill(Side::Sell, 2, 95, Local(2024, 3, 4, 10, 5));  // -10 points, -50 dollars
  EXPECT_TRUE(ledger.DailyLimitBreached(50, 5));                   // exactly at the limit
  EXPECT_FALSE(ledger.DailyLimitBreached(51, 5));                  // not yet
  EXPECT_TRUE(ledger.DailyLimitBreached(20, 5));
  EXPECT_FALSE(ledger.DailyLimitBreached(0, 5));  // 0 means no limit

  // 100.0 - 100.3 is a hair above -0.3 in binary: still exactly the limit of 3 dollars.
  StrategyLedger tenth_ticks;
  tenth_ticks.RecordFill(Side::Buy, 1, 100.3, Local(2024, 3, 4, 10, 0));
  tenth_ticks.RecordFill(Side::Sell, 1, 100.0, Local(2024, 3, 4, 10, 5));
  EXPECT_TRUE(tenth_ticks.DailyLimitBreached(3, 10));
}

}  // namespace
}  // namespace vc::core
