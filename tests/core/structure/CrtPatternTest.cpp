/*
 * Checks the CRT rules at two levels. TrySweep judges one pair of candles: whether the second
 * sweeps the first, and which entry, stop and target follow. ComputePatterns walks a candle list
 * and carries a setup from pending to confirmed or invalidated, and on to its hit, with one setup
 * in progress at a time. Most engine tests start from the same long setup and append the candle
 * that decides the case, so a failure points to that candle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/structure/CrtPattern.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Has just the four fields a sweep is judged by. TrySweep is called with this type here and with
// FootprintCandle further down.
struct Bar {
  double OpenTime = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;
};

// Candle i opens at minute i.
FootprintCandle Candle(int i, double high, double low, double close) {
  // The open is set to the close, as these cases are described by high, low and close alone.
  return FootprintCandle(60.0 * i, close, high, low, close, kTick);
}

// The range candle 100 - 110 followed by the sweep to 98 that closes at 101: a long with entry
// 103, stop 97.75 and target 110 (reward 7, risk 5.25, ratio 1.33).
std::vector<FootprintCandle> RangeAndSweep() {
  return {Candle(0, 110, 100, 105), Candle(1, 103, 98, 101)};
}

std::vector<CrtResult> Compute(const std::vector<FootprintCandle>& candles, double ratio = 1.3) {
  return CrtPattern::ComputePatterns(candles, kTick, ratio, 100, nullptr);
}

CrtResult Long(CrtStatus status, std::optional<double> entry_time, double end_time, bool closed,
               std::optional<CrtHit> hit) {
  return CrtResult{.Direction = 1,
                   .Status = status,
                   .RangeTime = 0,
                   .RangeHigh = 110,
                   .RangeLow = 100,
                   .SweepTime = 60,
                   .EntryLevel = 103,
                   .StopLevel = 97.75,
                   .TargetLevel = 110,
                   .EntryTime = entry_time,
                   .EndTime = end_time,
                   .Closed = closed,
                   .Hit = hit};
}

TEST(CrtPatternTest, TheRatioDecidesWhetherTheSweepIsASetup) {
  const Bar range{0, 110, 100, 105};
  const Bar sweep{60, 103, 98, 101};
  // Reward 7 over risk 5.25 is 1.33, which misses 1.5 and passes 1.3.
  EXPECT_FALSE(CrtPattern::TrySweep(range, sweep, 1.5, kTick));
  const std::optional<CrtPattern::CrtSetup> setup = CrtPattern::TrySweep(range, sweep, 1.3, kTick);
  ASSERT_TRUE(setup);
  EXPECT_EQ(*setup, (CrtPattern::CrtSetup{.Direction = 1,
                                          .RangeTime = 0,
                                          .RangeHigh = 110,
                                          .RangeLow = 100,
                                          .SweepTime = 60,
                                          .SweptExtreme = 98,
                                          .EntryLevel = 103,
                                          .StopLevel = 97.75,
                                          .TargetLevel = 110}));
}

TEST(CrtPatternTest, SweepCases) {
  // In the cases below, a close exactly on the swept side of the range still counts as back
  // inside, while one tick beyond it does not. An outside candle takes both sides and an inside
  // candle neither, so they give no direction.
  const Bar range{0, 110, 100, 105};
  struct Case {
    std::string name;
    Bar sweep;
    double ratio;
    std::optional<int> direction;
  };
  const std::vector<Case> cases = {
      {"close at the range low", {60, 103, 98, 100}, 1.3, 1},
      {"close at the range high", {60, 112, 107, 110}, 1.3, -1},
      {"close below the range", {60, 103, 98, 99.75}, 1.3, std::nullopt},
      {"outside candle", {60, 112, 98, 105}, 0.01, std::nullopt},
      {"inside candle", {60, 108, 102, 105}, 0.01, std::nullopt},
      {"entry at the range high", {60, 110, 98, 105}, 0.01, std::nullopt},
      {"ratio 0", {60, 103, 98, 101}, 0, std::nullopt},
      {"negative ratio", {60, 103, 98, 101}, -1, std::nullopt},
      {"NaN ratio", {60, 103, 98, 101}, kNaN, std::nullopt},
      {"NaN close", {60, 103, 98, kNaN}, 1.3, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<CrtPattern::CrtSetup> setup =
        CrtPattern::TrySweep(range, c.sweep, c.ratio, kTick);
    // This has to stop the test on a mismatch, because the check below dereferences c.direction
    // whenever a setup was found.
    ASSERT_EQ(setup.has_value(), c.direction.has_value()) << c.name;
    if (setup) {
      EXPECT_EQ(setup->Direction, *c.direction) << c.name;
    }
  }
  // The mirror of the long: entry at the sweep's low 107, stop one tick above its high, target at
  // the range low. Reward 7 and risk 5.25 again.
  const std::optional<CrtPattern::CrtSetup> short_setup =
      CrtPattern::TrySweep(range, Bar{60, 112, 107, 110}, 1.3, kTick);
  ASSERT_TRUE(short_setup);
  EXPECT_EQ(short_setup->EntryLevel, 107);
  EXPECT_EQ(short_setup->StopLevel, 112.25);
  EXPECT_EQ(short_setup->TargetLevel, 100);
  EXPECT_EQ(short_setup->SweptExtreme, 112);
}

TEST(CrtPatternTest, TheStopLiesOnTheTickGridSoAGridLowReachesIt) {
  // 256.2 - 0.1 is 256.09999999999997 in binary: a candle low of 256.1 would miss that stop.
  const std::vector<FootprintCandle> candles = {
      FootprintCandle(0, 257, 258, 256.5, 257, 0.1),
      FootprintCandle(60, 256.5, 256.6, 256.2, 256.5, 0.1),
      FootprintCandle(120, 256.5, 256.7, 256.1, 256.5, 0.1),
  };
  const std::vector<CrtResult> results =
      CrtPattern::ComputePatterns(candles, 0.1, 1.5, 100, nullptr);
  ASSERT_EQ(results.size(), 1u);
  // An exact comparison on purpose: a stop off by the last binary digit is the very case tested.
  EXPECT_EQ(results[0].StopLevel, 256.1);
  EXPECT_EQ(results[0].Hit, CrtHit::Stop);
}

TEST(CrtPatternEngineTest, EntryTargetAndStopInOneCandleEndOnTheStop) {
  std::vector<FootprintCandle> candles = RangeAndSweep();
  // The high of 111 passes entry 103 and target 110, and the low of 97 passes stop 97.75. A candle
  // does not tell which came first, so the worse outcome is taken.
  candles.push_back(Candle(2, 111, 97, 105));
  EXPECT_EQ(Compute(candles),
            (std::vector<CrtResult>{Long(CrtStatus::Confirmed, 120, 120, true, CrtHit::Stop)}));
}

TEST(CrtPatternEngineTest, AnInvalidationLetsANewSetupStartOnTheSameCandle) {
  std::vector<FootprintCandle> candles = RangeAndSweep();
  // Its high of 102 stays under the entry 103, so the setup is neither filled nor ended and moves
  // on to the next candle.
  candles.push_back(Candle(2, 102, 95, 99));  // below the swept low, but closes above it
  // The new long has entry 97, stop 93.75 and target 102: 5 / 3.25 = 1.54, above the limit of 1.3.
  candles.push_back(Candle(3, 97, 94, 96));   // closes below 98 and sweeps candle 2
  const std::vector<CrtResult> results = Compute(candles);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], Long(CrtStatus::Invalidated, std::nullopt, 180, true, std::nullopt));
  EXPECT_EQ(results[1].Status, CrtStatus::Pending);
  EXPECT_EQ(results[1].SweepTime, 180);
  EXPECT_EQ(results[1].RangeTime, 120);
  EXPECT_EQ(results[1].EndTime, 180);
  EXPECT_FALSE(results[1].Closed);
}

TEST(CrtPatternEngineTest, ACloseAtTheSweptExtremeKeepsTheSetupPending) {
  std::vector<FootprintCandle> candles = RangeAndSweep();
  // The close of 98 equals the swept low, and only a close below it invalidates. The end time
  // still advances to 120.
  candles.push_back(Candle(2, 102, 97, 98));
  EXPECT_EQ(
      Compute(candles),
      (std::vector<CrtResult>{Long(CrtStatus::Pending, std::nullopt, 120, false, std::nullopt)}));
}

TEST(CrtPatternEngineTest, ExactTouchesOfEntryAndStopCount) {
  std::vector<FootprintCandle> candles = RangeAndSweep();
  candles.push_back(Candle(2, 103, 99, 102));
  // Confirmed means that the entry was reached. The trade itself is still open, so Closed is false
  // and there is no hit.
  EXPECT_EQ(Compute(candles),
            (std::vector<CrtResult>{Long(CrtStatus::Confirmed, 120, 120, false, std::nullopt)}));
  candles.push_back(Candle(3, 104, 97.75, 100));
  EXPECT_EQ(Compute(candles),
            (std::vector<CrtResult>{Long(CrtStatus::Confirmed, 120, 180, true, CrtHit::Stop)}));
}

TEST(CrtPatternEngineTest, AHitOnCandleKBlocksASweepOnKButNotOnTheNextCandle) {
  // The sweep on candle 2 is a short with entry 99, stop 110.25 and target 98, a ratio of 1 /
  // 11.25 = 0.09. The limit must lie below that, or the ratio would refuse it and the block would
  // go untested.
  constexpr double kRatio = 0.05;
  std::vector<FootprintCandle> candles = RangeAndSweep();
  candles.push_back(Candle(2, 110, 99, 102));  // reaches entry and target, and sweeps candle 1
  ASSERT_TRUE(CrtPattern::TrySweep(candles[1], candles[2], kRatio, kTick));
  candles.push_back(Candle(3, 104, 98, 100));  // sweeps candle 2
  const std::vector<CrtResult> results = Compute(candles, kRatio);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], Long(CrtStatus::Confirmed, 120, 120, true, CrtHit::Target));
  EXPECT_EQ(results[1].Status, CrtStatus::Pending);
  EXPECT_EQ(results[1].SweepTime, 180);
}

TEST(CrtPatternEngineTest, ASweepOnTheLastCandleIsPendingUntilThatCandle) {
  EXPECT_EQ(
      Compute(RangeAndSweep()),
      (std::vector<CrtResult>{Long(CrtStatus::Pending, std::nullopt, 60, false, std::nullopt)}));
  EXPECT_TRUE(Compute({}).empty());
  EXPECT_TRUE(Compute({Candle(0, 110, 100, 105)}).empty());
}

// A filter that refuses every setup and remembers what it was asked.
struct RecordingFilter {
  // Mutable because Agrees is const and still has to record its calls.
  mutable std::vector<int> Asked;
  // Refusing matters for the count: an accepted setup would stay in progress and could keep later
  // sweeps from being asked about.
  bool Agrees(int index, int) const {
    Asked.push_back(index);
    return false;
  }
};

TEST(CrtPatternEngineTest, TheTrendFilterIsAskedWithIndicesOfTheWholeList) {
  // Every candle sweeps the low of the one before it.
  std::vector<FootprintCandle> candles;
  // Each setup has reward 1 and risk 10.25, a ratio of about 0.098, so the limit of 0.05 lets it
  // through to the filter.
  for (int i = 0; i < 250; ++i) candles.push_back(Candle(i, 1000 - i, 990 - i, 995 - i));
  RecordingFilter filter;
  EXPECT_TRUE(CrtPattern::ComputePatterns(candles, kTick, 0.05, 100, &filter).empty());
  std::vector<int> expected;
  // The last 100 of 250 candles are 150 to 249. Candle 150 can only serve as a range candle, so
  // the first sweep is 151. Indices relative to the window would start at 1 instead.
  for (int i = 151; i <= 249; ++i) expected.push_back(i);
  EXPECT_EQ(filter.Asked, expected);

  filter.Asked.clear();
  CrtPattern::ComputePatterns(candles, kTick, 0.05, 0, &filter);  // 0 examines every candle
  EXPECT_EQ(filter.Asked.size(), 249u);
  EXPECT_EQ(filter.Asked.front(), 1);
}

}  // namespace
}  // namespace vc::core
