/*
 * Checks the warning shown before the application closes while orders are still working. Orders
 * are first gathered from pairs of session and order with repeats dropped; the remaining ones are
 * filtered and written as text. Nothing to warn about gives no text at all.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <optional>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/trading/CloseGuard.h"
#include "core/trading/Order.h"
#include "core/trading/SimulatedTradingSession.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

// Keeps the order of the input, so a test can check sequence as well as content.
std::vector<int32_t> IdsOf(const std::vector<Order>& orders) {
  std::vector<int32_t> ids;
  for (const Order& order : orders) ids.push_back(order.OrderId);
  return ids;
}

// Two sessions can both have an order 1, so a repeat needs the same session and the same id. First
// appearances keep their place: the third and sixth pairs are dropped, leaving 1, 2, 1, 2.
TEST(CloseGuardTest, EachOrderOfASessionCountsOnce) {
  SimulatedTradingSession first(Instruments::Get("MES"), 50);
  SimulatedTradingSession second(Instruments::Get("MES"), 50);
  const Order a(1, Side::Buy, OrderKind::Limit, 5000, 1);
  const Order b(2, Side::Sell, OrderKind::Stop, 4990, 1);
  const std::vector<SessionOrder> pairs = {{&first, a},  {&first, b},  {&first, a},
                                           {&second, a}, {&second, b}, {&first, b}};
  EXPECT_EQ(IdsOf(CloseGuard::DistinctOrders(pairs)), (std::vector<int32_t>{1, 2, 1, 2}));
}

TEST(CloseGuardTest, WarnsAboutOwnOrdersOnly) {
  // The expected texts need 5000 without a group separator and 4990.5 with a decimal point, so the
  // locale is set before any text is built.
  test::LocaleGuard c_locale(QLocale::c());
  const Order external(5, Side::Sell, OrderKind::Limit, 5010, 1, false, true);
  const Order buy(1, Side::Buy, OrderKind::Limit, 5000, 1);
  EXPECT_EQ(CloseGuard::WarningFor(std::vector<Order>{external}, true), std::nullopt);
  EXPECT_EQ(CloseGuard::WarningFor(std::vector<Order>{}, false), std::nullopt);

  // The external order is neither counted nor listed: two orders go in and the text speaks of 1.
  // The flag chooses the wording, false for simulated orders that are lost on closing.
  EXPECT_EQ(CloseGuard::WarningFor(std::vector<Order>{external, buy}, false),
            "Hay 1 \u00f3rdenes activas (simuladas):\n"
            "  \u00b7 Buy limit 1 @ 5000\n\n"
            "Son simuladas: se perder\u00e1n al cerrar.\n\n"
            "\u00bfCerrar la aplicaci\u00f3n de todos modos?");

  // With the flag true the text says the orders stay alive at the broker.
  const Order stop(2, Side::Sell, OrderKind::Stop, 4990.5, 1, true);
  EXPECT_EQ(CloseGuard::WarningFor(std::vector<Order>{buy, stop}, true),
            "Hay 2 \u00f3rdenes activas (en IBKR):\n"
            "  \u00b7 Buy limit 1 @ 5000\n"
            "  \u00b7 Sell stop 1 @ 4990.5\n\n"
            "Cerrar la aplicaci\u00f3n NO las cancela: seguir\u00e1n vivas en IBKR.\n\n"
            "\u00bfCerrar la aplicaci\u00f3n de todos modos?");
}

}  // namespace
}  // namespace vc::core
