/*
 * Checks the ease of a candle, its move in ticks per contract on each side, and how it compares
 * with the candles before it. RawEase measures one candle, AgainstMedian divides a value by the
 * median of earlier samples, and Evaluate reads a single candle from the raw list. Analyze does
 * the same for a whole list from a start index and returns readings by candle time. ComputeClosed
 * and ComputeLive turn the results into panel bars, up for bullish and down for bearish.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "core/indicators/EaseIndicator.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

using test::Cell;
using test::MakeFootprint;

// Candles that move 2 ticks each way from the open on 10 contracts a side: an ease of 0.2 on
// both sides, so a later candle's ratio to the median is its ease / 0.2.
std::vector<FootprintCandle> Baseline(int count) {
  std::vector<FootprintCandle> candles;
  for (int i = 0; i < count; ++i) {
    // The cell holds price, buy volume and sell volume, so 2 ticks on 10 contracts give 0.2 up and
    // 0.2 down.
    candles.push_back(MakeFootprint({300.0 * i, 10, 12, 8, 10}, {{10, 10, 10}}));
  }
  return candles;
}

TEST(EaseIndicatorTest, TheFirstTenCandlesHaveNoBaseline) {
  const EaseIndicator::Readings readings = EaseIndicator::Analyze(Baseline(15), {}, 0);
  std::vector<double> times;
  for (const auto& [time, reading] : readings) {
    times.push_back(time);
    EXPECT_EQ(reading, (EaseReading{1, 1, EaseConfirmation::None}));
  }
  // A reading needs ten earlier samples, so the first one belongs to candle 10 at 10 * 300 = 3000.
  // The candles are all alike, which makes each ratio 0.2 / 0.2 = 1.
  EXPECT_EQ(times, (std::vector<double>{3000, 3300, 3600, 3900, 4200}));
}

TEST(EaseIndicatorTest, TheMedianIsTheMiddleOfThePositiveSamplesBeforeTheCandle) {
  std::vector<CandleEase> raw;
  for (int i = 1; i <= 11; ++i) raw.push_back({static_cast<double>(i), 0});
  raw.push_back({0, 0});  // not a sample
  raw.push_back({0, 0});  // the candle itself
  const auto bullish = &CandleEase::Bullish;
  // The arguments are the value, the candle's index, the samples, the window length and the side
  // to read. Here 12 / 6 = 2.
  EXPECT_EQ(EaseIndicator::AgainstMedian(12, 12, raw, 50, bullish), 2);  // 11 samples: 6
  // The window covers indices 1 to 11. The 0 at index 11 takes up a place but is no sample, which
  // leaves ten values and 13 / 6.5 = 2.
  EXPECT_EQ(EaseIndicator::AgainstMedian(13, 12, raw, 11, bullish), 2);  // 2..11 and a 0: 6.5
  EXPECT_EQ(EaseIndicator::AgainstMedian(11, 10, raw, 10, bullish), 2);  // 1..10: 5.5
  // Fewer than ten positive samples give 0, which means no ratio.
  EXPECT_EQ(EaseIndicator::AgainstMedian(11, 9, raw, 50, bullish), 0);   // 9 samples
  EXPECT_EQ(EaseIndicator::AgainstMedian(0, 12, raw, 50, bullish), 0);
  // A negative window holds no samples. A huge one reaches back only to the first candle, so it
  // reads the same as 50.
  EXPECT_EQ(EaseIndicator::AgainstMedian(12, 12, raw, INT32_MIN, bullish), 0);
  EXPECT_EQ(EaseIndicator::AgainstMedian(12, 12, raw, INT64_MAX, bullish), 2);
}

struct BarsCase {
  const char* Name;
  FootprintCandle Forming;
  std::vector<PanelBar> Expected;
};

TEST(EaseIndicatorTest, TheFormingCandleGetsBarsAgainstItsBaseline) {
  const double t = 3600;  // the forming candle after 12 baseline candles
  // A bar's value is the ratio divided by 3, capped at 1: a ratio of 2 gives 2/3 and a ratio of 5
  // gives 1. A strong side is confirmed only when the other is not strong too, so a ratio of 2 on
  // both sides leaves both bars in the paler color and without emphasis. A side with no move or no
  // volume gets no bar.
  const BarsCase cases[] = {
      // Up 10 ticks on 10 bought: ratio 5, capped at full scale; down 1 tick: ratio 0.5.
      {"confirmed bullish",
       MakeFootprint({t, 10, 20, 9, 12}, {{10, 10, 10}}),
       {{t, 1, "#3ddc97", true}, {t, -0.5 / 3, "#99ff6b5e", false}}},
      {"confirmed bearish",
       MakeFootprint({t, 10, 11, 0, 5}, {{10, 10, 10}}),
       {{t, 0.5 / 3, "#993ddc97", false}, {t, -1, "#ff6b5e", true}}},
      {"both sides strong",
       MakeFootprint({t, 10, 14, 6, 10}, {{10, 10, 10}}),
       {{t, 2.0 / 3, "#993ddc97", false}, {t, -2.0 / 3, "#99ff6b5e", false}}},
      {"opened at its low",
       MakeFootprint({t, 10, 14, 10, 13}, {{10, 10, 10}}),
       {{t, 2.0 / 3, "#3ddc97", true}}},
      {"no buy volume",
       MakeFootprint({t, 10, 14, 8, 9}, {{10, 0, 20}}),
       {{t, -0.5 / 3, "#99ff6b5e", false}}},
      {"tick size 0", MakeFootprint({t, 10, 20, 9, 12}, {{10, 10, 10}}, 0), {}},
  };
  const EaseIndicator indicator;
  const Instrument& es = *Instruments::Get("ES");
  for (const BarsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<FootprintCandle> candles = Baseline(12);
    candles.push_back(c.Forming);
    const OverlayPtr live =
        indicator.ComputeLive(IndicatorInput(candles, es, Timeframes::M5), EaseSettings{});
    // Stops the test on a wrong count, since the loop below indexes both lists.
    ASSERT_EQ(live->PanelBars.size(), c.Expected.size());
    for (size_t i = 0; i < c.Expected.size(); ++i) {
      EXPECT_EQ(live->PanelBars[i].Time, c.Expected[i].Time);
      // The values come from divisions, so they are compared with a tolerance for rounding.
      EXPECT_DOUBLE_EQ(live->PanelBars[i].Value, c.Expected[i].Value);
      EXPECT_EQ(live->PanelBars[i].Color, c.Expected[i].Color);
      EXPECT_EQ(live->PanelBars[i].Emphasized, c.Expected[i].Emphasized);
    }
  }
}

TEST(EaseIndicatorTest, TheLivePartNeedsTwoCandlesAndTheClosedPartSkipsTheFormingOne) {
  const EaseIndicator indicator;
  const Instrument& es = *Instruments::Get("ES");
  const std::vector<FootprintCandle> one = Baseline(1);
  EXPECT_EQ(indicator.ComputeLive(IndicatorInput(one, es, Timeframes::M5), EaseSettings{}),
            Overlay::Empty());
  const std::vector<FootprintCandle> thirteen = Baseline(13);
  const OverlayPtr closed =
      indicator.ComputeClosed(IndicatorInput(thirteen, es, Timeframes::M5), EaseSettings{});
  ASSERT_EQ(closed->PanelBars.size(), 4u);  // candles 10 and 11, one bar up and one down each
  // Candle 11 starts at 11 * 300 = 3300. The forming candle at 3600 has enough samples but is left
  // to the live part.
  EXPECT_EQ(closed->PanelBars.back().Time, 3300);
}

TEST(EaseIndicatorTest, WindowsOfAnyLengthReadInsideTheList) {
  const std::vector<FootprintCandle> candles = Baseline(20);
  // A window below 10 can never hold the ten samples needed, so it gives no readings. The extreme
  // values show that the window start stays within the list.
  for (const int32_t bars : {INT32_MIN, -1, 0, 9, 10, INT32_MAX}) {
    SCOPED_TRACE(bars);
    const EaseSettings settings{.MedianBars = bars};
    const size_t expected = bars >= 10 ? 10 : 0;  // candles 10 to 19 once 10 samples fit
    EXPECT_EQ(EaseIndicator::Analyze(candles, settings, 0).size(), expected);
    // Index 19 is the last candle, so a start there gives one reading. A start past the end is
    // treated the same way.
    EXPECT_EQ(EaseIndicator::Analyze(candles, settings, 19).size(), expected > 0 ? 1 : 0);
    EXPECT_EQ(EaseIndicator::Analyze(candles, settings, INT64_MAX).size(), expected > 0 ? 1 : 0);
  }
}

TEST(EaseIndicatorTest, TheSlidingAnalysisReadsAsEachCandleAlone) {
  // Few distinct moves and volumes, so windows hold equal samples and slide past them.
  std::mt19937 random(11);
  std::vector<FootprintCandle> candles;
  for (int i = 0; i < 400; ++i) {
    const double up = random() % 4;
    const double down = random() % 4;
    // Moves range from 0 to 3 ticks and buy volume from 0 to 2, so some candles have no ease on
    // one side or both and add no sample there.
    candles.push_back(MakeFootprint({300.0 * i, 10, 10 + up, 10 - down, 10},
                                    {{10, static_cast<double>(random() % 3), 2}}));
  }
  std::vector<CandleEase> raw;
  for (const FootprintCandle& candle : candles) raw.push_back(EaseIndicator::RawEase(candle));
  for (const int32_t bars : {20, 50}) {
    SCOPED_TRACE(bars);
    const EaseSettings settings{.MedianBars = bars, .ConfirmPercent = 120};
    const EaseIndicator::Readings readings = EaseIndicator::Analyze(candles, settings, 0);
    size_t confirmed = 0;
    for (int i = 0; i < 400; ++i) {
      // Evaluating each candle by itself from the raw list gives the reference that the sliding
      // window must match exactly.
      const EaseReading alone = EaseIndicator::Evaluate(i, raw, settings);
      const auto found = readings.find(300.0 * i);
      // Analyze leaves out a candle when both of its ratios are 0, so such a candle must be absent
      // from the readings.
      if (alone.Bullish > 0 || alone.Bearish > 0) {
        ASSERT_NE(found, readings.end()) << i;
        EXPECT_EQ(found->second, alone) << i;
        confirmed += alone.Confirmation != EaseConfirmation::None;
      } else {
        EXPECT_EQ(found, readings.end()) << i;
      }
    }
    // Makes sure the comparison covered confirmed readings too, not just candles without
    // confirmation.
    EXPECT_GT(confirmed, 10u);
  }
}

}  // namespace
}  // namespace vc::core
