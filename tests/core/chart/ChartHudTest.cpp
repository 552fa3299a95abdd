#include <gtest/gtest.h>

#include "core/chart/ChartHud.h"
#include "support/LocaleGuard.h"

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
  candle.TotalVolume = 10.125;
  EXPECT_EQ(ChartHud::Describe(FrozenCandle(candle), 1),
            "14/11 23:13  O 71.3  H 71.5  L 71.1  C 71.2  \u0394 +2.51  V 10.13");
}

TEST(ChartHudTest, SignedAndPlainNumbers) {
  EXPECT_EQ(ChartHud::FormatSigned(0), "+0");
  EXPECT_EQ(ChartHud::FormatSigned(1.5), "+1.5");
  EXPECT_EQ(ChartHud::FormatSigned(-12), "-12");
  EXPECT_EQ(ChartHud::FormatSigned(1234.567), "+1234.57");
  EXPECT_EQ(ChartHud::FormatPlain(1534.567), "1534.57");
  EXPECT_EQ(ChartHud::FormatPlain(1534), "1534");
  EXPECT_EQ(ChartHud::FormatPlain(0), "0");
}

}  // namespace
}  // namespace vc::core
