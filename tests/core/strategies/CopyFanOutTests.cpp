/*
 * Checks how an order for a copy group is split into a size for each account, and how the copy of
 * a master order is found again among other orders. A plan is allowed as a whole or refused with a
 * message. Readiness is passed in as a function, so a test decides which accounts count as ready.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/strategies/CopyFanOut.h"

namespace vc::core {
namespace {

CopyGroup AWithB(int32_t multiplier) {
  return CopyGroup{
      "Fondo", "A",
      std::make_shared<const std::vector<CopyLink>>(std::vector<CopyLink>{{"B", multiplier}})};
}

bool AllReady(const std::string&) { return true; }

TEST(CopyFanOutTest, SharesGoToEveryMemberOrNoneIsSent) {
  const FanOutPlan allowed = CopyFanOut::PlanPlace(AWithB(3), 1, 5, AllReady);
  // The master takes the size as it is and B takes 1 × 3, both within the limit of 5.
  EXPECT_EQ(allowed, (FanOutPlan{{{"A", 1}, {"B", 3}}, std::nullopt}));
  EXPECT_TRUE(allowed.IsAllowed());

  const FanOutPlan too_big = CopyFanOut::PlanPlace(AWithB(3), 2, 5, AllReady);
  // B would need 2 × 3 = 6. The 2 of A would fit but is held back too.
  EXPECT_EQ(too_big, CopyFanOut::Refuse("2 × 3 contratos en B supera el máximo de 5 por orden; "
                                        "no se envía nada"));
  EXPECT_FALSE(too_big.IsAllowed());

  EXPECT_EQ(CopyFanOut::PlanPlace(AWithB(1), 6, 5, AllReady).Refusal,
            "6 × 1 contratos en A supera el máximo de 5 por orden; no se envía nada");
}

TEST(CopyFanOutTest, AnUnreadyMemberIsNamedBeforeAnySize) {
  const auto only_b = [](const std::string& account) { return account == "B"; };
  // B would also exceed the limit here, yet readiness is reported first.
  EXPECT_EQ(CopyFanOut::PlanPlace(AWithB(3), 2, 5, only_b).Refusal,
            "A no está lista; no se envía nada");
  const auto only_a = [](const std::string& account) { return account == "A"; };
  EXPECT_EQ(CopyFanOut::PlanPlace(AWithB(1), 1, 5, only_a).Refusal,
            "B no está lista; no se envía nada");
}

TEST(CopyFanOutTest, TwinsMatchSideKindAndTickButNeverAnotherClientsOrder) {
  const Order master(10, Side::Buy, OrderKind::Limit, 5000.25, 1);
  Order external(1, Side::Buy, OrderKind::Limit, 5000.25, 2);
  external.External = true;
  const std::vector<Order> orders = {
      external,
      Order(2, Side::Sell, OrderKind::Limit, 5000.25, 2),
      Order(3, Side::Buy, OrderKind::Stop, 5000.25, 2),
      Order(4, Side::Buy, OrderKind::Limit, 5000.5, 2),
      // Off by floating-point noise: the same tick.
      Order(5, Side::Buy, OrderKind::Limit, 5000.25 + 1e-9, 2, true),
      Order(6, Side::Buy, OrderKind::Limit, 5000.25, 2),
  };
  // Orders 1 to 4 each fail on one point: external, side, kind and price. Both 5 and 6 match, and
  // the earlier one in the list wins.
  EXPECT_EQ(CopyFanOut::FindTwin(master, orders, 0.25)->OrderId, 5);
  // An order twinned to another master order is skipped.
  EXPECT_EQ(CopyFanOut::FindTwin(master, orders, 0.25, {5})->OrderId, 6);
  EXPECT_FALSE(CopyFanOut::FindTwin(master, orders, 0.25, {5, 6}).has_value());
  EXPECT_FALSE(CopyFanOut::FindTwin(master, {external}, 0.25).has_value());
}

}  // namespace
}  // namespace vc::core
