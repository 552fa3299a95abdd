/*
 * Checks the search for price and cumulative delta that disagree between two pivots of the same
 * kind. The tests build candles from plain highs, lows and deltas, and Compute returns the
 * divergences that BuildOverlay turns into segments. SessionCumulativeDelta and Pivots are also
 * tested alone, with the sums passed on to the pivot search. ComputeClosed covers the whole path
 * for a chart whose last candle is still forming.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/indicators/DeltaDivergenceIndicator.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"

namespace vc::core {
namespace {

constexpr double kDay = 86'400;
constexpr double kMidday = 20'000 * kDay + 12 * 3600;  // 12:00 UTC

// Candles a minute apart with these highs, lows and deltas.
std::vector<FootprintCandle> Bars(const std::vector<double>& highs, const std::vector<double>& lows,
                                  const std::vector<double>& deltas, double start = kMidday,
                                  double step = 60) {
  // Each candle opens at its low and closes at its high, and its delta is set directly, so no
  // footprint cells are needed.
  std::vector<FootprintCandle> candles;
  for (size_t i = 0; i < highs.size(); ++i) {
    candles.emplace_back(start + step * static_cast<double>(i), lows[i], highs[i], lows[i],
                         highs[i], 0.25);
    candles.back().Delta = deltas[i];
  }
  return candles;
}

// One bar on each side makes a pivot, so five candles are enough for a pair. UTC puts the day
// change at multiples of kDay.
DeltaDivergenceSettings Narrow() {
  return DeltaDivergenceSettings{
      .LeftBars = 1, .RightBars = 1, .MinBarsBetween = 1, .Timezone = "UTC"};
}

// Pivot highs at 1 (3) and 3 (4); the one pivot low at 2. Cumulative delta 5 then 3.
const std::vector<double> kHighs{1, 3, 1, 4, 1};
const std::vector<double> kLows{0.5, 2.5, 0.5, 3.5, 0.75};
// The running sum is 0, 5, 5, 3, 3, so the pivot high at index 1 reads 5 and the one at index 3
// reads 3.
const std::vector<double> kDeltas{0, 5, 0, -2, 0};

TEST(DeltaDivergenceIndicatorTest, HigherHighOnLowerDeltaIsBearish) {
  const auto candles = Bars(kHighs, kLows, kDeltas);
  const auto found = DeltaDivergenceIndicator::Compute(candles, Narrow());
  ASSERT_EQ(found.size(), 1u);
  // Indices 1 and 3 lie 60 and 180 seconds after midday. The two flags stand for bullish and
  // hidden, so false, false is a regular bearish divergence.
  EXPECT_EQ(found[0], (DeltaDivergence{kMidday + 60, 3, kMidday + 180, 4, false, false}));
  const OverlayPtr overlay = DeltaDivergenceIndicator::BuildOverlay(found, Narrow());
  ASSERT_EQ(overlay->Segments.size(), 1u);
  EXPECT_EQ(overlay->Segments[0],
            (Segment{kMidday + 60, 3, kMidday + 180, 4, "#fff85149", 2, false, "DLT"}));
  DeltaDivergenceSettings unlabeled = Narrow();
  unlabeled.ShowLabel = false;
  EXPECT_EQ(DeltaDivergenceIndicator::BuildOverlay(found, unlabeled)->Segments[0].Label, "");
}

TEST(DeltaDivergenceIndicatorTest, PivotsOnDifferentDaysNeverPair) {
  // Two minutes apart but across midnight UTC: the second pivot is the first of its day.
  const auto candles = Bars(kHighs, kLows, kDeltas, 20'001 * kDay - 150);
  // The candles lie at -150, -90, -30, 30 and 90 seconds from midnight. The sum restarts at the
  // fourth, giving -2 where one unbroken day would give 3.
  const auto delta = DeltaDivergenceIndicator::SessionCumulativeDelta(candles, "UTC");
  EXPECT_EQ(delta.Cumulative, (std::vector<double>{0, 5, 5, -2, -2}));
  EXPECT_TRUE(DeltaDivergenceIndicator::Compute(candles, Narrow()).empty());
}

TEST(DeltaDivergenceIndicatorTest, TenCandlesGiveNothingElevenOneCandidate) {
  std::vector<double> highs{1, 2, 3, 4, 5, 9, 5, 4, 3, 2, 1};
  std::vector<double> lows(highs.size(), 0);
  std::vector<double> deltas(highs.size(), 0);
  const DeltaDivergenceSettings defaults{.Timezone = "UTC"};
  auto eleven = Bars(highs, lows, deltas);
  auto delta = DeltaDivergenceIndicator::SessionCumulativeDelta(eleven, "UTC");
  // The last argument selects pivot highs. The peak of 9 at index 5 has exactly five candles on
  // each side, which is just enough for the default settings.
  const auto pivots = DeltaDivergenceIndicator::Pivots(eleven, delta, defaults, true);
  ASSERT_EQ(pivots.size(), 1u);
  EXPECT_EQ(pivots[0].Index, 5);
  EXPECT_EQ(pivots[0].Price, 9);
  // Without the last candle the peak has four candles to its right and no longer counts. The delta
  // is computed again so that its sums match the shorter list.
  eleven.pop_back();
  delta = DeltaDivergenceIndicator::SessionCumulativeDelta(eleven, "UTC");
  EXPECT_TRUE(DeltaDivergenceIndicator::Pivots(eleven, delta, defaults, true).empty());
  EXPECT_TRUE(DeltaDivergenceIndicator::Compute(eleven, defaults).empty());
}

TEST(DeltaDivergenceIndicatorTest, FlatTopIsNoPivot) {
  // The two tops of 3 tie with each other, one on its right side and one on its left, so neither
  // stands above both neighbors.
  const auto candles = Bars({1, 3, 3, 1}, {0, 0, 0, 0}, {0, 0, 0, 0});
  const auto delta = DeltaDivergenceIndicator::SessionCumulativeDelta(candles, "UTC");
  EXPECT_TRUE(DeltaDivergenceIndicator::Pivots(candles, delta, Narrow(), true).empty());
}

TEST(DeltaDivergenceIndicatorTest, DistanceBoundsAreInclusive) {
  const auto candles = Bars(kHighs, kLows, kDeltas);  // pivots two candles apart
  struct Case {
    int Min, Max;
    size_t Found;
  };
  // A distance of 2 passes when it equals both bounds (2..2) or only the upper one (1..2). It
  // fails when the minimum is 3 or the maximum is 1.
  for (const Case c : {Case{2, 2, 1}, Case{1, 2, 1}, Case{3, 100, 0}, Case{1, 1, 0}}) {
    DeltaDivergenceSettings settings = Narrow();
    settings.MinBarsBetween = c.Min;
    settings.MaxBarsBetween = c.Max;
    EXPECT_EQ(DeltaDivergenceIndicator::Compute(candles, settings).size(), c.Found)
        << c.Min << ".." << c.Max;
  }
}

TEST(DeltaDivergenceIndicatorTest, EqualDeltaIsNoDivergence) {
  // These deltas add up to 0, 5, 5, 5, 5. The high rises from 3 to 4 while both pivots read 5, and
  // a tie does not count as lower delta.
  EXPECT_TRUE(
      DeltaDivergenceIndicator::Compute(Bars(kHighs, kLows, {0, 5, 0, 0, 0}), Narrow()).empty());
}

TEST(DeltaDivergenceIndicatorTest, HiddenAloneReportsBothDirections) {
  DeltaDivergenceSettings settings = Narrow();
  settings.DetectBullish = false;
  settings.DetectBearish = false;
  settings.DetectHidden = true;
  // Lower high (4 then 3) on higher delta; higher low (1 then 2) on lower delta.
  const auto candles =
      Bars({2, 4, 2, 3, 2.5, 5, 6}, {1.5, 3, 1, 2.5, 2, 4, 5}, {0, 1, 0, 1, -9, 0, 0});
  // The cumulative delta is 0, 1, 1, 2, -7, -7, -7. The highs at 1 and 3 read 1 then 2, and the
  // lows at 2 and 4 read 1 then -7, so each pair is a hidden divergence.
  const auto found = DeltaDivergenceIndicator::Compute(candles, settings);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], (DeltaDivergence{kMidday + 60, 4, kMidday + 180, 3, false, true}));
  EXPECT_EQ(found[1], (DeltaDivergence{kMidday + 120, 1, kMidday + 240, 2, true, true}));
  // The same candles hold no regular divergence, and hidden ones are not reported unless
  // DetectHidden is set.
  EXPECT_TRUE(DeltaDivergenceIndicator::Compute(candles, Narrow()).empty());
  EXPECT_TRUE(DeltaDivergenceIndicator::BuildOverlay(found, settings)->Segments[1].Dashed);
}

TEST(DeltaDivergenceIndicatorTest, ClosedPartLeavesTheFormingCandleOut) {
  const DeltaDivergenceIndicator indicator;
  const Instrument& es = *Instruments::Get("ES");
  auto candles = Bars(kHighs, kLows, kDeltas);
  EXPECT_EQ(indicator.ComputeClosed(IndicatorInput(candles, es, Timeframes::M1), Narrow())
                ->Segments.size(),
            0u);  // the last candle forms, so the second pivot lacks its right bar
  // A sixth candle now forms, so the fifth counts as closed and gives the pivot at index 3 its
  // right bar.
  candles.emplace_back(kMidday + 300, 1, 1, 1, 1, 0.25);
  EXPECT_EQ(indicator.ComputeClosed(IndicatorInput(candles, es, Timeframes::M1), Narrow())
                ->Segments.size(),
            1u);
}

}  // namespace
}  // namespace vc::core
