/*
 * Feeds hand-made ranges, sawtooths and seeded random walks to SmcEngine and checks the pivots,
 * breaks, equal levels and period extremes it collects. The nested Leg and Cross are tried on
 * their own first, then the engine as a whole. Bars go in one after another, and the bar numbers
 * in the expected results are positions in that feed, counted from 0. A pivot becomes known once
 * its window of later bars has passed, so several expectations depend on where the feeding stops.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "SmcBars.h"
#include "core/structure/SmcEngine.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

using test::HandSwings;
using test::HighLow;
using test::MidBars;
using test::WalkBars;

// Returns the engine with all bars processed, so a test sees the end state; tests that need a
// state in between call Process themselves.
SmcEngine Fed(const std::vector<SmcBar>& bars, int swing_length, bool filter = false,
              int equal_length = 3) {
  SmcEngine engine(swing_length, equal_length, 0.1, filter);
  for (const SmcBar& bar : bars) engine.Process(bar);
  return engine;
}

// Keeps the engine's order, so comparing the result with an expected vector checks the order of
// the breaks as well.
std::vector<StructureBreak> Breaks(const SmcEngine& engine, bool internal) {
  std::vector<StructureBreak> found;
  for (const StructureBreak& b : engine.StructureBreaks()) {
    if (b.IsInternal == internal) found.push_back(b);
  }
  return found;
}

TEST(SmcEngineTest, ALegReportsOnlyTheLowOfARisingSeriesOnTheBarOfItsWindow) {
  for (const int window : {1, 3, 5, 50}) {
    SCOPED_TRACE(window);
    std::vector<HighLow> rising;
    std::vector<HighLow> falling;
    for (int i = 0; i < 80; ++i) {
      rising.push_back({100.0 + i, 99.0 + i});
      falling.push_back({100.0 - i, 99.0 - i});
    }
    const std::vector<SmcBar> up = MidBars(rising);
    const std::vector<SmcBar> down = MidBars(falling);
    SmcEngine::Leg up_leg(window);
    SmcEngine::Leg down_leg(window);
    for (int i = 0; i < 80; ++i) {
      // Bar 0 has the lowest low, which is settled once a full window of later bars exists: with a
      // window of 3 the 1 comes on bar 3. Later bars give 0 because the leg does not turn again.
      EXPECT_EQ(up_leg.Update(i, up), i == window ? 1 : 0) << "bar " << i;
      // Bar 0's high stands above all later highs, yet nothing is reported: the result marks a
      // turn, and a fall from the very start is not one.
      EXPECT_EQ(down_leg.Update(i, down), 0) << "bar " << i;
    }
  }
}

TEST(SmcEngineTest, APivotHighMustBeStrictlyAboveTheFollowingWindow) {
  // A pivot low at bar 0, then bar 2's high of 12 is a pivot unless a later bar of its window
  // reaches 12 too.
  struct Case {
    double ThirdHigh;
    int Change;
  };
  for (const Case& c : {Case{11, -1}, Case{12, 0}}) {
    const std::vector<SmcBar> bars =
        MidBars({{10, 5}, {11, 6}, {12, 7}, {c.ThirdHigh, 6}, {11, 6}});
    SmcEngine::Leg leg(2);
    std::vector<int> changes;
    for (int i = 0; i < 5; ++i) changes.push_back(leg.Update(i, bars));
    // Bar 0's low of 5 lies below 6 and 7, so bar 2 reports 1. Bar 2's high of 12 is judged on bar
    // 4, two bars later: against 11 and 11 it gives -1, against 12 and 11 the tie leaves 0.
    EXPECT_EQ(changes, (std::vector<int>{0, 0, 1, 0, c.Change})) << c.ThirdHigh;
  }
}

TEST(SmcEngineTest, ACrossComparesThePreviousCloseWithThePreviousBarsLevel) {
  struct Call {
    std::optional<double> PreviousClose;
    double Close;
    std::optional<double> Level;
    bool Expected;
  };
  struct Case {
    bool Bullish;
    std::vector<Call> Calls;
  };
  const Case cases[] = {
      // No previous close, then a plain cross over 11.
      {true, {{std::nullopt, 10, 11, false}, {10, 12, 11, true}, {12, 13, 11, false}}},
      // A new, lower level on the crossing bar: the close is measured against it, the previous
      // close against the level the previous bar held.
      {true, {{9, 9, 15, false}, {9, 12, 11, true}}},
      // An absent level breaks the chain for one bar.
      {true, {{9, 9, 11, false}, {9, 9, std::nullopt, false}, {9, 12, 11, false}}},
      {false, {{std::nullopt, 12, 11, false}, {12, 10, 11, true}, {10, 9, 11, false}}},
      {false, {{13, 13, 8, false}, {13, 10, 11, true}}},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh Cross, since the level of one call is carried over to the next. With
    // no level held yet, the first call of each case expects false. In the third case the step
    // from 9 to 12 would cross 11, but the call before it had no level.
    SmcEngine::Cross cross;
    for (size_t i = 0; i < c.Calls.size(); ++i) {
      const Call& call = c.Calls[i];
      EXPECT_EQ(cross.Crosses(call.PreviousClose, call.Close, call.Level, c.Bullish), call.Expected)
          << "call " << i << (c.Bullish ? " bullish" : " bearish");
    }
  }
}

TEST(SmcEngineTest, TooFewBarsGiveNoSwingPivotBreakOrTrailingExtreme) {
  // A swing length of 10 needs bar 10 to confirm bar 0, and the feed ends at bar 9. The internal
  // scale has a shorter window, so its breaks are left out of the checks.
  const SmcEngine engine = Fed(WalkBars(10, false), 10);
  EXPECT_TRUE(engine.SwingPoints().empty());
  EXPECT_TRUE(Breaks(engine, false).empty());
  EXPECT_FALSE(engine.TrailingTop());
  EXPECT_FALSE(engine.TrailingBottom());
  EXPECT_EQ(engine.SwingTrend(), 0);
}

TEST(SmcEngineTest, SwingPivotsAreLabelledAndANewSwingHighResetsTheTrailingTop) {
  const std::vector<SmcBar> bars = HandSwings();
  SmcEngine engine(2, 3, 0.1, false);
  // Stops at bar 11, one bar before the high of bar 10 is confirmed, to see the old top of 20
  // still in place.
  for (int i = 0; i < 12; ++i) engine.Process(bars[static_cast<size_t>(i)]);
  EXPECT_EQ(engine.TrailingTop(), 20.0);
  EXPECT_EQ(engine.TrailingTopBar(), 3);
  engine.Process(bars[12]);
  EXPECT_EQ(engine.TrailingTop(), 16.0);  // lower than the earlier top, still the new one
  EXPECT_EQ(engine.TrailingTopBar(), 10);
  EXPECT_EQ(engine.TrailingAnchorBar(), 10);
  for (size_t i = 13; i < bars.size(); ++i) engine.Process(bars[i]);
  // The first low and the first high have no earlier pivot to compare with and read HL and LH.
  // After that 8 is below 9 (LL), 16 below 20 (LH) and 9 above 8 (HL).
  EXPECT_EQ(engine.SwingPoints(), (std::vector<SwingPoint>{{false, 0, 9, "HL"},
                                                           {true, 3, 20, "LH"},
                                                           {false, 7, 8, "LL"},
                                                           {true, 10, 16, "LH"},
                                                           {false, 12, 9, "HL"}}));
  // The first swing break is a BOS, the opposite one after it a CHoCH.
  EXPECT_EQ(Breaks(engine, false), (std::vector<StructureBreak>{{false, true, false, 10, 15, 16},
                                                                {false, false, true, 12, 16, 9}}));
  EXPECT_EQ(engine.SwingTrend(), -1);
}

TEST(SmcEngineTest, BreaksOfAWalkFollowTheirRules) {
  const std::vector<SmcBar> bars = WalkBars(3000, false);
  const SmcEngine engine = Fed(bars, 10);
  ASSERT_GT(Breaks(engine, true).size(), 10u);
  ASSERT_GT(Breaks(engine, false).size(), 5u);
  // Scale and direction belong to the key because one bar may be a pivot on both scales, or both a
  // high and a low.
  std::set<std::tuple<bool, bool, int>> pivots;
  int previous_bar = -1;
  bool previous_internal = true;
  for (const bool internal : {true, false}) {
    // Each scale has its own trend. Starting at 0, it matches neither -1 nor 1, so the first break
    // of a scale must be a BOS.
    int trend = 0;
    for (const StructureBreak& b : Breaks(engine, internal)) {
      // One break per pivot level, against the trend it is a CHoCH.
      EXPECT_TRUE(pivots.insert({b.IsInternal, b.IsBullish, b.PivotBar}).second) << ToString(b);
      EXPECT_EQ(b.IsChoch, trend == (b.IsBullish ? -1 : 1)) << ToString(b);
      trend = b.IsBullish ? 1 : -1;
      const SmcBar& bar = bars[static_cast<size_t>(b.BreakBar)];
      EXPECT_TRUE(b.IsBullish ? bar.Close > b.Level : bar.Close < b.Level) << ToString(b);
    }
  }
  // In bar order, the internal breaks of a bar before its swing breaks.
  for (const StructureBreak& b : engine.StructureBreaks()) {
    EXPECT_TRUE(b.BreakBar > previous_bar ||
                (b.BreakBar == previous_bar && (previous_internal || !b.IsInternal)));
    previous_bar = b.BreakBar;
    previous_internal = b.IsInternal;
  }
}

TEST(SmcEngineTest, AnInternalPivotAtTheSwingPivotsLevelNeverBreaksOnItsOwn) {
  // With a swing length of 5 both scales find the same pivots.
  const SmcEngine engine = Fed(WalkBars(3000, false), SmcEngine::InternalLength);
  // Swing breaks must exist, or the empty internal list below would prove nothing about the shared
  // levels.
  EXPECT_FALSE(Breaks(engine, false).empty());
  EXPECT_TRUE(Breaks(engine, true).empty());
}

TEST(SmcEngineTest, EqualWicksPassNoInternalBreakThroughTheConfluenceFilter) {
  const std::vector<SmcBar> bars = WalkBars(3000, true);
  const SmcEngine open = Fed(bars, 10, false);
  const SmcEngine filtered = Fed(bars, 10, true);
  // Without the filter the same bars do give internal breaks, so their absence below is the
  // filter's work.
  EXPECT_FALSE(Breaks(open, true).empty());
  EXPECT_TRUE(Breaks(filtered, true).empty());
  EXPECT_EQ(Breaks(filtered, false), Breaks(open, false));  // swing breaks are not filtered
}

TEST(SmcEngineTest, WindowsBelowOneActAsOne) {
  const std::vector<SmcBar> bars = WalkBars(600, false);
  const SmcEngine one = Fed(bars, 1, false, 1);
  // The first two pairs lower the swing length and the last one the equal length, so each limit is
  // tested by itself against the run with both at 1.
  for (const auto& [swing, equal] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{1, 0}}) {
    const SmcEngine engine = Fed(bars, swing, false, equal);
    EXPECT_EQ(engine.StructureBreaks(), one.StructureBreaks()) << swing << " " << equal;
    EXPECT_EQ(engine.SwingPoints(), one.SwingPoints());
    EXPECT_EQ(engine.EqualLevels(), one.EqualLevels());
  }
}

// A sawtooth of 10-bar cycles 50 points high; the peak of cycle k is moved by k × peak_step.
std::vector<SmcBar> Sawtooth(int count, double peak_step) {
  std::vector<HighLow> ranges;
  for (int i = 0; i < count; ++i) {
    const int phase = i % 10;
    double middle = 100.0 + 10.0 * (phase <= 5 ? phase : 10 - phase);
    // Whole-number division gives the cycle: bar 25 is in cycle 2, and with a step of 0.25 its
    // middle is 150.5 instead of 150. Troughs are not moved, so their lows stay equal at 99.5.
    if (phase == 5) middle += peak_step * (i / 10);
    ranges.push_back({middle + 0.5, middle - 0.5});
  }
  return MidBars(ranges);
}

TEST(SmcEngineTest, EqualLevelsNeedTheAtrAndAPivotThatDidNotSweepTheFirst) {
  EXPECT_TRUE(Fed(Sawtooth(199, 0), 50).EqualLevels().empty());  // no ATR before bar 199

  struct Case {
    double PeakStep;
    bool Highs;
  };
  // Peaks rising by 0.25 sweep the one before and are not equal highs; peaks falling by 0.25 stay
  // within the tolerance and are.
  for (const Case& c : {Case{0, true}, Case{0.25, false}, Case{-0.25, true}}) {
    SCOPED_TRACE(c.PeakStep);
    const SmcEngine engine = Fed(Sawtooth(300, c.PeakStep), 50);
    bool highs = false;
    bool lows = false;
    for (const EqualLevel& level : engine.EqualLevels()) {
      // The second pivot is confirmed 3 bars after it, the equal length used by Fed, and that bar
      // must already have an ATR.
      EXPECT_GE(level.SecondBar + 3, 199);
      EXPECT_EQ(level.SecondBar - level.FirstBar, 10);
      // The label sits halfway between two neighbouring peaks or troughs, which are 10 bars apart.
      EXPECT_EQ(level.LabelBar, level.FirstBar + 5);
      (level.IsHigh ? highs : lows) = true;
    }
    EXPECT_EQ(highs, c.Highs);
    EXPECT_TRUE(lows);
  }
}

TEST(SmcEngineTest, PeriodsCloseWhenTheTradingDateMoves) {
  using namespace std::chrono;
  const CalendarDate first = 2025y / January / 16;
  const CalendarDate second = 2025y / January / 17;
  SmcEngine engine(50, 3, 0.1, false);
  // The open time stays 0 throughout, so the trading date alone can close a period.
  const auto feed = [&](double high, double low, CalendarDate date) {
    engine.Process(SmcBar{0, low, high, low, low, date});
  };
  feed(10, 5, first);
  feed(12, 4, first);
  feed(12, 4, first);  // ties keep the earlier bar
  feed(11, 6, first);
  EXPECT_FALSE(engine.PreviousPeriod("day"));
  // The day is complete when the first bar of another date arrives; its own 9 and 8 do not enter
  // the closed day's levels.
  feed(9, 8, second);
  EXPECT_EQ(engine.PreviousPeriod("day"), (PeriodLevels{12, 1, 4, 1}));
  EXPECT_FALSE(engine.PreviousPeriod("week"));  // Thursday and Friday share a week
  EXPECT_FALSE(engine.PreviousPeriod("month"));
  // An unknown period name is an error, unlike a known period that has not closed yet, which gives
  // an empty result.
  EXPECT_THROW(engine.PreviousPeriod("year"), KeyNotFoundError);
}

}  // namespace
}  // namespace vc::core
