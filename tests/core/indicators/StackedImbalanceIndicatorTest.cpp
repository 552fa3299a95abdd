/*
 * Finds runs of neighbouring price levels where one side heavily outtrades the other diagonally,
 * and turns them into horizontal lines that last until price returns. The checks climb through the
 * stages in order: the verdict on one level, StacksOf for the runs in one candle, Detect for later
 * candles touching a stack, and ComputeClosed with BuildOverlay for the drawn segments. Candles
 * are built by hand on a one-point grid, so a tick number and its price are the same figure.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/indicators/StackedImbalanceIndicator.h"
#include "core/marketdata/FrozenCandle.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

using test::Cell;
using test::MakeFootprint;

// Buyers at `from` and the n - 1 ticks above it, each well over 3 x the one contract sold one
// tick below, on a one-point grid: n buy imbalances in a row.
std::vector<Cell> BuyRun(int32_t from, int n) {
  // The extra cell gives the lowest level a sold contract beneath it. Without it nothing would
  // have traded below `from`, that level would not count, and the run would be one short.
  std::vector<Cell> cells = {{from - 1, 0, 1}};
  for (int i = 0; i < n; ++i) cells.push_back({from + i, 10, 1});
  return cells;
}

// Cells are given as tick, bought volume, sold volume. A buy is weighed against the sells one tick
// below it, a sell against the buys one tick above.
struct ImbalanceCase {
  const char* Name;
  std::vector<Cell> Cells;
  StackedImbalanceSettings Settings;
  bool Buy;  // tests a buy at 11, else a sell at 10
  bool Expected;
};

TEST(StackedImbalanceIndicatorTest, TheDiagonalRuleIsTheFootprintsRule) {
  // With no minimum volume the ratio alone decides. The cases that pass {} keep the default
  // minimum, which refuses 4 and admits 5.
  const StackedImbalanceSettings any_volume{.MinVolume = 0};
  const ImbalanceCase cases[] = {
      {"empty sell cell below counts as 1", {{10, 5, 0}, {11, 3, 0}}, any_volume, true, true},
      {"under 3 x 1", {{10, 5, 0}, {11, 2.9, 0}}, any_volume, true, false},
      {"under MinVolume", {{10, 5, 0}, {11, 4, 0}}, {}, true, false},
      {"at MinVolume", {{10, 5, 0}, {11, 5, 0}}, {}, true, true},
      {"3 x the sells below", {{10, 0, 2}, {11, 6, 0}}, {}, true, true},
      {"under 3 x the sells below", {{10, 0, 2}, {11, 5.9, 0}}, {}, true, false},
      {"nothing traded below", {{11, 50, 0}}, {}, true, false},
      {"a buy cell above under 1 counts as 1", {{10, 0, 3}, {11, 0.5, 0}}, any_volume, false, true},
      {"under 3 x the buys above", {{10, 0, 5.9}, {11, 2, 0}}, {}, false, false},
      {"nothing traded above", {{10, 0, 50}}, {}, false, false},
  };
  for (const ImbalanceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const FootprintCandle candle = MakeFootprint({0, 10, 11, 10, 11}, c.Cells);
    const FrozenCandle frozen(candle);
    const double ratio = c.Settings.Ratio;
    const double min_volume = c.Settings.MinVolume;
    // Both the indicator and FrozenCandle are asked the same question and must give the same
    // verdict, so a change to the rule in one has to be made in the other.
    if (c.Buy) {
      EXPECT_EQ(StackedImbalanceIndicator::IsBuyImbalance(candle, 11, ratio, min_volume),
                c.Expected);
      // For instance, 6 bought at 11 over 2 sold at 10 is exactly 3 x 2 and passes, while 5.9 does
      // not: the threshold is inclusive.
      EXPECT_EQ(frozen.IsBuyImbalance(11, ratio, min_volume), c.Expected);
    } else {
      EXPECT_EQ(StackedImbalanceIndicator::IsSellImbalance(candle, 10, ratio, min_volume),
                c.Expected);
      EXPECT_EQ(frozen.IsSellImbalance(10, ratio, min_volume), c.Expected);
    }
  }
}

// An expected stack reads as side (1 buy, -1 sell), price, number of levels, candle time and time
// of the touch, with no value while untouched. A buy stack is priced at its lowest level and a
// sell stack at its highest.
struct StacksCase {
  const char* Name;
  std::vector<Cell> Cells;
  int32_t StackedLevels;
  std::vector<StackedImbalance> Expected;
};

TEST(StackedImbalanceIndicatorTest, ACandleStacksRunsOfAtLeastStackedLevelsBuysFirst) {
  std::vector<Cell> split = BuyRun(11, 3);
  // The contract sold here also serves the second run: it is what the 10 bought at 15 are compared
  // with.
  split.push_back({14, 0, 1});  // no buyers: the run breaks here
  for (int32_t p = 15; p <= 17; ++p) split.push_back({p, 10, 1});
  // Sells at 10 to 12 over a one-contract ask above them, then buys at 14 to 16 over an empty
  // bid below: the sell stack lies lower but comes second.
  const std::vector<Cell> both = {{10, 0, 10}, {11, 0, 10}, {12, 0, 10}, {13, 1, 0},
                                  {14, 10, 0}, {15, 10, 0}, {16, 10, 0}};
  const StacksCase cases[] = {
      {"three in a row", BuyRun(11, 3), 3, {{1, 11, 3, 0, std::nullopt}}},
      {"two in a row", BuyRun(11, 2), 3, {}},
      {"four in a row needing four", BuyRun(11, 4), 4, {{1, 11, 4, 0, std::nullopt}}},
      {"three in a row needing four", BuyRun(11, 3), 4, {}},
      {"two runs split by one level",
       split,
       3,
       {{1, 11, 3, 0, std::nullopt}, {1, 15, 3, 0, std::nullopt}}},
      {"buys before sells", both, 3, {{1, 14, 3, 0, std::nullopt}, {-1, 12, 3, 0, std::nullopt}}},
      {"any run with a count below one", BuyRun(11, 1), INT32_MIN, {{1, 11, 1, 0, std::nullopt}}},
      {"no run reaches the largest count", BuyRun(11, 3), INT32_MAX, {}},
  };
  for (const StacksCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const FootprintCandle candle = MakeFootprint({0, 10, 17, 9, 17}, c.Cells);
    // The volume minimum and ratio stay at their defaults, which the 10-contract cells clear, so
    // the required count is the one setting that varies between cases.
    EXPECT_EQ(StackedImbalanceIndicator::StacksOf(candle, {.StackedLevels = c.StackedLevels}),
              c.Expected);
  }
}

// The input is unsorted and holds 6 twice: 5, 6, 6, 7 become the single run 5 to 7. The extreme
// ticks must stand alone, and a neighbour test that added 1 to INT32_MAX would overflow, which is
// undefined for signed integers.
TEST(StackedImbalanceIndicatorTest, RunsAreCutAtGapsAcrossTheWholeTickRange) {
  EXPECT_EQ(StackedImbalanceIndicator::ContiguousRuns({7, INT32_MAX, 5, INT32_MIN, 6, 9, 6}),
            (std::vector<TickRun>{{INT32_MIN, INT32_MIN}, {5, 7}, {9, 9}, {INT32_MAX, INT32_MAX}}));
  EXPECT_TRUE(StackedImbalanceIndicator::ContiguousRuns({}).empty());
}

TEST(StackedImbalanceIndicatorTest, ALaterCandleReachingThePriceTouchesTheStack) {
  const FootprintCandle stack = MakeFootprint({0, 10, 13, 10, 13}, BuyRun(11, 3));  // at 11
  // Its single cell trades 1 against 1, so a later candle can touch a stack but never forms one of
  // its own. Lows are whole numbers here, so the cast to a tick loses nothing.
  const auto later = [](double time, double high, double low) {
    return MakeFootprint({time, low, high, low, high}, {{static_cast<int32_t>(low), 1, 1}});
  };
  // A high equal to the price touches; the touch is kept in the order touches happen.
  EXPECT_EQ(StackedImbalanceIndicator::Detect(
                std::vector<FootprintCandle>{stack, later(300, 15, 12), later(600, 11, 9)}, {}),
            (std::vector<StackedImbalance>{{1, 11, 3, 0, 600}}));
  // The high of 10.5 stays under the line at 11, so the stack remains without a touch time.
  EXPECT_EQ(StackedImbalanceIndicator::Detect(
                std::vector<FootprintCandle>{stack, later(300, 10.5, 9)}, {}),
            (std::vector<StackedImbalance>{{1, 11, 3, 0, std::nullopt}}));
  // Touched stacks first, in touch order, then the untouched ones in creation order.
  const FootprintCandle upper = MakeFootprint({300, 20, 23, 20, 23}, BuyRun(21, 3));  // at 21
  // The candle at 600 spans 16 to 21 and meets the line at 21 only; the one at 900 spans 11 to 12
  // and meets the older line at 11. The newer stack is therefore listed first.
  EXPECT_EQ(
      StackedImbalanceIndicator::Detect(
          std::vector<FootprintCandle>{stack, upper, later(600, 21, 16), later(900, 12, 11)}, {}),
      (std::vector<StackedImbalance>{{1, 21, 3, 300, 600}, {1, 11, 3, 0, 900}}));
}

TEST(StackedImbalanceIndicatorTest, UntouchedLinesEndThirtyBarsAfterTheFormingCandlesOpen) {
  const StackedImbalanceIndicator indicator;
  const Instrument& es = *Instruments::Get("ES");
  const FootprintCandle stack = MakeFootprint({0, 10, 13, 10, 13}, BuyRun(11, 3));
  const FootprintCandle sell_stack =
      MakeFootprint({300, 20, 20, 16, 16}, {{16, 0, 10}, {17, 0, 10}, {18, 0, 10}, {19, 1, 0}});
  // The forming candle reaches both prices yet touches nothing.
  const FootprintCandle forming = MakeFootprint({600, 15, 25, 5, 15}, {{15, 1, 1}});
  // The last candle of the input is the forming one. It is left out of both the search for stacks
  // and the touches, and supplies just its opening time.
  const std::vector<FootprintCandle> candles = {stack, sell_stack, forming};
  const OverlayPtr overlay = indicator.ComputeClosed(IndicatorInput(candles, es, Timeframes::M5),
                                                     StackedImbalanceSettings{});
  // An M5 bar lasts 300 seconds, so the lines end at 600 + 9000 = 9600.
  const double end = 600 + 30 * 300;
  // The sells at 16 to 18 form a run whose highest level is 18, hence the second line's price.
  EXPECT_EQ(overlay->Segments, (std::vector<Segment>{{0, 11, end, 11, "#a02ea67a", 0.75},
                                                     {300, 18, end, 18, "#a0d6584f", 0.75}}));
  EXPECT_FALSE(indicator.HasLivePart());

  // A lone candle counts as the forming one, so its three-level run draws nothing yet.
  const std::vector<FootprintCandle> forming_only = {stack};
  EXPECT_EQ(indicator.ComputeClosed(IndicatorInput(forming_only, es, Timeframes::M5),
                                    StackedImbalanceSettings{}),
            Overlay::Empty());
  // A touched line ends at the candle that touched it.
  EXPECT_EQ(StackedImbalanceIndicator::BuildOverlay({{-1, 18, 3, 300, 900}}, 1200, 300)->Segments,
            (std::vector<Segment>{{300, 18, 900, 18, "#a0d6584f", 0.75}}));
}

}  // namespace
}  // namespace vc::core
