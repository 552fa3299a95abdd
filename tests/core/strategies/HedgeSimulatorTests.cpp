/*
 * Checks the hedge simulator at three depths. Hand-made signals go straight into the replay, a
 * list of hand-drawn bars runs through the structure engine so that the breaking bars are known
 * beforehand, and a seeded random walk is compared with entry and exit times derived independently
 * from the engine's breaks. A hedge is a short position: it opens on a bearish swing BOS, closes
 * on a bullish internal break and gains when the price falls. Expected values are compared
 * exactly, so the bars are built from numbers that a double holds without rounding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/strategies/HedgeSimulator.h"

namespace vc::core {
namespace {

using Signals = std::vector<HedgeSignal>;
using Hedges = std::vector<SimulatedHedge>;

SimulatedHedge Closed(double entry, double entry_price, double exit, double exit_price) {
  return SimulatedHedge{entry, entry_price, exit, exit_price};
}
SimulatedHedge Open(double entry, double entry_price) {
  return SimulatedHedge{entry, entry_price, std::nullopt, std::nullopt};
}

TEST(HedgeSimulatorTest, ReplayOpensOnEntriesTheContextAllowsAndClosesOnExits) {
  const auto always = [](double) { return true; };
  const auto from_eight = [](double time) { return time >= 8; };
  struct Case {
    const char* Name;
    Signals Entries;
    Signals Exits;
    HedgeSimulator::Context Context;
    Hedges Expected;
  };
  // Signals are time and price pairs. An entry while a hedge is open is dropped, as is one the
  // context refuses; neither is kept for later. In the third case the exit at 10 closes the hedge
  // of 5, and the entry at 10 does not reopen one, so the exit at 20 has nothing to close. With
  // from_eight the entry at 5 is refused but the one at 12 passes, because the context sees each
  // entry's own time.
  const Case cases[] = {
      {"an exit before any entry is ignored", {{10, 50}}, {{5, 40}}, always, {Open(10, 50)}},
      {"two entries give one hedge", {{5, 50}, {7, 45}}, {{9, 44}}, always, {Closed(5, 50, 9, 44)}},
      {"an entry at an exit's time is only an exit",
       {{5, 50}, {10, 48}},
       {{10, 47}, {20, 46}},
       always,
       {Closed(5, 50, 10, 47)}},
      {"a refused entry is lost", {{5, 50}}, {{9, 40}}, from_eight, {}},
      {"the context is asked at the entry's time",
       {{5, 50}, {12, 49}},
       {},
       from_eight,
       {Open(12, 49)}},
      {"hedges follow one another",
       {{1, 50}, {3, 52}, {6, 51}},
       {{2, 49}, {7, 48}},
       always,
       {Closed(1, 50, 2, 49), Closed(3, 52, 7, 48)}},
      {"nothing in, nothing out", {}, {}, always, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HedgeSimulator::Replay(c.Entries, c.Exits, c.Context), c.Expected) << c.Name;
  }
}

TEST(HedgeSimulatorTest, StatsValueOpenHedgesAtThePrice) {
  const Hedges hedges = {Closed(1, 5000, 2, 4990), Open(3, 4995)};
  // At 5001 the closed hedge keeps 5000 - 4990 = 10 points and the open one stands at 4995 - 5001
  // = -6, which gives a total of 4 and one hedge in loss. At 4980 the open one gains 15, so none
  // is in loss.
  EXPECT_EQ(HedgeStats::Of(hedges, 5001), (HedgeStats{2, 1, 10 - 6}));
  EXPECT_EQ(HedgeStats::Of(hedges, 4980), (HedgeStats{2, 0, 10 + 15}));
  EXPECT_EQ(HedgeStats::Of({}, 5000), (HedgeStats{0, 0, 0}));
  EXPECT_EQ(hedges[1].PointsAt(5001), -6);
  EXPECT_EQ(hedges[0].PointsAt(1), 10);  // a closed hedge no longer follows the price
  EXPECT_TRUE(hedges[1].IsOpen());
}

constexpr double kStart = 1'736'935'200;  // 2025-01-15 10:00 UTC

// Swing length 2: a bullish swing BOS on bar 15, a bearish swing CHoCH on bar 16 and a bearish
// swing BOS on bar 21. Bars of one minute closing at the middle of their range.
std::vector<HedgeBar> HandBars() {
  const std::vector<std::pair<double, double>> ranges = {
      {10, 9}, {11, 10}, {12, 11}, {20, 12}, {15, 13}, {14, 12}, {13, 10}, {12, 8},
      {13, 9}, {14, 10}, {16, 11}, {15, 10}, {14, 9},  {13, 10}, {14, 11}, {18, 16},
      {17, 0}, {9, 1},   {8, 2},   {9, 3},   {10, 4},  {4, -4}};
  std::vector<HedgeBar> bars;
  double open = 9.5;
  for (size_t i = 0; i < ranges.size(); ++i) {
    const double time = kStart + 60.0 * static_cast<double>(i);
    // Bar 15 closes at (18 + 16) / 2 = 17, above the high of 16 on bar 10. Bar 16 closes at 8.5,
    // below the low of 9 on bar 12. The last bar closes at 0, the entry price the test expects.
    const double close = (ranges[i].first + ranges[i].second) / 2;
    bars.push_back(HedgeBar{time, time + 60, open, ranges[i].first, ranges[i].second, close});
    open = close;
  }
  return bars;
}

TEST(HedgeSimulatorTest, ASwingChochOpensNothingAndTheNextBosOpens) {
  const std::vector<HedgeBar> bars = HandBars();
  HedgeSettings settings;
  settings.SwingLength = 2;
  settings.ContextFilter = false;
  const SmcEngine engine = HedgeSimulator::RunEngine(bars, 2);
  const auto is_swing_bearish = [](const StructureBreak& b) {
    return !b.IsInternal && !b.IsBullish;
  };
  std::vector<StructureBreak> bearish;
  std::copy_if(engine.StructureBreaks().begin(), engine.StructureBreaks().end(),
               std::back_inserter(bearish), is_swing_bearish);
  // An ASSERT, because the lines below index both elements.
  ASSERT_EQ(bearish.size(), 2u);
  EXPECT_TRUE(bearish[0].IsChoch);
  EXPECT_EQ(bearish[0].BreakBar, 16);
  EXPECT_FALSE(bearish[1].IsChoch);
  EXPECT_EQ(bearish[1].BreakBar, 21);

  const Hedges hedges = HedgeSimulator::Run(bars, bars, {}, settings);
  ASSERT_EQ(hedges.size(), 1u);
  // The entry is stamped with the close of the breaking bar, not its open: bar 21 opens at kStart
  // + 1260 and the hedge at kStart + 1320.
  EXPECT_EQ(hedges[0], Open(bars[21].CloseTime, 0));
  EXPECT_EQ(HedgeSimulator::SignalAt(bars, 21), (HedgeSignal{bars[21].CloseTime, 0}));

  // As its own context the entry counts; a context whose last swing break (bar 15) was bullish
  // refuses it.
  settings.ContextFilter = true;
  EXPECT_EQ(HedgeSimulator::Run(bars, bars, bars, settings), hedges);
  // Bars 0 to 15, so the context ends on the bullish break and never sees the bearish ones.
  const std::vector<HedgeBar> bullish_context(bars.begin(), bars.begin() + 16);
  EXPECT_TRUE(HedgeSimulator::Run(bars, bars, bullish_context, settings).empty());
}

// A seeded random walk of M15 bars on a quarter-point grid.
std::vector<HedgeBar> WalkBars(int count, uint64_t seed) {
  // The raw output of mt19937_64 is fixed by the C++ standard, while the library's distributions
  // may differ between platforms. Taking remainders therefore gives the same walk everywhere;
  // changing the number or order of the draws gives another one.
  std::mt19937_64 rng(seed);
  std::vector<HedgeBar> bars;
  double close = 5000;
  for (int i = 0; i < count; ++i) {
    const double open = close;
    // The remainder is 0 to 16, so the close moves between -8 and +8 quarter points, at most 2
    // points a bar. Each wick below adds up to 4 quarters, which keeps high and low around both
    // open and close.
    close += 0.25 * (static_cast<double>(rng() % 17) - 8);
    const double high = std::max(open, close) + 0.25 * static_cast<double>(rng() % 5);
    const double low = std::min(open, close) - 0.25 * static_cast<double>(rng() % 5);
    const double time = kStart + 900.0 * i;
    bars.push_back(HedgeBar{time, time + 900, open, high, low, close});
  }
  return bars;
}

TEST(HedgeSimulatorTest, ASeededRunOpensOnSwingBearishBosAndClosesOnInternalBullishBreaks) {
  const std::vector<HedgeBar> bars = WalkBars(4000, 3);
  HedgeSettings settings;
  settings.SwingLength = 10;
  settings.ContextFilter = false;
  const SmcEngine engine = HedgeSimulator::RunEngine(bars, settings.SwingLength);
  std::vector<double> entry_times;
  std::vector<double> exit_times;
  bool choch_exit = false;
  for (const StructureBreak& b : engine.StructureBreaks()) {
    const double time = bars[static_cast<size_t>(b.BreakBar)].CloseTime;
    if (!b.IsInternal && !b.IsBullish && !b.IsChoch) entry_times.push_back(time);
    if (b.IsInternal && b.IsBullish) {
      exit_times.push_back(time);
      choch_exit = choch_exit || b.IsChoch;
    }
  }
  // Makes sure the seed covers an internal CHoCH among the exits; without one the run would only
  // show exits on a BOS.
  ASSERT_TRUE(choch_exit);

  const Hedges hedges = HedgeSimulator::Run(bars, bars, {}, settings);
  ASSERT_GT(hedges.size(), 3u);
  double last_exit = 0;
  for (size_t i = 0; i < hedges.size(); ++i) {
    const SimulatedHedge& hedge = hedges[i];
    EXPECT_NE(std::find(entry_times.begin(), entry_times.end(), hedge.EntryTime),
              entry_times.end());
    // Strictly later, since an entry at the very time of an exit must not reopen. The initial 0
    // lies before every bar, so the first hedge passes.
    EXPECT_GT(hedge.EntryTime, last_exit);
    if (hedge.IsOpen()) {
      // An open hedge blocks further entries, so it can only be the last in the list.
      EXPECT_EQ(i, hedges.size() - 1);
      break;
    }
    // Closed at the first exit after its entry.
    const auto exit = std::upper_bound(exit_times.begin(), exit_times.end(), hedge.EntryTime);
    ASSERT_NE(exit, exit_times.end());
    EXPECT_EQ(hedge.ExitTime, *exit);
    last_exit = *hedge.ExitTime;
  }

  // The exit engine over a list of its own gives the same as the shared one.
  const std::vector<HedgeBar> copy = bars;
  EXPECT_EQ(HedgeSimulator::Run(bars, copy, {}, settings), hedges);

  // A context that has never broken gives nothing; the entry bars as context count their own
  // break at the entry's close, so every entry passes.
  settings.ContextFilter = true;
  EXPECT_TRUE(HedgeSimulator::Run(bars, bars, {}, settings).empty());
  EXPECT_EQ(HedgeSimulator::Run(bars, bars, bars, settings), hedges);
}

}  // namespace
}  // namespace vc::core
