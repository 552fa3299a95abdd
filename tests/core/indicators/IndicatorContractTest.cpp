/*
 * Pins down what an indicator written against one settings type does when it is called through the
 * untyped Indicator base. Two small indicators supply the typed side: one has its own settings
 * record and draws a segment from it, the other uses RsiSettings, which can go to and from JSON.
 * The tests wrap settings in IndicatorSettings, pass them through selections, computations and
 * JSON, and check what comes back: equality by value, an error for settings of a foreign type, and
 * stored values laid over defaults.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/RsiSettings.h"
#include "core/structure/CrtSettings.h"
#include "core/util/Errors.h"
#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

// Equality goes through the field table, so a member left out of kLineMembers would take no part
// in comparisons or in the printed text.
struct LineSettings {
  int32_t Period = 20;
  std::optional<std::string> Color = "#ff2f81f7";

  static const FieldTable<LineSettings>& Table();
  bool operator==(const LineSettings& other) const { return Table().Equal(*this, other); }
};
constexpr JsonMember<LineSettings> kLineMembers[] = {
    Member<&LineSettings::Period>("Period"),
    Member<&LineSettings::Color>("Color"),
};
// Table() can only be defined down here, because the member list it leads to takes pointers to
// members of the finished struct.
constexpr FieldTable<LineSettings> kLineTable("LineSettings", kLineMembers);
const FieldTable<LineSettings>& LineSettings::Table() { return kLineTable; }

// Draws one segment whose end time is the period, so a test sees which settings it was given.
class LineIndicator : public IndicatorOf<LineSettings> {
 public:
  std::string_view Key() const override { return "ema"; }
  std::string_view Title() const override { return "EMA"; }
  // The period comes back as the end time: Period 9 gives a segment with EndTime 9.
  OverlayPtr ComputeClosed(const IndicatorInput&, const LineSettings& settings) const override {
    return OverlayBuilder().Add(Segment{.EndTime = static_cast<double>(settings.Period)}).Build();
  }
};

// Without an id the selection's instance id falls back to the key, "ema".
IndicatorSelection Line(int32_t period, std::optional<std::string> id = std::nullopt) {
  return {"ema", IndicatorSettings::Of(LineSettings{.Period = period}), std::move(id)};
}

TEST(IndicatorContractTest, TheInstanceIdIsTheIdOrTheKey) {
  const IndicatorSelection crt = IndicatorCatalog::DefaultSelection("crt");
  EXPECT_EQ(crt.InstanceId(), "crt");
  EXPECT_EQ(crt.Id, std::nullopt);
  // An assertion rather than an expectation, since the next line dereferences the pointer.
  ASSERT_NE(crt.Settings.As<CrtSettings>(), nullptr);
  EXPECT_EQ(*crt.Settings.As<CrtSettings>(), CrtSettings{});
  // Asking for a type the holder does not contain gives null and does not throw.
  EXPECT_EQ(crt.Settings.As<LineSettings>(), nullptr);
  EXPECT_EQ(Line(20, "ema#2").InstanceId(), "ema#2");
  EXPECT_THROW(IndicatorCatalog::DefaultSelection("no_existe"), KeyNotFoundError);
}

TEST(IndicatorContractTest, SelectionsCompareSettingsByValue) {
  // Two settings objects holding equal values.
  EXPECT_EQ(Line(20), Line(20));
  EXPECT_NE(Line(20), Line(21));
  EXPECT_NE(Line(20), Line(20, "ema#2"));
  EXPECT_EQ(ToString(Line(20, "ema#2")),
            "IndicatorSelection { Key = ema, Settings = LineSettings { Period = 20, Color = "
            "#ff2f81f7 }, Id = ema#2, InstanceId = ema#2 }");
  // Empty settings and a missing id both print as nothing, yet InstanceId still resolves to the
  // key.
  EXPECT_EQ(ToString(IndicatorSelection{"crt", {}, std::nullopt}),
            "IndicatorSelection { Key = crt, Settings = , Id = , InstanceId = crt }");
}

TEST(IndicatorContractTest, SettingsOfAnotherTypeAreRefused) {
  const LineIndicator indicator;
  const std::vector<FootprintCandle> candles;
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M5);
  const Indicator& base = indicator;  // as the engine and the files see every indicator
  const IndicatorSettings crt = IndicatorSettings::Of(CrtSettings{});

  EXPECT_THROW(base.SettingsToJson(crt), InvalidCastError);
  EXPECT_THROW(base.ComputeClosed(input, crt), InvalidCastError);
  EXPECT_THROW(base.ComputeLive(input, crt), InvalidCastError);
  // Empty settings are not a foreign type: they are written as JSON null instead of being refused.
  EXPECT_EQ(base.SettingsToJson(IndicatorSettings()), Json(nullptr));
  // The addresses are compared, so the type must be the very same table object and not one with
  // equal contents.
  EXPECT_EQ(&base.SettingsType(), &LineSettings::Table());
  EXPECT_EQ(base.ComputeClosed(input, IndicatorSettings::Of(LineSettings{.Period = 9}))
                ->Segments.at(0)
                .EndTime,
            9);
  // Without an override the typed computations draw nothing.
  EXPECT_EQ(base.ComputeLive(input, base.DefaultSettings()), Overlay::Empty());
}

// An indicator over settings that the settings JSON serves.
class RsiIndicator : public IndicatorOf<RsiSettings> {
 public:
  std::string_view Key() const override { return "rsi"; }
  std::string_view Title() const override { return "RSI"; }
};

TEST(IndicatorContractTest, StoredSettingsAreLaidOverTheDefaults) {
  const RsiIndicator indicator;
  const IndicatorSettings defaults = indicator.DefaultSettings();
  // Holds only if writing loses nothing that equality looks at.
  EXPECT_EQ(indicator.SettingsFromJson(indicator.SettingsToJson(defaults)), defaults);
  EXPECT_EQ(indicator.SettingsFromJson(Json::object()), defaults);
  // A missing member keeps its default; an unknown one is ignored; a null text stays null.
  EXPECT_EQ(indicator.SettingsFromJson(ParseJson(R"({"Color": null, "Extra": [1]})")),
            IndicatorSettings::Of(RsiSettings{.Color = std::nullopt}));
  EXPECT_EQ(indicator.SettingsFromJson(ParseJson(R"({"Period": 50})")),
            IndicatorSettings::Of(RsiSettings{.Period = 50}));
  // Null and an empty object differ: null yields a holder without a value, while {} yields the
  // defaults.
  EXPECT_FALSE(indicator.SettingsFromJson(Json(nullptr)).HasValue());
  // A member of the wrong kind throws instead of falling back to the default, and so does a root
  // that is neither an object nor null.
  EXPECT_THROW(indicator.SettingsFromJson(ParseJson(R"({"Period": "50"})")), JsonError);
  EXPECT_THROW(indicator.SettingsFromJson(ParseJson("[]")), JsonError);
  EXPECT_THROW(indicator.SettingsFromJson(Json(3)), JsonError);
}

}  // namespace
}  // namespace vc::core
