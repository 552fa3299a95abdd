/*
 * Checks how gamma level settings turn a horizon choice and a pane's timeframe into a number of
 * expiry days, how the refresh interval changes on weekends, and how the settings travel through
 * the indicator catalog. The first two tests walk tables of inputs and expected results. The last
 * one looks the entry up by its id, computes it on empty candles and sends changed settings
 * through JSON and back.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/indicators/IndicatorCatalog.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/util/DayStamp.h"

namespace vc::core {

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Failed comparisons then print readable settings.
void PrintTo(const GammaLevelsSettings& settings, std::ostream* out) { *out << ToString(settings); }

namespace {

using namespace std::chrono;

double Utc(CalendarDate date, int hour) {
  return static_cast<double>(sys_seconds(sys_days(date) + hours(hour)).time_since_epoch().count());
}

GammaLevelsSettings WithHorizon(std::optional<std::string> horizon, int32_t max_days = 30) {
  GammaLevelsSettings settings;
  settings.ExpiryHorizon = std::move(horizon);
  settings.MaxDaysToExpiry = max_days;
  return settings;
}

TEST(GammaLevelsSettingsTest, TheHorizonFollowsTheChoiceOrThePanesTimeframe) {
  struct Case {
    std::optional<std::string> horizon;
    int32_t max_days;
    const Timeframe& timeframe;
    int32_t days;
    const char* text;
  };
  // With "auto", timeframes up to M15 give 1 day, M30 and H1 give 7, and H4 and longer take the
  // pane's own maximum, so W1 with 45 gives 45. An unknown, empty or null choice acts the same
  // way. One day reads as "0DTE", even when it comes from "month" with a maximum of 1.
  const Case cases[] = {
      {"auto", 30, Timeframes::M1, 1, "0DTE"},       {"auto", 30, Timeframes::M5, 1, "0DTE"},
      {"auto", 30, Timeframes::M15, 1, "0DTE"},      {"auto", 30, Timeframes::M30, 7, "7d"},
      {"auto", 30, Timeframes::H1, 7, "7d"},         {"auto", 30, Timeframes::H4, 30, "30d"},
      {"auto", 30, Timeframes::D1, 30, "30d"},       {"auto", 45, Timeframes::W1, 45, "45d"},
      {"0dte", 30, Timeframes::D1, 1, "0DTE"},       {"week", 30, Timeframes::M1, 7, "7d"},
      {"month", 30, Timeframes::M1, 30, "30d"},      {"month", 1, Timeframes::D1, 1, "0DTE"},
      {"Week", 30, Timeframes::M5, 1, "0DTE"},  // texts are case-sensitive: acts as "auto"
      {"Week", 30, Timeframes::H1, 7, "7d"},         {"", 30, Timeframes::D1, 30, "30d"},
      {std::nullopt, 30, Timeframes::M5, 1, "0DTE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizon.value_or("(null)") + " " + std::string(c.timeframe.Code));
    const GammaLevelsSettings settings = WithHorizon(c.horizon, c.max_days);
    EXPECT_EQ(settings.EffectiveMaxDays(c.timeframe), c.days);
    const GammaLevelsSettings resolved = settings.ResolvedFor(c.timeframe);
    EXPECT_EQ(resolved.MaxDaysToExpiry, c.days);
    EXPECT_EQ(resolved.HorizonText(), c.text);
    EXPECT_EQ(resolved.ExpiryHorizon, c.horizon);
    // Resolving may change the day count alone. Comparing whole objects also catches a change to
    // some other field.
    GammaLevelsSettings expected = settings;
    expected.MaxDaysToExpiry = c.days;
    EXPECT_EQ(resolved, expected);
  }
  GammaLevelsSettings wider;
  wider.LineWidth = 3;
  // Equality has to notice a field such as LineWidth, or the whole-object comparison above would
  // prove little.
  EXPECT_NE(wider, GammaLevelsSettings{});
}

TEST(GammaLevelsSettingsTest, WeekendRefreshFollowsTheNewYorkDay) {
  GammaLevelsSettings settings;
  settings.RefreshMinutes = 5;
  settings.WeekendRefreshMinutes = 60;
  struct Case {
    double now;
    int32_t minutes;
  };
  // New York is four hours behind UTC in July and five in January. Saturday 04:00 UTC is therefore
  // already Saturday there in summer but still Friday in winter.
  const Case cases[] = {
      {Utc(year(2025) / July / day(19), 2), 5},     // Saturday 02:00 UTC: Friday 22:00 there
      {Utc(year(2025) / July / day(19), 4), 60},    // Saturday 00:00 in New York
      {Utc(year(2025) / July / day(21), 3), 60},    // Sunday 23:00 there
      {Utc(year(2025) / July / day(21), 4), 5},     // Monday
      {Utc(year(2025) / January / day(18), 4), 5},  // winter: Friday 23:00 there
      {Utc(year(2025) / January / day(18), 5), 60},
      {Utc(year(2025) / July / day(16), 15), 5},  // Wednesday
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings.RefreshMinutesAt(c.now), c.minutes) << std::fixed << c.now;
  }
}

TEST(GammaLevelsSettingsTest, TheCatalogEntryHoldsTheSettingsAndDrawsNothing) {
  const Indicator* indicator = IndicatorCatalog::All().Find("gamma_levels");
  // A fatal check, because the pointer is dereferenced from here on.
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->Title(), "Niveles de gamma (GEX)");
  EXPECT_FALSE(indicator->AllowsSeveral());
  EXPECT_FALSE(indicator->HasLivePart());
  const IndicatorSelection selection = IndicatorCatalog::DefaultSelection("gamma_levels");
  ASSERT_NE(selection.Settings.As<GammaLevelsSettings>(), nullptr);
  EXPECT_EQ(*selection.Settings.As<GammaLevelsSettings>(), GammaLevelsSettings{});
  const std::vector<FootprintCandle> candles;
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M5);
  EXPECT_TRUE(indicator->ComputeClosed(input, selection.Settings)->IsEmpty());
  EXPECT_TRUE(indicator->ComputeLive(input, selection.Settings)->IsEmpty());
  // Stored with the chart: a changed setting comes back.
  GammaLevelsSettings changed;
  // Both values differ from the defaults, so a reader that dropped them and returned default
  // settings would fail the last comparison.
  changed.ExpiryHorizon = "week";
  changed.CallWallColor = "#ff112233";
  const IndicatorSettings read =
      indicator->SettingsFromJson(indicator->SettingsToJson(IndicatorSettings::Of(changed)));
  ASSERT_NE(read.As<GammaLevelsSettings>(), nullptr);
  EXPECT_EQ(*read.As<GammaLevelsSettings>(), changed);
}

}  // namespace
}  // namespace vc::core
