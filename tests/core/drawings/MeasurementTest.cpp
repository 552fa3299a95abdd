/*
 * Checks how two chart points become a signed distance in ticks, dollars, percent, seconds and
 * bars, and how that result is written out. Between does the arithmetic and the text methods read
 * the stored fields, so some tests build a Measurement by hand. Money's hidden switch outlives a
 * test, which is why the fixture turns it off after each one.
 */
#include <gtest/gtest.h>

#include "core/drawings/Measurement.h"
#include "core/marketdata/Money.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;
constexpr double kTickValue = 12.5;
constexpr double kM5 = 300;

class MeasurementTest : public ::testing::Test {
 protected:
  void TearDown() override { Money::SetHidden(false); }
};

TEST_F(MeasurementTest, DistancesAndTextsEitherWay) {
  const DrawingPoint low{1000, 5000.00};
  const DrawingPoint high{1600, 5002.50};

  const Measurement up = Measurement::Between(low, high, kTick, kTickValue, kM5);
  // 2.50 points / 0.25 = 10 ticks, 10 * 12.5 = 125 dollars, 2.50 / 5000 = 0.05 %, 600 s / 300 s =
  // 2 bars.
  EXPECT_EQ(up, (Measurement{10, 125, 0.05, 600, 2}));
  EXPECT_EQ(up.TicksText(), "+10 ticks");
  EXPECT_EQ(up.DollarsText(), "+$125.00");
  EXPECT_EQ(up.PercentText(), "+0.05%");
  EXPECT_EQ(up.LabelText(), "+10 ticks  \u00b7  +$125.00  \u00b7  +0.05%");
  EXPECT_EQ(up.DetailText(), "10m 00s \u00b7 2 velas");

  const Measurement down = Measurement::Between(high, low, kTick, kTickValue, kM5);
  EXPECT_EQ(down.Ticks, -10);
  EXPECT_EQ(down.Seconds, -600);
  EXPECT_EQ(down.Candles, 2);  // a count of bars has no sign
  // The percentage is relative to the first point: -2.50 / 5002.50 = -0.04998 %, shown as -0.05 %.
  EXPECT_EQ(down.LabelText(), "-10 ticks  \u00b7  -$125.00  \u00b7  -0.05%");

  const Measurement still = Measurement::Between(low, low, kTick, kTickValue, kM5);
  EXPECT_EQ(still.LabelText(), "0 ticks  \u00b7  +$0.00  \u00b7  0.00%");
}

TEST_F(MeasurementTest, HalvesRoundToEven) {
  // 2.5 and 3.5 ticks; 1.5 and 2.5 bars.
  EXPECT_EQ(Measurement::Between({0, 100}, {0, 100.625}, kTick, 1, kM5).Ticks, 2);
  EXPECT_EQ(Measurement::Between({0, 100}, {0, 100.875}, kTick, 1, kM5).Ticks, 4);
  EXPECT_EQ(Measurement::Between({0, 100}, {450, 100}, kTick, 1, kM5).Candles, 2);
  EXPECT_EQ(Measurement::Between({0, 100}, {750, 100}, kTick, 1, kM5).Candles, 2);
}

TEST_F(MeasurementTest, AnOriginAtZeroHasNoPercent) {
  const Measurement m = Measurement::Between({0, 0}, {0, 1}, kTick, kTickValue, kM5);
  // A change from price 0 would divide by zero, so the field stays empty and LabelText drops that
  // part with its separator.
  EXPECT_FALSE(m.PercentChange.has_value());
  EXPECT_EQ(m.PercentText(), "");
  EXPECT_EQ(m.LabelText(), "+4 ticks  \u00b7  +$50.00");
}

TEST_F(MeasurementTest, MoneyHasThousandsAndHidesWithTheSwitch) {
  const Measurement m{98, 1234.5, std::nullopt, 0, 0};
  EXPECT_EQ(m.DollarsText(), "+$1,234.50");
  Money::SetHidden(true);
  EXPECT_EQ(m.DollarsText(), "\u2022\u2022\u2022\u2022");
  EXPECT_EQ(m.LabelText(), "+98 ticks  \u00b7  \u2022\u2022\u2022\u2022");
}

TEST_F(MeasurementTest, Durations) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Seconds are rounded before they are split, so 59.6 becomes 60 and reads 1m 00s. The sign is
  // dropped, and from one hour up so are the seconds.
  for (const Case& c :
       {Case{3725, "1h 02m"}, Case{125, "2m 05s"}, Case{7, "7s"}, Case{59.6, "1m 00s"},
        Case{-125, "2m 05s"}, Case{0.5, "0s"}, Case{1.5, "2s"}, Case{36000, "10h 00m"}}) {
    EXPECT_EQ(Measurement::FormatDuration(c.seconds), c.text) << c.seconds;
  }
  const Measurement m = Measurement::Between({0, 5000}, {3725, 5000}, kTick, kTickValue, kM5);
  EXPECT_EQ(m.DetailText(), "1h 02m \u00b7 12 velas");
}

}  // namespace
}  // namespace vc::core
