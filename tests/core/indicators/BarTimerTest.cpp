/*
 * Checks the countdown to the end of a candle: SecondsLeft derives the remaining time from the
 * open time, the period and the clock, and Format, IsWarning and Progress turn a remaining time
 * into text, a warning state and a filled share. The cases concentrate on the limits, where the
 * clock is outside the candle or the number is not usable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/indicators/BarTimer.h"

namespace vc::core {
namespace {

// The remaining time wraps by whole periods: ten seconds before the open gives 10, and exactly at
// the end a new period of 300 begins instead of 0.
TEST(BarTimerTest, SecondsLeftCountsDownTheCandleAndThePeriodPastItsEnd) {
  const double t = 1'700'000'100;
  struct Case {
    double Now;
    double Left;
    const char* Text;
  };
  const Case cases[] = {
      {t + 299.5, 0.5, "00:01"},  // rounded up
      {t, 300, "05:00"},
      {t + 300, 300, "05:00"},  // no new candle yet
      {t - 10, 10, "00:10"},    // a clock behind the candle still lies in (0, period]
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Now - t);
    const double left = BarTimer::SecondsLeft(t, 300, c.Now);
    EXPECT_DOUBLE_EQ(left, c.Left);
    EXPECT_EQ(BarTimer::Format(left), c.Text);
  }
}

// Fractions round up before the split into hours, minutes and seconds, so 3599.2 already shows an
// hour. NaN and negative values give zero, and huge values stop at 2147483647 = 596523 x 3600 + 14
// x 60 + 7.
TEST(BarTimerTest, FormatRoundsUpAndClampsItsInput) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, const char*> cases[] = {
      {3600, "1:00:00"},
      {3599.2, "1:00:00"},
      {59, "00:59"},
      {-3, "00:00"},
      {245, "04:05"},
      {3723, "1:02:03"},
      {kNaN, "00:00"},
      {0, "00:00"},
      {1e300, "596523:14:07"},  // 2^31 - 1 seconds
      {std::numeric_limits<double>::infinity(), "596523:14:07"},
      {-std::numeric_limits<double>::infinity(), "00:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(BarTimer::Format(seconds), text) << seconds;
}

TEST(BarTimerTest, WarningFromTheLastSecondsUnlessSwitchedOff) {
  BarTimerSettings settings;
  // The limit itself, 10 by default, already counts as a warning.
  EXPECT_TRUE(BarTimer::IsWarning(settings, 10.0));
  EXPECT_FALSE(BarTimer::IsWarning(settings, 10.5));
  settings.WarningSeconds = 0;
  EXPECT_FALSE(BarTimer::IsWarning(settings, 0.1));
}

TEST(BarTimerTest, ProgressStaysWithinZeroAndOne) {
  EXPECT_EQ(BarTimer::Progress(300, 300), 0);
  EXPECT_EQ(BarTimer::Progress(0, 300), 1);
  // The share is what has elapsed: 1 - 75 / 300. Remaining times outside 0 to 300 are clamped.
  EXPECT_DOUBLE_EQ(BarTimer::Progress(75, 300), 0.75);
  EXPECT_EQ(BarTimer::Progress(400, 300), 0);
  EXPECT_EQ(BarTimer::Progress(-5, 300), 1);
}

TEST(BarTimerTest, CatalogEntryCarriesSettingsOnlyAndAllowsOneInstance) {
  const BarTimerIndicator indicator;
  EXPECT_FALSE(indicator.AllowsSeveral());
  EXPECT_FALSE(indicator.HasLivePart());
  EXPECT_EQ(indicator.Describe(indicator.DefaultSettings()), "");
}

}  // namespace
}  // namespace vc::core
