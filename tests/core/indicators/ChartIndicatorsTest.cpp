/*
 * Checks how ChartIndicators::From reads a list of indicator selections: the first selection that
 * carries CRT settings fills the chart-wide CRT fields, while the list itself is kept in order.
 * The Ema and Crt helpers wrap typed settings in a selection, with an optional id for a second
 * instance of the same key. EmaSettings gives the tests a settings type other than CrtSettings.
 * Equality is checked on results built separately from equal and unequal lists.
 */
#include <gtest/gtest.h>

#include "core/indicators/ChartIndicators.h"
#include "core/structure/CrtSettings.h"
#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

struct EmaSettings {
  int32_t Period = 20;
  static const FieldTable<EmaSettings>& Table();
  bool operator==(const EmaSettings& other) const { return Table().Equal(*this, other); }
};
constexpr JsonMember<EmaSettings> kEmaMembers[] = {Member<&EmaSettings::Period>("Period")};
constexpr FieldTable<EmaSettings> kEmaTable("EmaSettings", kEmaMembers);
// Defined after the struct because the table's member pointer needs EmaSettings to be a complete
// type.
const FieldTable<EmaSettings>& EmaSettings::Table() { return kEmaTable; }

IndicatorSelection Ema(int period, std::optional<std::string> id = std::nullopt) {
  return {"ema", IndicatorSettings::Of(EmaSettings{period}), std::move(id)};
}

IndicatorSelection Crt(double risk_reward, int lookback, bool trend_only,
                       std::optional<std::string> id = std::nullopt) {
  CrtSettings settings;
  settings.RiskRewardRatio = risk_reward;
  settings.LookbackBars = lookback;
  settings.TrendOnly = trend_only;
  return {"crt", IndicatorSettings::Of(settings), std::move(id)};
}

TEST(ChartIndicatorsTest, TheFirstCrtSelectionSwitchesCrtOn) {
  const ChartIndicators indicators =
      ChartIndicators::From({Ema(9), Crt(2.5, 300, true), Crt(4, 50, false, "crt#2")});
  // The two CRT selections differ in all three values, so 2.5, 300 and true can only come from the
  // first.
  EXPECT_TRUE(indicators.CrtEnabled);
  EXPECT_EQ(indicators.CrtRiskReward, 2.5);
  EXPECT_EQ(indicators.CrtLookbackBars, 300);
  EXPECT_TRUE(indicators.CrtTrendOnly);
  ASSERT_EQ(indicators.Selections.size(), 3u);  // the crt instances stay among the selections
  EXPECT_EQ(indicators.Selections[1].Key, "crt");
}

TEST(ChartIndicatorsTest, WithoutCrtTheDefaultsStay) {
  const ChartIndicators indicators = ChartIndicators::From({Ema(9), Ema(21, "ema#2")});
  EXPECT_FALSE(indicators.CrtEnabled);
  EXPECT_EQ(indicators.CrtRiskReward, 1.5);
  EXPECT_EQ(indicators.CrtLookbackBars, 100);
  EXPECT_FALSE(indicators.CrtTrendOnly);
  EXPECT_EQ(ChartIndicators{}, ChartIndicators::From({}));
  // A "crt" selection whose settings are not CRT settings does not switch CRT on.
  EXPECT_FALSE(
      ChartIndicators::From({{"crt", IndicatorSettings::Of(EmaSettings{}), {}}}).CrtEnabled);
}

TEST(ChartIndicatorsTest, EqualListsOfEqualSettingsAreEqual) {
  EXPECT_EQ(ChartIndicators::From({Ema(9), Crt(2, 100, false)}),
            ChartIndicators::From({Ema(9), Crt(2, 100, false)}));
  // A changed setting or a changed id alone is enough to make two lists unequal.
  EXPECT_FALSE(ChartIndicators::From({Ema(9)}) == ChartIndicators::From({Ema(10)}));
  EXPECT_FALSE(ChartIndicators::From({Ema(9)}) == ChartIndicators::From({Ema(9, "ema#2")}));
}

}  // namespace
}  // namespace vc::core
