/*
 * Checks that two planners turn price zones into entry plans and drop those that are stale or
 * would fill at once. The order block tests build plans from single blocks, then run a stub
 * detector's blocks through signals to finished plans, so they depend on the filtering and not on
 * real detection. The range tests hand ready-made range and pattern plans to the selection step.
 * In both, the candle index decides a plan's age and the zone key comes from a candle's open time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/strategies/RangePlanner.h"
#include "core/strategies/StrongObPlanner.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;
constexpr double kStart = 1'736'953'200;  // 2025-01-15 15:00 UTC

// One-minute candles with the same prices throughout, so only index and open time tell them apart.
std::vector<FootprintCandle> Flat(int count) {
  std::vector<FootprintCandle> candles;
  for (int i = 0; i < count; ++i) {
    candles.emplace_back(kStart + 60.0 * i, 5000, 5001, 4999, 5000, kTick);
  }
  return candles;
}

SwingOrderBlock Block(bool bullish, double high, double low, double start_time) {
  SwingOrderBlock block;
  block.IsBullish = bullish;
  block.High = high;
  block.Low = low;
  block.StartTime = start_time;
  return block;
}

// The blocks the stub detector reports: one on every candle followed by two more (older ones
// first), the one on the fifth candle touched.
std::vector<SwingOrderBlock> StubBlocks(std::span<const FootprintCandle> candles,
                                        const StrongObSettings&) {
  std::vector<SwingOrderBlock> blocks;
  for (size_t i = 0; i + 2 < candles.size(); ++i) {
    SwingOrderBlock block = Block(true, 4990, 4980, candles[i].OpenTime);
    if (i == 4) block.TouchTime = candles[i].OpenTime + 600;
    blocks.push_back(block);
  }
  blocks.push_back(Block(true, 4990, 4980, 12345));  // no candle opens then
  return blocks;
}

TEST(StrongObPlannerTest, WorkedExamplesAndTheirEdges) {
  AutoStrategySettings two;
  two.RiskReward = 2;
  // The entry lies one tick beyond the block and the stop at its middle: 5010 + 0.25 = 5010.25 and
  // (5010 + 5000) / 2 = 5005, a risk of 5.25. Twice that risk above the entry gives the target,
  // 5020.75.
  const auto buy = StrongObPlanner::Build(Block(true, 5010, 5000, 100), 7, two, kTick, {});
  EXPECT_EQ(buy, (EntryPlan{100, Side::Buy, 5010.25, 5005, 5020.75, 7, std::nullopt}));
  // A sell mirrors this below the block; the default settings aim at one times the risk, 4999.75 -
  // 5.25 = 4994.5.
  const auto sell =
      StrongObPlanner::Build(Block(false, 5010, 5000, 100), 7, AutoStrategySettings{}, kTick, {});
  EXPECT_EQ(sell, (EntryPlan{100, Side::Sell, 4999.75, 5005, 4994.5, 7, std::nullopt}));

  struct Case {
    double high;
    double low;
    // A buy needs its entry strictly below this price; without a price that check does not apply.
    std::optional<double> last;
    std::optional<double> entry;  // none: no plan
    double stop;
  };
  const Case cases[] = {
      {5000, 5000, {}, 5000.25, 5000},         // a risk of exactly one tick
      {5000.25, 5000, {}, 5000.5, 5000},       // the middle 5000.125 goes to the even tick
      {5010, 5000, 5010.25, std::nullopt, 0},  // the entry at the last price
      {5010, 5000, 5010.5, 5010.25, 5005},
  };
  for (const Case& c : cases) {
    const auto plan = StrongObPlanner::Build(Block(true, c.high, c.low, 1), 3,
                                             AutoStrategySettings{}, kTick, c.last);
    ASSERT_EQ(plan.has_value(), c.entry.has_value()) << c.high << " " << c.low;
    if (plan) {
      EXPECT_EQ(plan->Entry, *c.entry);
      EXPECT_EQ(plan->Stop, c.stop);
    }
  }
}

TEST(StrongObPlannerTest, OnlyUntouchedBlocksConfirmedOnTheLastTwoCandlesArePlanned) {
  const std::vector<FootprintCandle> candles = Flat(10);
  const std::vector<StrongObSignal> confirmed =
      StrongObPlanner::Signals(candles, StrongObSettings{}, &StubBlocks);
  // Blocks on candles 6 and 7 are confirmed on 8 and 9 (ages 1 and 0); the one on 5, age 2, not.
  ASSERT_EQ(confirmed.size(), 2u);
  EXPECT_EQ(confirmed[0].ConfirmedIndex, 8);
  EXPECT_EQ(confirmed[1].ConfirmedIndex, 9);
  EXPECT_EQ(confirmed[1].Block.StartTime, candles[7].OpenTime);
  const std::vector<EntryPlan> plans = StrongObPlanner::Plan(
      candles, StrongObSettings{}, AutoStrategySettings{}, kTick, 5000, &StubBlocks);
  ASSERT_EQ(plans.size(), 2u);  // buys at 4990.25, below the last price
  EXPECT_EQ(plans[0].ZoneKey, candles[6].OpenTime);

  // Two candles are too few for a block with two more after it, and the stub's stray block matches
  // no candle's open time.
  EXPECT_TRUE(StrongObPlanner::Signals(Flat(2), StrongObSettings{}, &StubBlocks).empty());
  EXPECT_TRUE(
      StrongObPlanner::Plan(candles, StrongObSettings{}, AutoStrategySettings{}, 0, {}, &StubBlocks)
          .empty());
}

class RangePlannerTest : public testing::Test {
 protected:
  // The indexes point into candles_, whose open times the zone keys are built from: candle 2 for
  // range plans, candle 3 for pattern plans.
  RangePlannerTest() {
    range_->ImpulseEndIndex = 2;
    pattern_->StartIndex = 3;
  }

  RangePlan RangeBuy(int32_t issued, double entry) const {
    return RangePlan{
        issued, RangePlanKind::FalseBreakout, Side::Buy, entry, entry - 1, entry + 3, range_,
        "rango"};
  }
  PatternPlan PatternOf(int32_t issued, Side side, double entry) const {
    return PatternPlan{
        issued,  RangePlanKind::BreakoutRetest, side, entry, entry - 1, entry + 3, pattern_,
        "patrón"};
  }

  std::vector<FootprintCandle> candles_ = Flat(10);
  std::shared_ptr<TrackedRange> range_ = std::make_shared<TrackedRange>();
  std::shared_ptr<TrendPattern> pattern_ = std::make_shared<TrendPattern>();
};

TEST_F(RangePlannerTest, RecentPlansAreKeptAndPatternPlansNearARangePlanDropped) {
  const std::vector<RangePlan> ranges = {RangeBuy(7, 4990), RangeBuy(8, 4995), RangeBuy(9, 4996)};
  const std::vector<PatternPlan> patterns = {
      PatternOf(9, Side::Buy, 4995.10),   // 0.10 from a range buy: dropped
      PatternOf(9, Side::Buy, 4995.25),   // 0.25 away: kept
      PatternOf(9, Side::Buy, 4995.35),   // 0.10 from the pattern buy just kept: dropped
      PatternOf(9, Side::Sell, 5005.10),  // a sell above the last price: kept
      PatternOf(9, Side::Buy, 5000),      // at the last price: would fill at once
      PatternOf(7, Side::Sell, 5010),     // too old
  };
  // With ten candles the last index is 9, so plans issued on 8 or 9 are recent and the range buy
  // from 7 goes. Range plans come first in the result, then the surviving pattern plans in their
  // given order.
  const std::vector<EntryPlan> plans =
      RangePlanner::Select(ranges, patterns, candles_, kTick, 5000);
  ASSERT_EQ(plans.size(), 4u);
  EXPECT_EQ(plans[0], ranges[1].ToEntryPlan(candles_));
  // The fraction added to the open time is 0.11 for this range plan and 0.41 for the pattern plan
  // below, so the key carries more than the candle.
  EXPECT_EQ(plans[0].ZoneKey, candles_[2].OpenTime + 0.11);
  EXPECT_EQ(plans[1], ranges[2].ToEntryPlan(candles_));
  EXPECT_EQ(plans[2].Entry, 4995.25);
  EXPECT_EQ(plans[2].ZoneKey, candles_[3].OpenTime + 0.41);
  EXPECT_EQ(plans[3].Side, Side::Sell);
  EXPECT_EQ(plans[3].ConfirmedIndex, 9);
  EXPECT_EQ(plans[3].Note, "patrón");
}

TEST_F(RangePlannerTest, NothingForTwoCandlesOrNoTick) {
  EXPECT_TRUE(RangePlanner::Plan(Flat(2), RangeStrategySettings{}, kTick, {}).empty());
  EXPECT_TRUE(RangePlanner::Plan(Flat(50), RangeStrategySettings{}, 0, {}).empty());
  // Fifty candles and a valid tick get past both refusals above; flat prices simply give no plan.
  EXPECT_TRUE(RangePlanner::Plan(Flat(50), RangeStrategySettings{}, kTick, {}).empty());
}

}  // namespace
}  // namespace vc::core
