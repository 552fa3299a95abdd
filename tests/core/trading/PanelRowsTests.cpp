/*
 * Turns accounts, positions and orders into the rows and texts a panel shows, and fills into a
 * notification line. Missing input travels through as an empty optional and comes out as a dash or
 * a blank field, not as a zero. Whether money is hidden is a static setting, so the fixture
 * switches it back after each of its tests.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/Money.h"
#include "core/trading/NtfyCategories.h"
#include "core/trading/Order.h"
#include "core/trading/PanelRowRecords.h"
#include "core/trading/PanelRows.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

constexpr std::optional<double> kNone = std::nullopt;

// TearDown also runs when an assertion has failed, so a test that hides money cannot blank the
// figures expected by the next.
class PanelRowsTest : public testing::Test {
 protected:
  void TearDown() override { Money::SetHidden(false); }
};

// Without an account the dash stands alone, whatever the mode. An unknown mode adds no suffix
// instead of guessing one.
TEST_F(PanelRowsTest, AccountText) {
  EXPECT_EQ(PanelRows::AccountText("", true), "\u2014");
  EXPECT_EQ(PanelRows::AccountText("DU123", std::nullopt), "DU123");
  EXPECT_EQ(PanelRows::AccountText("DU123", true), "DU123 (paper)");
  EXPECT_EQ(PanelRows::AccountText("U987", false), "U987 (REAL)");
}

TEST_F(PanelRowsTest, DollarsAndDisplayedPnl) {
  struct Case {
    std::optional<double> amount;
    std::string currency;
    std::optional<double> rate;
    std::optional<double> dollars;
    DisplayPnl shown;
  };
  const Case cases[] = {
      {100, "EUR", 0.9, 100 / 0.9, {"USD", 100 / 0.9}},
      {100, "EUR", kNone, kNone, {"EUR", 100}},
      {-5, "usd", kNone, -5, {"USD", -5}},
      {7, "uSd", 0, 7, {"USD", 7}},
      {100, "EUR", 0, kNone, {"EUR", 100}},
      {100, "EUR", -1.1, kNone, {"EUR", 100}},
      {100, "", 0.9, kNone, {"", 100}},
      {kNone, "EUR", 0.9, kNone, {"USD", kNone}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currency);
    EXPECT_EQ(PanelRows::ToDollars(c.amount, c.currency, c.rate), c.dollars);
    EXPECT_EQ(PanelRows::PnlForDisplay(c.amount, c.currency, c.rate), c.shown)
        << ToString(PanelRows::PnlForDisplay(c.amount, c.currency, c.rate));
  }
  // A figure worked out apart from the code, since the table repeats the division itself.
  EXPECT_NEAR(*PanelRows::ToDollars(100, "EUR", 0.9), 111.111, 0.001);
}

TEST_F(PanelRowsTest, SideAndKindTexts) {
  EXPECT_EQ(PanelRows::PositionSide(3), "Largo");
  // Only a quantity above 0 reads as long; 0 falls in with the shorts.
  EXPECT_EQ(PanelRows::PositionSide(0), "Corto");
  EXPECT_EQ(PanelRows::PositionSide(-1), "Corto");
  EXPECT_EQ(PanelRows::OrderSide(Side::Buy), "Compra");
  EXPECT_EQ(PanelRows::OrderSide(Side::Sell), "Venta");
  EXPECT_EQ(PanelRows::OrderKindText(OrderKind::Limit), "Limite");
  EXPECT_EQ(PanelRows::OrderKindText(OrderKind::Market), "Mercado");
  EXPECT_EQ(PanelRows::OrderKindText(OrderKind::Stop), "Stop");
}

// Valued at the side that would close the position. The short of 3 from 100 buys back at the ask
// of 99: 1 point times 3 times 5 is 15. The long of 2 sells at the bid of 101: 1 times 2 times 50
// is 100. Both quote sides are required, even the one not used, and a flat position has no result.
TEST_F(PanelRowsTest, OpenPnl) {
  struct Case {
    int32_t quantity;
    std::optional<double> average, point_value, bid, ask;
    std::optional<double> pnl;
  };
  const Case cases[] = {
      {-3, 100, 5, 98, 99, 15},        {2, 100, 50, 101, 101.25, 100},
      {0, 100, 5, 98, 99, kNone},      {-3, kNone, 5, 98, 99, kNone},
      {-3, 100, kNone, 98, 99, kNone}, {-3, 100, 5, kNone, 99, kNone},
      {2, 100, 5, 101, kNone, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity);
    EXPECT_EQ(PanelRows::OpenPnl(c.quantity, c.average, c.point_value, c.bid, c.ask), c.pnl);
  }
}

TEST_F(PanelRowsTest, PositionAndOrderRows) {
  EXPECT_EQ(PanelRows::FromSession("MES", {-3, 100}, 5, 98, 99),
            (PositionRow{"MES", -3, 100, 15, true}));
  // The gateway's cost includes the point value: 250000 / 50 gives an average of 5000. At a bid of
  // 5001 the profit is 1 times 2 times 50, or 100.
  EXPECT_EQ(PanelRows::FromGatewayPosition("MESZ5", 2, 250000, 50, 5001, 5001.25, false),
            (PositionRow{"MESZ5", 2, 5000, 100, false}));
  // A point value of 0 is treated like a missing one, as it cannot divide the cost. The row
  // remains, with average and profit left blank.
  EXPECT_EQ(PanelRows::FromGatewayPosition("MESZ5", 2, 250000, 0, 5001, 5001.25, true),
            (PositionRow{"MESZ5", 2, kNone, kNone, true}));
  EXPECT_EQ(PanelRows::FromGatewayPosition("MESZ5", 2, 250000, kNone, 5001, 5001.25, true),
            (PositionRow{"MESZ5", 2, kNone, kNone, true}));

  const std::vector<Order> orders = {Order(4, Side::Sell, OrderKind::Stop, 4990, 2, true),
                                     Order(9, Side::Buy, OrderKind::Limit, 4980.5, 1, false, true)};
  EXPECT_EQ(
      PanelRows::FromOrders("MES", orders),
      (std::vector<OrderRow>{{"MES", Side::Sell, OrderKind::Stop, 2, 4990, true, 4, false},
                             {"MES", Side::Buy, OrderKind::Limit, 1, 4980.5, false, 9, true}}));
}

// Dollars and euros have symbols, before and after the amount; another currency shows its code.
// The signed form puts a plus on 0 too.
TEST_F(PanelRowsTest, MoneyTexts) {
  struct Case {
    std::optional<double> amount;
    std::optional<std::string> currency;
    std::string plain;
    std::string signed_text;
  };
  const Case cases[] = {
      {1234.5, "USD", "$1,234.50", "+$1,234.50"},
      {-20, "EUR", "-20.00 \u20ac", "-20.00 \u20ac"},
      {0, "GBP", "0.00 GBP", "+0.00 GBP"},
      {kNone, "USD", "\u2014", "\u2014"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(PanelRows::MoneyText(c.amount, c.currency), c.plain);
    EXPECT_EQ(PanelRows::SignedMoney(c.amount, c.currency), c.signed_text);
  }
  // Without a currency the amount is in dollars. 7.125 is an exact binary half, so this shows that
  // halves round away from zero.
  EXPECT_EQ(PanelRows::SignedMoney(-7.125), "-$7.13");

  // Hiding replaces the whole text, sign and currency included, but a missing amount keeps its
  // dash.
  Money::SetHidden(true);
  EXPECT_EQ(PanelRows::MoneyText(1234.5, "USD"), "\u2022\u2022\u2022\u2022");
  EXPECT_EQ(PanelRows::SignedMoney(-7.125), "\u2022\u2022\u2022\u2022");
  EXPECT_EQ(PanelRows::SignedMoney(kNone), "\u2014");
}

// Plain doubles make NaN unequal to itself, so a row holding one would look changed at each
// comparison. Here two NaN match, while NaN and a missing value still differ.
TEST_F(PanelRowsTest, RecordsCompareNanEqualAndPrintThemselves) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ((PositionRow{"MES", 1, nan, kNone, true}), (PositionRow{"MES", 1, nan, kNone, true}));
  EXPECT_NE((PositionRow{"MES", 1, nan, kNone, true}), (PositionRow{"MES", 1, kNone, kNone, true}));
  const AccountRow row{"IBKR", "DU1", 1000.5, "EUR", -3, kNone, std::nullopt, true, "EUR"};
  EXPECT_EQ(row, row);
  // Missing fields print as nothing after the equals sign, and booleans are capitalised.
  EXPECT_EQ(ToString(row),
            "AccountRow { ConnectionName = IBKR, Account = DU1, Balance = 1000.5, Currency = EUR, "
            "ClosedPnlDollars = -3, OpenPnlDollars = , IsPaper = , IsMarketDataProvider = True, "
            "PnlCurrency = EUR }");
  EXPECT_EQ(ToString(OrderRow{"MES", Side::Buy, OrderKind::Limit, 1, 5000, false, 3, false}),
            "OrderRow { Symbol = MES, Side = Buy, Kind = Limit, Quantity = 1, Price = 5000, "
            "IsProtective = False, OrderId = 3, IsExternal = False }");
  EXPECT_EQ(ToString(TradingSnapshotView{-2, 99.5}),
            "TradingSnapshotView { Quantity = -2, AveragePrice = 99.5 }");
}

// The tick decides the decimals: 0.25 gives two, 0.1 one and 5 none. The Spanish default locale,
// which writes a comma, shows that the message does not follow it.
TEST(FillMessageTest, PriceHasTheTickDecimalsAndAPoint) {
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  struct Case {
    Side side;
    double price;
    double tick;
    std::string text;
  };
  const Case cases[] = {
      {Side::Buy, 5012.25, 0.25, "Compra 2 MES @ 5012.25 \u00b7 SIMULADO"},
      {Side::Sell, 71.3, 0.1, "Venta 2 MES @ 71.3 \u00b7 SIMULADO"},
      {Side::Sell, 42315, 5, "Venta 2 MES @ 42315 \u00b7 SIMULADO"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NtfyCategories::FillMessage(c.side, 2, "MES", c.price, c.tick, "SIMULADO"), c.text);
  }
}

}  // namespace
}  // namespace vc::core
