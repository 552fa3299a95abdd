/*
 * Checks the warning text that sums up open positions and live orders per account. Sessions are
 * built by hand and the resulting text is compared exactly, so separators and wording count too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/trading/RealExposure.h"

namespace vc::core {
namespace {

ExposureSource Holding(std::string account, int32_t position, std::vector<Order> orders = {}) {
  return {std::move(account),
          {position, 0, 0, std::make_shared<const std::vector<Order>>(std::move(orders))}};
}

TEST(RealExposureTest, DescribesPositionsAndOwnOrdersOncePerText) {
  const Order own(1, Side::Sell, OrderKind::Stop, 4990, 2, true);
  const Order other_client(2, Side::Buy, OrderKind::Limit, 4980, 1, false, true);
  struct Case {
    std::vector<ExposureSource> Sessions;
    std::string Text;
  };
  // Orders are counted, not their quantities: two own orders of 2 give "2 órdenes", and the other
  // client's order adds nothing. Two U1 sessions with the same text are described once.
  const Case cases[] = {
      {{}, ""},
      {{Holding("U1", 0), Holding("U2", 0, {other_client})}, ""},
      {{Holding("U1", -2)}, "posición abierta de -2 en U1"},
      {{Holding("U1", 1, {own, own, other_client})},
       "posición abierta de 1 en U1 y 2 órdenes vivas en U1"},
      {{Holding("U1", 0, {own}), Holding("U1", 0, {own}), Holding("U2", 3)},
       "1 órdenes vivas en U1 · posición abierta de 3 en U2"},
  };
  for (const Case& c : cases) EXPECT_EQ(RealExposure::Text(c.Sessions), c.Text);
}

}  // namespace
}  // namespace vc::core
