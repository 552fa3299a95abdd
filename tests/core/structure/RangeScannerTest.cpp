/*
 * Runs short candle series through RangeScanner::Scan and checks the ranges and trade plans that
 * come back. A case writes its series as open and close pairs, often by cutting the shared
 * 18-candle base with Prefix or extending it with Then, so a body's position is the candle index
 * seen in the results. In that base the impulse ends at candle 8 and the edges are 104 and 101.
 * The minimum candle count passed to Settings decides whether the range is still building or
 * already validated when added candles arrive.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <vector>

#include "RangeCandles.h"
#include "core/structure/RangeScanner.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

using test::BaseRange;
using test::Body;
using test::Prefix;
using test::Then;

constexpr double kTick = test::kRangeTick;

std::vector<FootprintCandle> Candles(const std::vector<Body>& bodies) {
  return test::RangeCandles(bodies);
}

RangeStrategySettings Settings(int32_t min_range_candles = 9) {
  return test::BaseRangeSettings(min_range_candles);
}

RangeScan ScanOf(const std::vector<Body>& bodies, const RangeStrategySettings& settings) {
  return RangeScanner::Scan(Candles(bodies), settings, kTick);
}

// Three strong candles are not enough here; the fourth, closing at 120, completes the impulse and
// its close becomes the top. The bottom stays NaN until a later candle sets it, and NaN equals
// nothing, hence the isnan check.
TEST(RangeScannerTest, AnImpulseStartsARangeOnlyAfterItsCandlesAndClosingWithIt) {
  // Candle 0 flat, then closes 105, 110, ...: a strong move from the first candle.
  std::vector<Body> rising = {{100, 100}, {100, 105}, {105, 110}, {110, 115}, {115, 120}};
  EXPECT_TRUE(ScanOf(Prefix(rising, 4), Settings()).Ranges.empty());
  const RangeScan started = ScanOf(rising, Settings());
  ASSERT_EQ(started.Ranges.size(), 1u);
  EXPECT_EQ(started.Ranges[0]->ImpulseEndIndex, 4);
  EXPECT_EQ(started.Ranges[0]->Impulse, Side::Buy);
  EXPECT_EQ(started.Ranges[0]->ImpulseOrigin, 100);
  EXPECT_EQ(started.Ranges[0]->Top, 120);
  EXPECT_TRUE(std::isnan(started.Ranges[0]->Bottom));
  // The same move whose last candle closes down starts nothing.
  rising.back() = {121, 119};
  EXPECT_TRUE(ScanOf(rising, Settings()).Ranges.empty());
}

// Each row scans a longer prefix, so the change between rows dates the touches: the bottom set by
// candle 9 gets its first touch at candle 13.
TEST(RangeScannerTest, TouchesCountRunsOnceAndNeverTheCandleThatSetsAnEdge) {
  const std::vector<Body> base = BaseRange();
  struct Case {
    size_t candles;
    int32_t top_touches;
    int32_t bottom_touches;
  };
  // Candle 8 extends the top and candle 9 touches it right after; candle 9 sets the bottom.
  const Case cases[] = {{10, 0, 0}, {12, 1, 0}, {13, 1, 0}, {14, 1, 1}, {16, 2, 1}, {18, 2, 2}};
  for (const Case& c : cases) {
    // A minimum of 30 cannot be met by the nine candles after the impulse, so the range is still
    // building in every row.
    const RangeScan scan = ScanOf(Prefix(base, c.candles), Settings(30));
    ASSERT_EQ(scan.Ranges.size(), 1u) << c.candles;
    const TrackedRange& range = *scan.Ranges[0];
    EXPECT_EQ(range.ImpulseEndIndex, 8) << c.candles;
    EXPECT_EQ(range.Top, 104);
    EXPECT_EQ(range.Bottom, 101);
    EXPECT_EQ(range.TopTouches, c.top_touches) << c.candles;
    EXPECT_EQ(range.BottomTouches, c.bottom_touches) << c.candles;
  }
}

// Both conditions must hold, and the candle that meets the later one is the ConfirmedIndex.
// Candles count from the impulse's end: 17 - 8 gives the default 9, and 15 - 8 gives the shorter
// minimum of 7.
TEST(RangeScannerTest, ARangeValidatesWithTheTouchesAndTheCandlesAfterTheImpulse) {
  const std::vector<Body> base = BaseRange();
  // Enough top touches at candle 15 but only 7 candles: still building.
  const RangeScan early = ScanOf(Prefix(base, 16), Settings());
  EXPECT_FALSE(early.Ranges[0]->IsConfirmed());
  EXPECT_EQ(early.Ranges[0]->EndIndex, -1);

  const RangeScan both = ScanOf(base, Settings());
  EXPECT_EQ(both.Ranges[0]->ConfirmedIndex, 17);
  EXPECT_EQ(both.Ranges[0]->TouchesText(), "2 toques arriba y 2 abajo");
  const RangeScan top = ScanOf(Prefix(base, 16), Settings(7));
  EXPECT_EQ(top.Ranges[0]->ConfirmedIndex, 15);
  // The bottom has only one touch at this point, so the text leaves it out; one side with enough
  // touches validates the range.
  EXPECT_EQ(top.Ranges[0]->TouchesText(), "2 toques arriba");
  EXPECT_TRUE(both.Plans.empty());  // TradeRange is off
}

// Candle 16 closes at 105, over the top of a range that is not validated yet, so it extends the
// impulse. The same entry is reset, which is why the scan still holds one range and the bottom is
// unknown again.
TEST(RangeScannerTest, AContinuationRestartsTheRangeWithNoTouches) {
  const RangeScan scan = ScanOf(Then(Prefix(BaseRange(), 16), {{104, 105}}), Settings(30));
  ASSERT_EQ(scan.Ranges.size(), 1u);
  const TrackedRange& range = *scan.Ranges[0];
  EXPECT_EQ(range.ImpulseEndIndex, 16);
  EXPECT_EQ(range.TopTouches, 0);
  EXPECT_EQ(range.BottomTouches, 0);
  EXPECT_EQ(range.Top, 105);
  EXPECT_TRUE(std::isnan(range.Bottom));
}

TEST(RangeScannerTest, ARangeTooTallForItsVolatilityEnds) {
  RangeStrategySettings settings = Settings();
  // Candle 10 closes at 94, which would stretch the range to 104 - 94 = 10 points.
  settings.MaxHeightAtr = 4;
  const RangeScan scan = ScanOf(Then(Prefix(BaseRange(), 10), {{101, 94}}), settings);
  ASSERT_GE(scan.Ranges.size(), 1u);
  EXPECT_EQ(scan.Ranges[0]->EndIndex, 10);
  EXPECT_EQ(scan.Ranges[0]->EndReason, "el rango es demasiado ancho para su volatilidad");
}

// The closes need not be on the same side: 104.5 is above the top, 100.5 below the bottom, and the
// last one gives the direction. The sell waits at the broken edge and aims one range height
// further, 101 - 3 = 98.
TEST(RangeScannerTest, TwoClosesOutsideOnEitherSideAreABreakoutOfTheSecondSide) {
  // Above the top, then below the bottom: a downward breakout.
  const RangeScan scan = ScanOf(Then(BaseRange(), {{103, 104.5}, {102, 100.5}}), Settings());
  const TrackedRange& range = *scan.Ranges[0];
  EXPECT_EQ(range.EndIndex, 19);
  EXPECT_EQ(range.EndReason, "ruptura confirmada: dos cierres seguidos fuera");
  ASSERT_EQ(scan.Plans.size(), 1u);
  const RangePlan& plan = scan.Plans[0];
  EXPECT_EQ(plan.IssuedIndex, 19);
  EXPECT_EQ(plan.Kind, RangePlanKind::BreakoutRetest);
  EXPECT_EQ(plan.Side, Side::Sell);
  // Stop: 15 % of 3 is 0.45, on the grid 0.50, less than the 4-tick minimum.
  EXPECT_EQ((std::tuple{plan.Entry, plan.Stop, plan.Target}), (std::tuple{101.0, 102.0, 98.0}));
  EXPECT_EQ(plan.Range, scan.Ranges[0]);
}

TEST(RangeScannerTest, AFalseBreakoutTradesBackToTheOtherEdge) {
  const RangeScan scan = ScanOf(Then(BaseRange(), {{101.5, 100.5}, {100.5, 102}}), Settings());
  // A close back inside clears the pending break, so the range stays open and can issue more
  // plans.
  EXPECT_EQ(scan.Ranges[0]->EndIndex, -1);
  EXPECT_EQ(scan.Ranges[0]->BreakIndex, -1);
  ASSERT_EQ(scan.Plans.size(), 1u);
  const RangePlan& plan = scan.Plans[0];
  EXPECT_EQ(plan.Kind, RangePlanKind::FalseBreakout);
  EXPECT_EQ(plan.Side, Side::Buy);
  // The lower low of the two candles is 100.25; the stop one tick under it.
  EXPECT_EQ((std::tuple{plan.Entry, plan.Stop, plan.Target}), (std::tuple{101.0, 100.0, 104.0}));
}

// The bottom has a single touch when the range validates, so the dip at candles 16 and 17 gives no
// plan. The mirror move over the confirmed top at 18 and 19 does, with its stop one tick above the
// high of 104.75.
TEST(RangeScannerTest, AFalseBreakoutOfAnUnconfirmedSideIssuesNothingAndTheRangeLivesOn) {
  // Validated at 15 with only the top confirmed.
  const RangeScan scan = ScanOf(
      Then(Prefix(BaseRange(), 16), {{101.5, 100.5}, {100.5, 102}, {103, 104.5}, {104.5, 103}}),
      Settings(7));
  EXPECT_EQ(scan.Ranges[0]->EndIndex, -1);
  ASSERT_EQ(scan.Plans.size(), 1u);
  EXPECT_EQ(scan.Plans[0].IssuedIndex, 19);
  EXPECT_EQ(scan.Plans[0].Side, Side::Sell);
  EXPECT_EQ((std::tuple{scan.Plans[0].Entry, scan.Plans[0].Stop, scan.Plans[0].Target}),
            (std::tuple{104.0, 105.0, 101.0}));
}

// The third and fourth numbers of a body are its high and low. The lowest low is 101.25, and one
// tick of 0.25 under it is 101, the entry itself, so no distance is left to risk.
TEST(RangeScannerTest, AFalseBreakoutWhoseStopIsNotATickAwayIssuesNothing) {
  // Both candles' lows at the bottom edge: the stop lands on the entry.
  const RangeScan scan =
      ScanOf(Then(BaseRange(), {{101.5, 100.5, 101.75, 101.25}, {101.5, 102, 102.25, 101.25}}),
             Settings());
  EXPECT_EQ(scan.Ranges[0]->BreakIndex, -1);  // the false breakout happened
  EXPECT_TRUE(scan.Plans.empty());
}

// The range validates at candle 17, so that candle's opening time decides: 19:30 is past a cutoff
// of 19 and before one of 20. Each of the two plans enters at one edge and targets the other.
TEST(RangeScannerTest, RangeTradesStopAtTheEveningCutoffInMadrid) {
  RangeStrategySettings settings = Settings();
  settings.TradeRange = true;
  settings.EveningCutoffHour = 19;  // candle 17 opens at 19:30 Madrid
  EXPECT_TRUE(ScanOf(BaseRange(), settings).Plans.empty());
  settings.EveningCutoffHour = 20;
  const RangeScan scan = ScanOf(BaseRange(), settings);
  ASSERT_EQ(scan.Plans.size(), 2u);
  EXPECT_EQ(scan.Plans[0].Side, Side::Buy);
  EXPECT_EQ((std::tuple{scan.Plans[0].Entry, scan.Plans[0].Stop, scan.Plans[0].Target}),
            (std::tuple{101.0, 100.0, 104.0}));
  EXPECT_EQ(scan.Plans[1].Side, Side::Sell);
  EXPECT_EQ((std::tuple{scan.Plans[1].Entry, scan.Plans[1].Stop, scan.Plans[1].Target}),
            (std::tuple{104.0, 105.0, 101.0}));
}

TEST(RangeScannerTest, NotesUseTheCurrentLocale) {
  // Must live through the scans below, as the expected notes carry decimal commas such as 101,00.
  const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  RangeStrategySettings settings = Settings();
  settings.TradeRange = true;
  settings.EveningCutoffHour = 24;
  const RangeScan trades = ScanOf(BaseRange(), settings);
  ASSERT_EQ(trades.Plans.size(), 2u);
  EXPECT_EQ(trades.Plans[0].Note,
            "Rango P validado con 2 toques arriba y 2 abajo (101,00\u2013104,00). Compra limitada "
            "en el suelo, stop 4 ticks por debajo, objetivo en el techo.");
  const RangeScan false_breakout =
      ScanOf(Then(BaseRange(), {{101.5, 100.5}, {100.5, 102}}), Settings());
  // The ratio is target distance over stop distance: (104 - 101) / (101 - 100) = 3.
  EXPECT_EQ(false_breakout.Plans.at(0).Note,
            "Falsa ruptura por debajo del rango P (101,00\u2013104,00): una vela cerró fuera y la "
            "siguiente volvió a cerrar dentro. Compra limitada en el borde, stop pegado al "
            "extremo de la falsa ruptura (4 ticks), objetivo en el borde contrario "
            "(riesgo/beneficio 1:3,0).");
  const RangeScan breakout = ScanOf(Then(BaseRange(), {{103, 104.5}, {102, 100.5}}), Settings());
  EXPECT_EQ(breakout.Plans.at(0).Note,
            "Ruptura válida por debajo del rango P (101,00\u2013104,00): dos cierres seguidos "
            "fuera. Venta limitada esperando el retest del borde roto, stop 4 ticks dentro del "
            "rango, objetivo la altura del rango proyectada.");
}

TEST(RangeScannerTest, RangePlansBecomeEntryPlansKeyedByRangeKindAndSide) {
  RangeStrategySettings settings = Settings();
  settings.TradeRange = true;
  settings.EveningCutoffHour = 24;
  // The added candles dip under the bottom and return, then close twice above the top, so one
  // range yields two range trades, a false breakout and a breakout.
  const std::vector<Body> bodies =
      Then(BaseRange(), {{101.5, 100.5}, {100.5, 102}, {103, 104.5}, {104.5, 105}});
  const std::vector<FootprintCandle> candles = Candles(bodies);
  const RangeScan scan = RangeScanner::Scan(candles, settings, kTick);
  ASSERT_EQ(scan.Plans.size(), 4u);
  const double first = candles[8].OpenTime;  // the impulse's last candle
  const double keys[] = {first + 0.21, first + 0.22, first + 0.11, first + 0.21};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(scan.Plans[i].ZoneKey(candles), keys[i]) << i;
  }
  const RangePlan& plan = scan.Plans[2];
  EXPECT_EQ(plan.ToEntryPlan(candles),
            (EntryPlan{plan.ZoneKey(candles), Side::Buy, 101, 100, 104, 19, plan.Note}));
}

TEST(RangeScannerTest, NothingWithoutCandlesOrATick) {
  EXPECT_EQ(RangeScanner::Scan({}, Settings(), kTick), RangeScan{});
  // With a tick of 0 there is no price grid to place stops on, so even a full base gives an empty
  // scan.
  EXPECT_EQ(RangeScanner::Scan(Candles(BaseRange()), Settings(), 0), RangeScan{});
}

}  // namespace
}  // namespace vc::core
