/*
 * Pins down the text the chart HUD shows and the candle it is taken from. DescribedCandle picks an
 * index from the candle list and the crosshair, Describe turns one frozen candle into text, and
 * Header puts instrument and timeframe in front of that text. The expected strings depend on the
 * Madrid time zone and on the locale set by a guard.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/chart/ChartHud.h"
#include "support/LocaleGuard.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

// 2023-11-14 22:13:20 UTC, 23:13 in Madrid (the tests run with TZ=Europe/Madrid).
constexpr double kOpenTime = 1'700'000'000.9;

FrozenCandle HudCandle() {
  FootprintCandle candle(kOpenTime, 6800, 6801.5, 6799.75, 6801, 0.25);
  candle.Delta = -12;
  candle.TotalVolume = 1534;
  candle.BarVolume = 2000;  // downloaded bar volume: not what the HUD shows
  return FrozenCandle(candle);
}

TEST(ChartHudTest, DescribeUsesTheLocaleForTheDateOnly) {
  {
    // Each guard has its own block, so the two locales never overlap.
    test::LocaleGuard spanish(QLocale("es_ES"));
    EXPECT_EQ(ChartHud::Describe(HudCandle(), 2),
              "14/11 23:13  O 6800.00  H 6801.50  L 6799.75  C 6801.00  \u0394 -12  V 1534");
  }
  {
    // A locale that separates day and month with a point; prices keep theirs.
    test::LocaleGuard german(QLocale("de_DE"));
    EXPECT_EQ(ChartHud::Describe(HudCandle(), 2),
              "14.11 23:13  O 6800.00  H 6801.50  L 6799.75  C 6801.00  \u0394 -12  V 1534");
  }
}

TEST(ChartHudTest, DescribeWithOtherDecimalsAndFractionalVolumes) {
  test::LocaleGuard spanish(QLocale("es_ES"));
  FootprintCandle candle(kOpenTime, 71.3, 71.5, 71.1, 71.2, 0.1);
  candle.Delta = 2.505;
  // 10.125 is an exact binary tie, so 10.13 shows halves going away from zero; half to even would
  // give 10.12. The decimals argument, 1 here, governs the prices but not delta or volume.
  candle.TotalVolume = 10.125;
  EXPECT_EQ(ChartHud::Describe(FrozenCandle(candle), 1),
            "14/11 23:13  O 71.3  H 71.5  L 71.1  C 71.2  \u0394 +2.51  V 10.13");
}

TEST(ChartHudTest, TheHudDescribesTheCrosshairsCandleOrTheLastOne) {
  const CandleList candles = test::MakeFlatCandles(12, kOpenTime, 300, 6800);
  CrosshairInfo crosshair;
  EXPECT_EQ(ChartHud::DescribedCandle(candles, nullptr), 11);
  EXPECT_EQ(ChartHud::DescribedCandle(candles, &crosshair), 11);  // over a gap
  crosshair.CandleIndex = 10;
  EXPECT_EQ(ChartHud::DescribedCandle(candles, &crosshair), 10);
  // Valid indices are 0 to 11, so 12 is one past the end and falls back to the last candle.
  crosshair.CandleIndex = 12;  // of a frame laid out for more candles
  EXPECT_EQ(ChartHud::DescribedCandle(candles, &crosshair), 11);
  // With no candles there is no last one to fall back to, whatever index the crosshair holds.
  EXPECT_EQ(ChartHud::DescribedCandle(CandleList::Empty(), &crosshair), std::nullopt);

  // 23:13:20 plus 10 x 300 s passes midnight, hence 15/11 00:03.
  test::LocaleGuard spanish(QLocale("es_ES"));
  ChartSnapshot snapshot;
  snapshot.Instrument = Instruments::Get("ES");
  snapshot.Timeframe = &Timeframes::M5;
  snapshot.Candles = candles;
  // Candle 10 opens 50 minutes after the first.
  EXPECT_EQ(ChartHud::Header(snapshot, 10),
            "ES M5   15/11 00:03  O 6800.00  H 6800.00  L 6800.00  C 6800.00  \u0394 +0  V 0");
}

TEST(ChartHudTest, SignedAndPlainNumbers) {
  EXPECT_EQ(ChartHud::FormatSigned(0), "+0");
  EXPECT_EQ(ChartHud::FormatSigned(1.5), "+1.5");
  EXPECT_EQ(ChartHud::FormatSigned(-12), "-12");
  // At most two decimals, without a thousands separator; 1.5 above gets no padding zero.
  EXPECT_EQ(ChartHud::FormatSigned(1234.567), "+1234.57");
  EXPECT_EQ(ChartHud::FormatPlain(1534.567), "1534.57");
  EXPECT_EQ(ChartHud::FormatPlain(1534), "1534");
  EXPECT_EQ(ChartHud::FormatPlain(0), "0");
}

}  // namespace
}  // namespace vc::core
