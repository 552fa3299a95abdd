/*
 * Follows bracket plans from being attached to an entry order, or to none yet, until they are
 * handed out, dropped or discarded. Adopt ties unbound plans to matching orders, while Observe
 * takes the working order ids and the signed position and returns the plans that are now due. An
 * entry that leaves the working list makes its plan wait for a position on its side. Times are
 * plain seconds passed in by the tests, so the limits can be probed on both sides without
 * sleeping.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/trading/Bracket.h"
#include "core/trading/BracketPlans.h"
#include "core/trading/Order.h"

namespace vc::core {
namespace {

// A buy limit of 1 at 100 and its plan; the stop tells plans apart.
Order Entry(int32_t id, Side side = Side::Buy) { return Order(id, side, OrderKind::Limit, 100, 1); }

// Side, size, kind and price equal those of Entry for the same side, so the two can be matched.
Bracket PlanFor(Side side, double stop) {
  return Bracket(side, 1, stop, std::nullopt, OrderKind::Limit, 100, std::nullopt, 0);
}

// The plans handed out, as (entry id, stop price).
std::vector<std::pair<int32_t, double>> Handed(const std::vector<DuePlan>& due) {
  std::vector<std::pair<int32_t, double>> out;
  // Keeps the order in which plans were handed out, so comparisons check that too; a missing stop
  // would show as 0.
  for (const DuePlan& d : due) out.emplace_back(d.EntryOrderId, d.Plan.StopPrice().value_or(0));
  return out;
}

using Pairs = std::vector<std::pair<int32_t, double>>;

// The limit is inclusive: a plan attached at 0 still binds at 15.0 but no longer at 15.5.
TEST(BracketPlansTest, UnboundPlanBindsWithinFifteenSeconds) {
  for (double now : {0.0, 15.0, 15.5}) {
    SCOPED_TRACE(now);
    BracketPlans plans;
    plans.Attach(0, PlanFor(Side::Buy, 98), 0);
    const std::vector<Order> orders = {Entry(5)};
    plans.Adopt(orders, now);
    EXPECT_EQ(plans.Plans().contains(5), now <= 15);
  }
}

TEST(BracketPlansTest, FirstAttachedOfTwoMatchingPlansBinds) {
  BracketPlans plans;
  plans.Attach(0, PlanFor(Side::Buy, 98), 0);
  plans.Attach(0, PlanFor(Side::Buy, 97), 1);
  const std::vector<Order> one = {Entry(5)};
  plans.Adopt(one, 2);
  ASSERT_EQ(plans.Plans().size(), 1u);
  EXPECT_EQ(plans.Plans().at(5).StopPrice(), 98);

  const std::vector<Order> two = {Entry(5), Entry(6)};
  // Order 5 is listed again but already has its plan, so the remaining plan goes to order 6 and
  // the first binding stays.
  plans.Adopt(two, 3);
  EXPECT_EQ(plans.Plans().at(5).StopPrice(), 98);
  EXPECT_EQ(plans.Plans().at(6).StopPrice(), 97);
}

TEST(BracketPlansTest, OrderSeenBeforeThePlanIsNotItsEntry) {
  BracketPlans plans;
  // Observing id 5 before the plan exists marks it as known, which is why Adopt passes over it and
  // takes 6, although both orders look alike.
  EXPECT_TRUE(plans.Observe(std::vector<int32_t>{5}, 0, 0).empty());
  plans.Attach(0, PlanFor(Side::Buy, 98), 1);
  const std::vector<Order> orders = {Entry(5), Entry(6)};
  plans.Adopt(orders, 1);
  EXPECT_FALSE(plans.Plans().contains(5));
  EXPECT_TRUE(plans.Plans().contains(6));
}

TEST(BracketPlansTest, VanishedEntryWaitsTenSecondsForAPosition) {
  struct Case {
    double position_seen_at;
    int32_t position;
    Pairs handed;
  };
  // The entry is gone at 1, so the wait runs from there: 10.5 is 9.5 s later and in time, 11.5 is
  // 10.5 s later and too late. A position of 2 also shows that its size need not equal the plan's
  // 1.
  const Case cases[] = {
      {10.5, 2, {{5, 98}}},  // filled, or another order opened the side within 10 s
      {11.5, 2, {}},         // cancelled: gone after 10 s
      {5, -1, {}},           // a short is not this buy plan's position
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position_seen_at);
    BracketPlans plans;
    plans.Attach(5, PlanFor(Side::Buy, 98), 0);
    EXPECT_TRUE(plans.Observe(std::vector<int32_t>{5}, 0, 0).empty());
    EXPECT_TRUE(plans.Observe(std::vector<int32_t>{}, 0, 1).empty());
    // A waiting plan is no longer listed in Plans(), though Observe can still hand it out.
    EXPECT_FALSE(plans.Plans().contains(5));
    EXPECT_EQ(Handed(plans.Observe(std::vector<int32_t>{}, c.position, c.position_seen_at)),
              c.handed);
    // A plan is handed out once.
    EXPECT_TRUE(plans.Observe(std::vector<int32_t>{}, c.position, c.position_seen_at).empty());
  }
}

// A session lists the new entry working and then filled before the panel learns its id.
TEST(BracketPlansTest, APlanFiledAfterItsEntryFilledIsHandedOutWithThePosition) {
  BracketPlans plans;
  EXPECT_TRUE(plans.Observe(std::vector<int32_t>{5}, 0, 0).empty());
  EXPECT_TRUE(plans.Observe(std::vector<int32_t>{}, 1, 0.1).empty());
  // Id 5 was already seen working and gone, so the plan starts out waiting and does not appear in
  // Plans().
  plans.Attach(5, PlanFor(Side::Buy, 98), 0.2);
  EXPECT_FALSE(plans.Plans().contains(5));
  EXPECT_EQ(Handed(plans.Observe(std::vector<int32_t>{}, 1, 0.3)), (Pairs{{5, 98}}));
  EXPECT_TRUE(plans.DropUnseen(20).empty());
}

TEST(BracketPlansTest, APlanWhoseEntryIsNeverListedIsDroppedAfterFifteenSeconds) {
  BracketPlans plans;
  plans.Attach(7, PlanFor(Side::Buy, 97), 0);
  plans.Attach(8, PlanFor(Side::Buy, 98), 0);
  plans.Attach(9, PlanFor(Side::Buy, 99), 0);
  plans.Observe(std::vector<int32_t>{8}, 0, 14);  // listed in time
  plans.Discard(9);
  // Exactly 15 s is still in time. At 15.5 plan 7 is reported, but not 8, which was listed at 14,
  // nor 9, which was discarded; at 40 the listed plan 8 is still kept.
  EXPECT_TRUE(plans.DropUnseen(15).empty());
  EXPECT_EQ(plans.DropUnseen(15.5), (std::vector<int32_t>{7}));
  EXPECT_FALSE(plans.Plans().contains(7));
  EXPECT_TRUE(plans.Plans().contains(8));
  EXPECT_TRUE(plans.DropUnseen(40).empty());
}

// A new session numbers its orders from the start again: its entry 5 is not the old one.
TEST(BracketPlansTest, OrdersOfTheSessionBeforeSayNothingAboutTheNextOnes) {
  BracketPlans plans;
  plans.Observe(std::vector<int32_t>{5}, 0, 0);
  plans.Observe(std::vector<int32_t>{}, 0, 1);
  // Without this call id 5 would count as an entry already gone, and the new plan would wait at
  // once instead of being listed in Plans().
  plans.ForgetSeenOrders();
  plans.Attach(5, PlanFor(Side::Buy, 98), 2);
  EXPECT_TRUE(plans.Plans().contains(5));
  EXPECT_TRUE(plans.Observe(std::vector<int32_t>{5}, 0, 3).empty());
  EXPECT_EQ(Handed(plans.Observe(std::vector<int32_t>{}, 1, 4)), (Pairs{{5, 98}}));
}

TEST(BracketPlansTest, FlatHandsOutNothingAndPlansWaitForTheirSide) {
  BracketPlans plans;
  plans.Attach(7, PlanFor(Side::Buy, 97), 0);
  plans.Attach(5, PlanFor(Side::Buy, 95), 0);
  plans.Attach(6, PlanFor(Side::Sell, 106), 0);
  EXPECT_TRUE(plans.Observe(std::vector<int32_t>{5, 6, 7}, 0, 0).empty());
  plans.Attach(0, PlanFor(Side::Buy, 99), 1);  // a market entry never seen working
  // All three entries vanish while flat, which hands out nothing but leaves their plans waiting.
  EXPECT_TRUE(plans.Observe(std::vector<int32_t>{}, 0, 2).empty());

  // The long position releases the buy plans in ascending id order, not in the order attached,
  // with the unbound one under id 0. The sell plan stays until the position turns short, 2 s after
  // its entry vanished.
  EXPECT_EQ(Handed(plans.Observe(std::vector<int32_t>{}, 3, 3)),
            (Pairs{{0, 99}, {5, 95}, {7, 97}}));
  EXPECT_EQ(Handed(plans.Observe(std::vector<int32_t>{}, -3, 4)), (Pairs{{6, 106}}));
}

TEST(BracketPlansTest, DiscardAndMoveLeg) {
  BracketPlans plans;
  plans.Attach(5, PlanFor(Side::Buy, 98), 0);
  plans.Attach(6, PlanFor(Side::Buy, 97), 0);
  plans.MoveLeg(5, "TP", 104);
  plans.MoveLeg(9, "TP", 104);  // no plan: nothing happens
  EXPECT_EQ(plans.Plans().at(5).TargetPrice(), 104);
  // Find gives access to the stored plan itself, so the change is visible through Plans().
  plans.Find(5)->SetStrategyKey("strongob");
  EXPECT_EQ(plans.Plans().at(5).StrategyKey(), "strongob");

  plans.Discard(5);
  EXPECT_FALSE(plans.Plans().contains(5));
  EXPECT_EQ(plans.Find(5), nullptr);
  plans.Observe(std::vector<int32_t>{6}, 0, 0);
  plans.Observe(std::vector<int32_t>{}, 0, 1);
  // Plan 6 has been waiting since 1, so without this the position seen at 2 would still release
  // it.
  plans.Discard(6);  // also ends a waiting plan
  EXPECT_TRUE(plans.Observe(std::vector<int32_t>{}, 1, 2).empty());
}

}  // namespace
}  // namespace vc::core
