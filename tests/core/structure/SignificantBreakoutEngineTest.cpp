/*
 * Feeds candles one at a time to SignificantBreakoutEngine and checks how price levels move
 * through it. A pivot becomes an active level once enough candles have followed it; a candle that
 * breaks it takes it off the active list, and the next candle decides the outcome. Either an event
 * comes out together with a line and a gap box, or the level is kept among the crossed ones
 * without a signal. The engine carries its state between calls, so candles must arrive in index
 * order from 0, and each case uses a new engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TickCandles.h"
#include "core/structure/SignificantBreakoutEngine.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

using Bar = test::PriceBar;

// The order is open, high, low, close. Flat candles share their highs and lows, and an equal
// earlier high rules out a pivot, so they add no levels of their own.
constexpr Bar kFlat{100, 101, 99, 100};
constexpr Bar kPivotHigh{100, 105, 99, 100};
constexpr Bar kBreakout{102, 110.5, 101.5, 110};  // a body of 8 through 105
constexpr Bar kGap{110, 112, 108, 111};           // its low above the 101 before the breakout

// Flat candles with a pivot high of 105 at `pivot`, the breakout candle at `breakout` and the
// candle after it.
std::vector<FootprintCandle> BreakoutSeries(int pivot, int breakout, Bar b = kBreakout,
                                            Bar c = kGap) {
  // The breakout candle lands at index `breakout` because it is pushed after that many flat ones.
  // The pivot must be below that index, as the assignment is not bounds-checked.
  std::vector<Bar> bars(static_cast<size_t>(breakout), kFlat);
  bars[static_cast<size_t>(pivot)] = kPivotHigh;
  bars.push_back(b);
  bars.push_back(c);
  return test::PriceCandles(bars);
}

SignificantBreakoutEngine Engine(int left, int right) {
  SignificantBreakoutEngine engine;
  engine.PivotLeftBars = left;
  engine.PivotRightBars = right;
  return engine;
}

// Feeds every candle; the events of all of them.
std::vector<BreakoutEvent> FeedAll(SignificantBreakoutEngine& engine,
                                   const std::vector<FootprintCandle>& candles,
                                   const SignificantBreakoutEngine::TrendFilter& filter = {}) {
  std::vector<BreakoutEvent> events;
  for (size_t i = 0; i < candles.size(); ++i) {
    for (BreakoutEvent& event : engine.ProcessClosedBar(static_cast<int32_t>(i), candles, filter)) {
      events.push_back(std::move(event));
    }
  }
  return events;
}

BreakoutLevel Level(double price, BreakoutLevelType type, int pivot,
                    std::optional<int> crossed = std::nullopt) {
  BreakoutLevel level(price, type, pivot);
  if (crossed) level.SetCrossedAtBar(*crossed);
  return level;
}

constexpr auto kResistance = BreakoutLevelType::Resistance;
constexpr auto kSupport = BreakoutLevelType::Support;

// Candles 0 to 3 are in, so 4 is the only index accepted next. After both refusals the series
// continues from 4 and still gives its one event at candle 14, which shows that the failed calls
// left the state alone.
TEST(SignificantBreakoutEngineTest, ACandleOutOfOrderIsRefusedBeforeAnythingChanges) {
  const std::vector<FootprintCandle> candles = BreakoutSeries(2, 13);
  SignificantBreakoutEngine engine = Engine(2, 2);
  for (int i = 0; i < 4; ++i) engine.ProcessClosedBar(i, candles);
  try {
    engine.ProcessClosedBar(5, candles);
    FAIL() << "no failure";
  } catch (const InvalidOperationError& error) {
    EXPECT_STREQ(error.what(), "Se esperaba la vela 4 y llego la 5.");
  }
  // The index is right this time, but a span of four candles ends at index 3.
  EXPECT_THROW(engine.ProcessClosedBar(4, std::span(candles).first(4)), ArgumentOutOfRangeError);
  for (int i = 4; i < static_cast<int>(candles.size()); ++i) {
    EXPECT_EQ(engine.ProcessClosedBar(i, candles).size(), i == 14 ? 1u : 0u) << i;
  }
}

TEST(SignificantBreakoutEngineTest, AStrongBreakoutLeavingAGapIsSignalledWithItsLineAndBox) {
  SignificantBreakoutEngine engine = Engine(2, 2);
  const std::vector<BreakoutEvent> events = FeedAll(engine, BreakoutSeries(2, 13));
  const BreakoutLevel level = Level(105, kResistance, 2, 13);
  // The gap lies between the high of candle 12, at 101, and the low of candle 14, at 108. The box
  // starts at the breakout candle, 13, although the event is dated 14.
  const FvgBox box{13, 19, 108, 101, kResistance, false};
  EXPECT_EQ(events, (std::vector<BreakoutEvent>{{14, level, box, false}}));
  EXPECT_TRUE(events[0].IsBullish());
  EXPECT_EQ(engine.ResolvedLines(), (std::vector<BreakoutLine>{{105, kResistance, 2, 13, false}}));
  EXPECT_EQ(engine.FvgBoxes(), std::vector<FvgBox>{box});
  EXPECT_TRUE(engine.ActiveLevels().empty());
  EXPECT_TRUE(engine.CrossedLevelsWithoutSignal().empty());
}

TEST(SignificantBreakoutEngineTest, ABreakWithoutEveryConditionLeavesTheLevelUnsignalled) {
  struct Case {
    const char* name;
    int breakout;
    Bar b;
    Bar c;
  };
  // Each row spoils one condition and leaves the level crossed. In the third the last low only
  // equals the earlier high of 101, which is no gap; in the fourth the body is just 0.5, though
  // the low of 105.5 does leave a gap.
  const Case cases[] = {
      // The breakout candle 12 has no ATR yet: the first one is stored on candle 13.
      {"before candle 14", 12, kBreakout, kGap},
      {"opening above the level", 13, {106, 111, 105.5, 110}, kGap},
      {"no gap", 13, kBreakout, {110, 112, 101, 111}},
      {"a small body", 13, {104.75, 105.5, 104.5, 105.25}, {105.5, 106, 105.5, 106}},
  };
  for (const Case& c : cases) {
    SignificantBreakoutEngine engine = Engine(2, 2);
    EXPECT_TRUE(FeedAll(engine, BreakoutSeries(2, c.breakout, c.b, c.c)).empty()) << c.name;
    EXPECT_TRUE(engine.ActiveLevels().empty()) << c.name;
    EXPECT_EQ(engine.CrossedLevelsWithoutSignal(),
              std::vector<BreakoutLevel>{Level(105, kResistance, 2, c.breakout)})
        << c.name;
    EXPECT_TRUE(engine.ResolvedLines().empty()) << c.name;
    EXPECT_TRUE(engine.FvgBoxes().empty()) << c.name;
  }
}

TEST(SignificantBreakoutEngineTest, ATrendFilterThatRefusesLeavesTheLevelUnsignalled) {
  SignificantBreakoutEngine engine = Engine(2, 2);
  std::vector<std::pair<int32_t, bool>> asked;
  const auto refuse = [&asked](int32_t candle, bool bullish) {
    asked.emplace_back(candle, bullish);
    return false;
  };
  EXPECT_TRUE(FeedAll(engine, BreakoutSeries(2, 13), refuse).empty());
  // The filter is asked once, about the confirming candle 14 and not the breakout candle 13, and a
  // refused level is not tried again.
  EXPECT_EQ(asked, (std::vector<std::pair<int32_t, bool>>{{14, true}}));
  EXPECT_EQ(engine.CrossedLevelsWithoutSignal(),
            std::vector<BreakoutLevel>{Level(105, kResistance, 2, 13)});
  EXPECT_TRUE(engine.ResolvedLines().empty());
  EXPECT_TRUE(engine.FvgBoxes().empty());
}

TEST(SignificantBreakoutEngineTest, ABreakOfAPivotMoreThanFiftyCandlesOldIsExpired) {
  // The pivot at candle 2, confirmed `age` candles later.
  for (const auto& [age, expired] : {std::pair{50, false}, std::pair{51, true}}) {
    SignificantBreakoutEngine engine = Engine(2, 2);
    // The breakout sits at age + 1 and is confirmed at age + 2, which is `age` candles after the
    // pivot at 2. An expired break still gives its event, only flagged.
    const std::vector<BreakoutEvent> events = FeedAll(engine, BreakoutSeries(2, age + 1));
    ASSERT_EQ(events.size(), 1u) << age;
    EXPECT_EQ(events[0].ConfirmBar, age + 2) << age;
    EXPECT_EQ(events[0].IsExpired, expired) << age;
    EXPECT_EQ(events[0].Box.IsExpired, expired) << age;
    EXPECT_EQ(engine.ResolvedLines().at(0).IsExpired, expired) << age;
  }
}

TEST(SignificantBreakoutEngineTest, EachSideKeepsItsNewestLevels) {
  // Peaks rising by one from 102 at the odd candles and troughs falling by one from 98 at the
  // even ones: six pivot highs (1 .. 11) and five pivot lows (2 .. 10) are known by candle 12.
  std::vector<Bar> bars = {kFlat};
  // Both divisions are integer ones, so the peaks run from 102 to 107. Closes stay at 100, so no
  // level is broken on the way, and the trough at candle 12 has no candle after it to confirm it.
  for (int k = 1; k <= 12; ++k) {
    bars.push_back(k % 2 == 1 ? Bar{100, 101.0 + (k + 1) / 2, 99.5, 100}
                              : Bar{100, 100.5, 99.0 - k / 2, 100});
  }
  SignificantBreakoutEngine engine = Engine(1, 1);
  FeedAll(engine, test::PriceCandles(bars));
  std::vector<std::pair<BreakoutLevelType, int32_t>> kept;
  for (const BreakoutLevel& level : engine.ActiveLevels()) {
    kept.emplace_back(level.Type(), level.PivotBar());
  }
  // Five levels are kept per side, so the oldest high, at candle 1, is gone while all five lows
  // remain. Both sides share one list, ordered by pivot.
  EXPECT_EQ(kept, (std::vector<std::pair<BreakoutLevelType, int32_t>>{
                      {kSupport, 2},
                      {kResistance, 3},
                      {kSupport, 4},
                      {kResistance, 5},
                      {kSupport, 6},
                      {kResistance, 7},
                      {kSupport, 8},
                      {kResistance, 9},
                      {kSupport, 10},
                      {kResistance, 11},
                  }));
}

TEST(SignificantBreakoutEngineTest, AnEqualHighMayFollowAPivotButNotPrecedeIt) {
  struct Case {
    const char* name;
    std::vector<int> highs;  // candles reaching 105
    std::vector<int> pivots;
  };
  // With 31 candles, a pivot at 20 has just the ten later candles it needs. In the second row
  // candles 10 and 20 are exactly ten apart: 20 is refused for the equal high before it, while 10
  // tolerates the one after.
  const Case cases[] = {
      {"alone", {20}, {20}},
      {"ten candles after an equal high", {10, 20}, {10}},
  };
  for (const Case& c : cases) {
    std::vector<Bar> bars(31, kFlat);
    for (const int high : c.highs) bars[static_cast<size_t>(high)] = kPivotHigh;
    SignificantBreakoutEngine engine;  // ten candles on each side
    FeedAll(engine, test::PriceCandles(bars));
    std::vector<int> pivots;
    for (const BreakoutLevel& level : engine.ActiveLevels()) pivots.push_back(level.PivotBar());
    EXPECT_EQ(pivots, c.pivots) << c.name;
  }
}

}  // namespace
}  // namespace vc::core
