/*
 * Checks how a closed trade turns its entry and exit prices into ticks, dollars and display text,
 * and which account name it shows. Each trade comes from Es, which fixes the entry at 5000 and $50
 * a point, so one tick of 0.25 is worth $12.50.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/journal/ClosedTrade.h"
#include "core/marketdata/Money.h"

namespace vc::core {
namespace {

// One ES contract bought (or sold) at 5000.
ClosedTrade Es(bool is_buy, double exit_price, double tick_size = 0.25) {
  return {.Symbol = "ES",
          .TradedSymbol = "ES",
          .IsBuy = is_buy,
          .Quantity = 1,
          .EntryTime = 1000,
          .EntryPrice = 5000,
          .ExitTime = 1060,
          .ExitPrice = exit_price,
          .TickSize = tick_size,
          .PointValue = 50};
}

TEST(ClosedTradeTest, ResultTextNamesTicksAndSignedDollars) {
  struct Case {
    ClosedTrade trade;
    int32_t ticks;
    double dollars;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A short gains as the price falls: 5000 - 4998 is 2 points, 8 ticks or $100. The singular
  // appears for one tick either way, and zero carries a plus sign.
  const Case cases[] = {
      {Es(true, 5000.25), 1, 12.5, "+1 tick · +$12.50"},
      {Es(false, 5000.25), -1, -12.5, "-1 tick · -$12.50"},
      {Es(true, 5000), 0, 0, "+0 ticks · +$0.00"},
      {Es(false, 4998), 8, 100, "+8 ticks · +$100.00"},
      // Without a positive tick size there are no ticks, but still a money result.
      {Es(true, 5002, 0), 0, 100, "+0 ticks · +$100.00"},
      {Es(true, 5002, nan), 0, 100, "+0 ticks · +$100.00"},
      // Half a tick rounds to the even neighbour.
      {Es(true, 5000.125), 0, 6.25, "+0 ticks · +$6.25"},
      {Es(true, 5000.375), 2, 18.75, "+2 ticks · +$18.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.trade));
    EXPECT_EQ(c.trade.Ticks(), c.ticks);
    EXPECT_DOUBLE_EQ(c.trade.Dollars(), c.dollars);
    EXPECT_EQ(c.trade.ResultText(), c.text);
  }
}

TEST(ClosedTradeTest, TicksSaturateAndHiddenAmountsMaskTheMoney) {
  // About 1e12 points over a tick of 1e-6 makes some 1e18 ticks, far past int32_t, so the count
  // must stop at the limits.
  ClosedTrade huge = Es(true, 1e12, 1e-6);
  EXPECT_EQ(huge.Ticks(), std::numeric_limits<int32_t>::max());
  huge.IsBuy = false;
  EXPECT_EQ(huge.Ticks(), std::numeric_limits<int32_t>::min());

  Money::SetHidden(true);
  const std::string hidden = Es(true, 5000.25).ResultText();
  // The switch outlives the trade, so it is turned back before the check; otherwise later tests
  // would see masked amounts.
  Money::SetHidden(false);
  EXPECT_EQ(hidden, "+1 tick · " + std::string(Money::HiddenText));
}

TEST(ClosedTradeTest, AccountNameFallsBackOnTheKindOfSession) {
  ClosedTrade trade = Es(true, 5001);
  EXPECT_EQ(trade.AccountName(), "Simulado");
  trade.IsReal = true;
  EXPECT_EQ(trade.AccountName(), "Real");
  // A given name wins over the real or simulated wording.
  trade.Account = "Rithmic 1";
  EXPECT_EQ(trade.AccountName(), "Rithmic 1");
  EXPECT_EQ(ToString(trade),
            "ClosedTrade { Symbol = ES, TradedSymbol = ES, IsBuy = True, Quantity = 1, "
            "EntryTime = 1000, EntryPrice = 5000, ExitTime = 1060, ExitPrice = 5001, "
            "TickSize = 0.25, PointValue = 50, IsReal = True, Account = Rithmic 1, "
            "AccountName = Rithmic 1, Points = 1, Ticks = 4, Dollars = 50, "
            "ResultText = +4 ticks · +$50.00 }");
}

}  // namespace
}  // namespace vc::core
