/*
 * Runs the RSI, stochastic, stochastic RSI and MACD entries of the catalog from closes to finished
 * panels. A list of closes becomes candles one minute apart, the catalog finds the indicator by
 * key, and the closed pass gives an overlay whose one panel is examined. The last candle counts as
 * still forming and is left out of that pass, so n closes give points up to index n - 2. The
 * expected counts rest on this and on how many values each period needs before its first result. A
 * point's time divided by 60 is its candle index.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CloseCandles.h"
#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/MacdIndicator.h"
#include "core/indicators/OscillatorMath.h"
#include "core/indicators/RsiIndicator.h"
#include "core/indicators/StochRsiIndicator.h"
#include "core/indicators/StochasticIndicator.h"
#include "core/marketdata/Instrument.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

// The pointer from the lookup is dereferenced unchecked, so the symbol has to be a known one.
const Instrument& Es() { return *Instruments::Get("ES"); }

// The key must name a catalog entry, since the result of Find is used without a check. The input
// lives just for this call, while the overlay is handed back through its own pointer.
OverlayPtr Closed(std::string_view key, const std::vector<FootprintCandle>& candles,
                  const IndicatorSettings& settings) {
  const IndicatorInput input(candles, Es(), Timeframes::M1);
  return IndicatorCatalog::All().Find(key)->ComputeClosed(input, settings);
}

OverlayPtr Closed(std::string_view key, const std::vector<FootprintCandle>& candles) {
  return Closed(key, candles, IndicatorCatalog::All().Find(key)->DefaultSettings());
}

// A copy of the single panel of an overlay.
OscillatorPanel PanelOf(const OverlayPtr& overlay) {
  // These two checks record a failure and go on, so at(0) is what stops an overlay without panels:
  // it throws instead of reading past the end.
  EXPECT_EQ(overlay->Panels.size(), 1u);
  EXPECT_TRUE(overlay->Segments.empty());
  return overlay->Panels.at(0);
}

TEST(OscillatorIndicatorsTest, PanelsCarryTheirTitlesRangesAndGuides) {
  const auto candles = CandlesClosingAt(Ramp(41), 0.5);  // 40 closed candles
  const struct {
    const char* Key;
    const char* Title;
    // An empty Maximum marks a panel without a fixed scale, which here is MACD; the others run
    // from 0 to 100.
    std::optional<double> Maximum;
    std::vector<double> Guides;
    std::vector<std::string> Series;
  } cases[] = {
      {"rsi", "RSI 14", 100, {30, 50, 70}, {"RSI"}},
      {"stochastic", "Estocástico 14,3,3", 100, {20, 50, 80}, {"%K", "%D"}},
      {"stoch_rsi", "RSI-Estocástico 14,14", 100, {20, 50, 80}, {"%K", "%D"}},
      {"macd", "MACD 12,26,9", std::nullopt, {0}, {"Histograma", "MACD", "Señal"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    const OscillatorPanel panel = PanelOf(Closed(c.Key, candles));
    // The titles contain the default periods, so changing a default setting fails here too.
    EXPECT_EQ(panel.Title, c.Title);
    EXPECT_EQ(panel.Maximum, c.Maximum);
    // The minimum is derived from the maximum: a panel has both bounds or neither.
    EXPECT_EQ(panel.Minimum, c.Maximum ? std::optional<double>(0) : std::nullopt);
    EXPECT_EQ(panel.Guides, c.Guides);
    std::vector<std::string> names;
    for (const PanelSeries& series : panel.Series) {
      names.push_back(series.Name);
      EXPECT_EQ(series.Width, 1.5);
    }
    EXPECT_EQ(names, c.Series);
  }
}

TEST(OscillatorIndicatorsTest, RsiNeedsOneCloseMoreThanItsPeriodAndIsAHundredWhileRising) {
  // Fifteen closes leave 14 closed candles and thus 13 changes, one short of the 14 that the
  // period needs.
  EXPECT_TRUE(PanelOf(Closed("rsi", CandlesClosingAt(Ramp(15)))).Series[0].Points.empty());
  // 15 closed candles and a forming one
  EXPECT_EQ(PanelOf(Closed("rsi", CandlesClosingAt(Ramp(16)))).Series[0].Points,
            (std::vector<PanelPoint>{{14 * 60, 100}}));
  // With 17 closes the closed candles are 0 to 15, so the points stand at 14 and 15 and the
  // forming candle 16 has none.
  const auto points = PanelOf(Closed("rsi", CandlesClosingAt(Ramp(17)))).Series[0].Points;
  EXPECT_EQ(points, (std::vector<PanelPoint>{{14 * 60, 100}, {15 * 60, 100}}));
  // Nineteen equal closed closes have neither gains nor losses; the result is then the neutral 50,
  // not a division of zero by zero.
  const auto flat = PanelOf(Closed("rsi", CandlesClosingAt(std::vector(20, 3.0)))).Series[0];
  ASSERT_FALSE(flat.Points.empty());
  for (const PanelPoint& point : flat.Points) EXPECT_EQ(point.Value, 50);
}

TEST(OscillatorIndicatorsTest, StochasticIsFiftyOnFlatCandlesAndSmoothsKOnlyAboveOne) {
  const auto flat = PanelOf(Closed("stochastic", CandlesClosingAt(std::vector(20, 3.0))));
  for (const PanelSeries& series : flat.Series) {
    // The loop below would pass on an empty series, so this makes sure there is something to
    // compare. With 19 closed candles %K starts at 15 and %D at 17.
    ASSERT_FALSE(series.Points.empty());
    for (const PanelPoint& point : series.Points) EXPECT_EQ(point.Value, 50);
  }

  // Ten candles, nine of them closed. Highs and lows are read back from the candles below, so the
  // expected values use the same ranges as the indicator.
  const auto candles = CandlesClosingAt({5, 7, 6, 9, 8, 11, 10, 12, 9, 13}, 1.5);
  std::vector<double> closes, highs, lows;
  for (const FootprintCandle& candle : candles) {
    closes.push_back(candle.Close);
    highs.push_back(candle.High);
    lows.push_back(candle.Low);
  }
  // This covers the forming candle as well, which does no harm: each value looks back over its own
  // window, and the indicator yields no point for the last index.
  const std::vector<double> raw = OscillatorMath::Stochastic(closes, highs, lows, 3);
  for (const int smooth : {1, 3}) {
    SCOPED_TRACE(smooth);
    StochasticSettings settings;
    settings.KPeriod = 3;
    settings.KSmooth = smooth;
    // A smoothing of 1 must leave the raw values as they are, so they are compared directly; 3
    // averages the last three raw values.
    const std::vector<double> k = smooth > 1 ? OscillatorMath::Sma(raw, smooth) : raw;
    // closed pass over all but the last candle
    const auto points =
        PanelOf(Closed("stochastic", candles, IndicatorSettings::Of(settings))).Series[0].Points;
    // The raw line starts at index 2, giving candles 2 to 8, which is 7 points. Smoothing over 3
    // delays the start to index 4, giving candles 4 to 8, which is 5.
    ASSERT_EQ(points.size(), smooth == 1 ? 7u : 5u);
    for (const PanelPoint& point : points) {
      EXPECT_DOUBLE_EQ(point.Value, k[static_cast<size_t>(point.Time / 60)]);
    }
  }
}

TEST(OscillatorIndicatorsTest, StochRsiIsFiftyOnceTheRsiStopsMovingDespiteItsRoundingNoise) {
  // Fifteen moving closes, then thirty unchanged ones: from the fifteenth close on the RSI is
  // constant, though its computed values differ in their last bits.
  std::vector<double> closes = {5000.00, 4998.00, 4999.25, 4997.75, 4999.50,
                                4999.75, 5000.00, 4998.50, 4999.00, 5000.75,
                                5000.00, 5001.75, 4999.75, 5001.75, 5000.25};
  // An unchanged close scales the average gain and the average loss by the same 13/14, so their
  // ratio stays put while rounding can still move the last bits.
  closes.insert(closes.end(), 30, closes.back());
  const std::vector<PanelPoint> k =
      PanelOf(Closed("stoch_rsi", CandlesClosingAt(closes))).Series[0].Points;
  // The window of 14 RSI values is flat from candle 27, the three of %K from candle 29.
  int flat = 0;
  for (const PanelPoint& point : k) {
    // Earlier points still have moving RSI values in their windows and may be anything from 0 to
    // 100.
    if (point.Time < 29 * 60) continue;
    // Without a tolerance for noise, the tiny range would be stretched to the full scale and give
    // values far from 50.
    EXPECT_EQ(point.Value, 50) << "candle " << point.Time / 60;
    flat += 1;
  }
  // Of the 45 closes 44 are closed, so candles 29 to 43 make 15 points. The count also catches a
  // series that ends early or is empty.
  EXPECT_EQ(flat, 15);
}

TEST(OscillatorIndicatorsTest, MacdDefaultsStartTheLineAt25AndTheSignalAt33) {
  // 41 closes, so candles 0 to 39 are closed.
  const auto candles = CandlesClosingAt({10, 12, 11, 14, 13, 15, 17, 16, 18, 21, 19, 20, 23, 22,
                                         25, 24, 26, 29, 27, 28, 31, 30, 33, 32, 34, 37, 35, 36,
                                         39, 38, 41, 40, 42, 45, 43, 44, 47, 46, 49, 48, 50});
  const OscillatorPanel panel = PanelOf(Closed("macd", candles));
  const PanelSeries& histogram = panel.Series[0];
  EXPECT_TRUE(histogram.IsHistogram);
  EXPECT_EQ(histogram.Color, "#802ea67a");
  EXPECT_EQ(histogram.NegativeColor, "#80e5534b");
  // The histogram needs both lines and therefore starts with the later one, the signal.
  EXPECT_EQ(histogram.Points.front().Time, 33 * 60);
  EXPECT_EQ(panel.Series[1].Points.front().Time, 25 * 60);
  // The slow average of 26 has its first value at index 25, leaving candles 25 to 39.
  EXPECT_EQ(panel.Series[1].Points.size(), 15u);
  EXPECT_EQ(panel.Series[2].Points.front().Time, 33 * 60);
  // The signal averages 9 MACD values, the first nine being 25 to 33, which leaves candles 33 to
  // 39.
  EXPECT_EQ(panel.Series[2].Points.size(), 7u);
  const MacdIndicator::Lines lines = MacdIndicator::Compute(std::vector{1.0, 2.0, 4.0}, 1, 2, 1);
  // An average of period 1 is the close itself, 4. The one of period 2 starts at (1 + 2) / 2 = 1.5
  // and then weighs the new close by 2/3: 1.5 / 3 + 4 x 2 / 3.
  EXPECT_NEAR(lines.Macd[2], 4 - (1.5 / 3 + 8.0 / 3), 1e-12);
  // A signal of period 1 repeats the MACD line, so the difference is exactly zero.
  EXPECT_EQ(lines.Histogram[2], 0);
}

TEST(OscillatorIndicatorsTest, ShortHistoriesGivePanelsWithoutPointsAndNoCandlesNothing) {
  // One closed candle and a forming one: enough for a panel, too few for a point.
  const auto candles = CandlesClosingAt({1, 2});
  const IndicatorInput input(candles, Es(), Timeframes::M1);
  const std::vector<FootprintCandle> forming_only = CandlesClosingAt({1});
  const IndicatorInput alone(forming_only, Es(), Timeframes::M1);
  for (const char* key : {"rsi", "stochastic", "stoch_rsi", "macd"}) {
    SCOPED_TRACE(key);
    const Indicator& indicator = *IndicatorCatalog::All().Find(key);
    // This compares pointers, so the shared empty overlay itself must come back, not just some
    // overlay without parts.
    EXPECT_EQ(indicator.ComputeClosed(alone, indicator.DefaultSettings()), Overlay::Empty());
    // The live pass has a candle to work on even when none is closed, so it still gives a panel
    // with its series. Binding the loop to a member of the returned panel keeps that panel alive.
    for (const PanelSeries& series :
         PanelOf(indicator.ComputeLive(alone, indicator.DefaultSettings())).Series) {
      EXPECT_TRUE(series.Points.empty());
    }
    // The series exist even without points: three for MACD, one for RSI and two for each
    // stochastic.
    EXPECT_EQ(PanelOf(indicator.ComputeClosed(input, indicator.DefaultSettings())).Series.size(),
              std::string_view(key) == "macd"  ? 3u
              : std::string_view(key) == "rsi" ? 1u
                                               : 2u);
  }
}

TEST(OscillatorIndicatorsTest, PeriodsOnlyAnEditedFileHoldsFailWithAnArgumentError) {
  const auto candles = CandlesClosingAt(Ramp(30));
  StochasticSettings stochastic;
  stochastic.KPeriod = 0;
  EXPECT_THROW(Closed("stochastic", candles, IndicatorSettings::Of(stochastic)), ArgumentError);
  // Back to the defaults, so that the %D period is the one bad value in the next call.
  stochastic = {};
  stochastic.DPeriod = -1;
  EXPECT_THROW(Closed("stochastic", candles, IndicatorSettings::Of(stochastic)), ArgumentError);
  StochRsiSettings stoch_rsi;
  stoch_rsi.StochPeriod = 0;
  EXPECT_THROW(Closed("stoch_rsi", candles, IndicatorSettings::Of(stoch_rsi)), ArgumentError);
  RsiSettings rsi;
  rsi.Period = -2;
  EXPECT_THROW(Closed("rsi", candles, IndicatorSettings::Of(rsi)), ArgumentError);
  // A signal of 0 leaves the signal line and the histogram empty without failing.
  MacdSettings macd;
  macd.Signal = 0;
  const OscillatorPanel panel = PanelOf(Closed("macd", candles, IndicatorSettings::Of(macd)));
  EXPECT_TRUE(panel.Series[0].Points.empty());
  // The line itself does not depend on the signal: 29 closed candles give it points at 25 to 28.
  EXPECT_FALSE(panel.Series[1].Points.empty());
  EXPECT_TRUE(panel.Series[2].Points.empty());
}

}  // namespace
}  // namespace vc::core
