/*
 * Flags candles that closed away from a wick where most of the volume traded in the candle's own
 * direction, and marks them with an arrow and a text tag. Detect judges one candle, Analyze
 * collects the hits by candle time, and BuildOverlay turns those findings into markers.
 * ComputeClosed covers the finished candles and ComputeLive the forming one, so a candle moves
 * from the live overlay to the closed one when the next opens.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "core/indicators/TrappedTradersIndicator.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

using test::Cell;
using test::MakeFootprint;

struct TrapCase {
  const char* Name;
  // Given as time, open, high, low, close. The close against the open gives the direction, and
  // with it which wick is examined: the upper for a rising candle, the lower for a falling one.
  test::CandleBar Bar;
  std::vector<Cell> Cells;
  // No value means the candle is not trapped. Otherwise it holds whether the candle rose, the
  // rounded share in percent, the high and the low.
  std::optional<TrappedCandle> Expected;
};

TEST(TrappedTradersIndicatorTest, DetectsAWickTradedInTheCandlesDirection) {
  // Defaults: 80 % of the wick in the candle's direction, a wick of 25 % of the range, 3 traded
  // levels and 10 % of the volume. Rising candles on a one-point grid close at 16 unless said.
  const TrapCase cases[] = {
      {"three bought levels above the close",
       {0, 10, 20, 10, 16},
       {{10, 5, 5}, {17, 10, 0}, {18, 10, 0}, {20, 10, 0}},
       TrappedCandle{true, 100, 20, 10}},
      // Ticks 18 and 19 inside the wick never traded: two levels.
      {"two traded levels", {0, 10, 20, 10, 16}, {{10, 5, 5}, {17, 10, 0}, {20, 10, 0}}, {}},
      {"79.5 % rounds up to the threshold",
       {0, 10, 20, 10, 16},
       {{10, 5, 5}, {17, 79.5, 0}, {18, 0, 10.5}, {19, 0, 10}},
       TrappedCandle{true, 80, 20, 10}},
      {"79.4 % rounds down below it",
       {0, 10, 20, 10, 16},
       {{10, 5, 5}, {17, 79.4, 0}, {18, 0, 10.6}, {19, 0, 10}},
       {}},
      {"falling candle sold into its lower wick",
       {0, 20, 20, 10, 14},
       {{10, 1, 9}, {11, 1, 9}, {12, 0, 10}, {16, 5, 5}},
       TrappedCandle{false, 93, 20, 10}},
      {"a doji, even with a long bought wick",
       {0, 10, 20, 10, 10},
       {{10, 5, 5}, {17, 10, 0}, {18, 10, 0}, {20, 10, 0}},
       {}},
      {"closed at its high: no upper wick",
       {0, 10, 20, 10, 20},
       {{10, 10, 0}, {11, 10, 0}, {12, 10, 0}, {20, 10, 0}},
       {}},
      {"wick shorter than 25 % of the range",
       {0, 10, 20, 10, 18},
       {{10, 5, 5}, {19, 10, 0}, {20, 10, 0}},
       {}},
      {"wick under 10 % of the volume",
       {0, 10, 20, 10, 16},
       {{10, 100, 100}, {17, 5, 0}, {18, 5, 0}, {20, 5, 0}},
       {}},
  };
  for (const TrapCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The empty braces stand for the default settings, on which the expected results depend.
    EXPECT_EQ(TrappedTradersIndicator::Detect(MakeFootprint(c.Bar, c.Cells), {}), c.Expected);
  }
}

TEST(TrappedTradersIndicatorTest, TheFirstCandleIsEvaluatedAndTheLivePartTakesTheFormingOne) {
  const FootprintCandle trapped =
      MakeFootprint({300, 10, 20, 10, 16}, {{10, 5, 5}, {17, 10, 0}, {18, 10, 0}, {20, 10, 0}});
  const TrappedTradersIndicator::Findings found = TrappedTradersIndicator::Analyze(
      std::vector<FootprintCandle>{trapped}, TrappedTradersSettings{});
  ASSERT_EQ(found.size(), 1u);
  // Findings are keyed by the candle's time, which later becomes the time of its markers.
  EXPECT_EQ(found.begin()->first, 300);

  const TrappedTradersIndicator indicator;
  const Instrument& es = *Instruments::Get("ES");
  // A single candle is the forming one, so the closed part must stay empty although the same
  // candle was found by Analyze above.
  const std::vector<FootprintCandle> forming_only = {trapped};
  EXPECT_TRUE(
      indicator
          .ComputeClosed(IndicatorInput(forming_only, es, Timeframes::M5), TrappedTradersSettings{})
          ->IsEmpty());
  const OverlayPtr live = indicator.ComputeLive(IndicatorInput(forming_only, es, Timeframes::M5),
                                                TrappedTradersSettings{});
  // One trapped candle yields two markers, the arrow first and then its tag.
  ASSERT_EQ(live->Markers.size(), 2u);
  EXPECT_EQ(live->Markers[1].Text, "L 100%");
  // The trapped candle is now closed and no longer the live part's concern. The new forming candle
  // traded nothing in its wick, so the live overlay is empty.
  const std::vector<FootprintCandle> quiet_forming = {
      trapped, MakeFootprint({600, 10, 20, 10, 16}, {{10, 5, 5}})};
  EXPECT_EQ(indicator.ComputeLive(IndicatorInput(quiet_forming, es, Timeframes::M5),
                                  TrappedTradersSettings{}),
            Overlay::Empty());
}

TEST(TrappedTradersIndicatorTest, ArrowsPointAtTheWickAndTagsNameTheSideAndShare) {
  // One rising and one falling candle with the same range, so the expected markers mirror each
  // other: 20.5 above the high, 9.5 below the low, with the sign of the tag's offset reversed.
  const TrappedTradersIndicator::Findings found = {
      {300, TrappedCandle{true, 85, 20, 10}},
      {600, TrappedCandle{false, 90, 20, 10}},
  };
  const TrappedTradersSettings settings{.ArrowSize = 6, .LabelOffsetPx = 2};
  // k = 0.25; the tag sits 2 + 2 x 6 + 7 = 21 px away.
  const std::vector<Marker> expected = {
      {300, 20.5, "arrow", "#fff0b429", "", -1, 6, 0, 0},
      {300, 20.5, "tag", "#fff0b429", "L 85%", 1, 5, 21, 12},
      {600, 9.5, "arrow", "#fff0b429", "", 1, 6, 0, 0},
      {600, 9.5, "tag", "#fff0b429", "C 90%", 1, 5, -21, 12},
  };
  EXPECT_EQ(TrappedTradersIndicator::BuildOverlay(found, 0.25, settings)->Markers, expected);

  TrappedTradersSettings plain = settings;
  // Without labels the arrows remain exactly as they were, which are entries 0 and 2 of the
  // expected list.
  plain.ShowLabels = false;
  EXPECT_EQ(TrappedTradersIndicator::BuildOverlay(found, 0.25, plain)->Markers,
            (std::vector<Marker>{expected[0], expected[2]}));
  // Sizes and offsets at the 32-bit limits do not wrap.
  const TrappedTradersSettings huge{.ArrowSize = INT32_MAX, .LabelOffsetPx = INT32_MAX};
  // The offset plus twice the arrow size plus 7 comes to about 6.4 billion here, beyond 32 bits
  // but held exactly by a double. Entry 1 is the tag of the first finding.
  EXPECT_EQ(TrappedTradersIndicator::BuildOverlay(found, 0.25, huge)->Markers.at(1).OffsetY,
            3.0 * INT32_MAX + 7);
}

}  // namespace
}  // namespace vc::core
