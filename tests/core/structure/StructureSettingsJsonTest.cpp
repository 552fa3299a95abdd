/*
 * Pins down how the structure indicators' settings records turn into JSON and back, and how their
 * fields are described to a user. A record is wrapped in IndicatorSettings and written through its
 * table; text is parsed and read with the same table, then unwrapped to the concrete type. Two
 * ways of reading are told apart: the stored read fills absent keys with the record's defaults,
 * while the direct read leaves them zero or unset. Neither the limits nor the choices in the field
 * descriptions are applied to stored values. The strategy files' writer must agree with the
 * indicators' writer.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/indicators/IndicatorSettingsJson.h"
#include "core/indicators/SettingsReflection.h"
#include "core/settings/IndentedJson.h"
#include "core/structure/BosPullbackSettings.h"
#include "core/structure/CrtSettings.h"
#include "core/structure/ElliottSettings.h"
#include "core/structure/FvgSettings.h"
#include "core/structure/InverseFvgSettings.h"
#include "core/structure/KeyCandleSettings.h"
#include "core/structure/RangeDetectorSettings.h"
#include "core/structure/RangeStrategySettings.h"
#include "core/structure/SmcSettings.h"
#include "core/structure/StrongObSettings.h"
#include "core/structure/SwingObSettings.h"
#include "support/SettingsJsonCase.h"

namespace vc::core {
namespace {

using test::SettingsJsonCase;

// Reads text the way saved settings are read and returns the concrete record.
template <class T>
T Stored(std::string_view json) {
  const IndicatorSettings read = IndicatorSettingsJson::ReadStored(ParseJson(json), T::Table());
  EXPECT_NE(read.As<T>(), nullptr) << json;
  // As gives a pointer into the local wrapper, so the record is copied out before that goes away.
  // If the type does not match, the failure above is recorded and a default record is returned,
  // which lets the test go on without a null dereference.
  return read.As<T>() ? *read.As<T>() : T{};
}

// Gives compact text with no space after a colon, which the substring search in a later test
// depends on.
template <class T>
std::string Written(const T& record) {
  return WriteJson(IndicatorSettingsJson::Write(IndicatorSettings::Of(record)),
                   {.Indented = false});
}

TEST(StructureSettingsJsonTest, DefaultsAreWrittenInTableOrderAndReadBack) {
  // Each case holds a default record, its expected text and a record with one or two fields
  // changed. A new field, a changed default or a different table order means editing the text
  // here. Whole numbers in fractional fields appear without a decimal part: AtrMultiple is written
  // as 3, although it can hold 4.5. Colours are plain strings, so upper-case digits stay as they
  // are, and the changed records also try "red" and an unset colour.
  const SettingsJsonCase cases[] = {
      {IndicatorSettings::Of(SmcSettings{}),
       R"({"ShowInternal":true,"InternalShow":"all","ConfluenceFilter":false,"ShowSwing":true,)"
       R"("SwingShow":"all","SwingLength":50,"ShowSwingPoints":false,"ShowStrongWeak":true,)"
       R"("ShowEqual":true,"EqualLength":3,"EqualThreshold":0.1,"ShowDaily":false,)"
       R"("DailyColor":"#ff2f81f7","ShowWeekly":false,"WeeklyColor":"#ffa371f7",)"
       R"("ShowMonthly":false,"MonthlyColor":"#ffdb61a2","DayStartsAt":18,"ShowZones":false,)"
       R"("BullishColor":"#ff089981","BearishColor":"#fff23645","EquilibriumColor":"#ff8b949e"})",
       IndicatorSettings::Of(SmcSettings{.SwingShow = "choch", .EqualThreshold = 0.25})},
      {IndicatorSettings::Of(RangeDetectorSettings{}),
       R"({"DetectionMode":"candles","ShowLastZones":3,"Invalidation":"close",)"
       R"("MergeOverlap":true,"MinCompressedCandles":4,"MinLowAdxCandles":2,"AdxLength":10,)"
       R"("AdxSmoothing":10,"AdxThreshold":15,"MinCandlesInRange":20,)"
       R"("MinFavourableTouches":3,"TouchTolerancePercent":10,"ImpulseLookback":10,)"
       R"("ShowDelta":true,"ShowDeltaPercent":true,"BullColor":"#7f26a69a",)"
       R"("BearColor":"#7fef5350","ZoneColor":"#66808080","ShowBands":false,"ShowBand1":true,)"
       R"("Band1Distance":1,"ShowBand2":false,"Band2Distance":2.5})",
       IndicatorSettings::Of(RangeDetectorSettings{
           .DetectionMode = std::string(RangeDetectorSettings::AdxMode), .ShowBand2 = true})},
      {IndicatorSettings::Of(StrongObSettings{}),
       R"({"MaxWickPercent":25,"MaxPullbackPercent":30,"MinBodyAtr":0.5,"MinObSizeTicks":3,)"
       R"("BullishColor":"#5532cd32","BearishColor":"#55fa5050","BorderColor":"#ffffd700",)"
       R"("ShowLabel":true})",
       IndicatorSettings::Of(StrongObSettings{.MinBodyAtr = 1.25, .BorderColor = std::nullopt})},
      {IndicatorSettings::Of(SwingObSettings{}),
       R"({"MinObSizeTicks":3,"MaxOppositeWickFirstSwing":0.35,"MaxOppositeWickLastSwing":0.5,)"
       R"("DetectHidden":false,"OnlyPowerObs":true,"PowerThreshold":2,)"
       R"("InternalSwingLeftRight":3,"MaxBarsAfterOb":8,"RequireFreshExtreme":true,)"
       R"("FreshExtremeLookback":50,"HighlightWithBos":true,"ShowPowerLabels":true,)"
       R"("OpacityScale":0.45})",
       IndicatorSettings::Of(SwingObSettings{.DetectHidden = true, .OpacityScale = 1})},
      {IndicatorSettings::Of(FvgSettings{}), R"({"MinGapTicks":1,"ShowFilled":true})",
       IndicatorSettings::Of(FvgSettings{.MinGapTicks = 4})},
      {IndicatorSettings::Of(InverseFvgSettings{}),
       R"({"MinGapTicks":1,"MaxAgeCandles":200,"MaxCrossingCandles":2,"MaxGapAtr":0.6,)"
       R"("ShowEnded":false,"ShowOriginFvg":true})",
       IndicatorSettings::Of(InverseFvgSettings{.MaxGapAtr = 0, .ShowEnded = true})},
      {IndicatorSettings::Of(BosPullbackSettings{}),
       R"({"LeftBars":3,"RightBars":3,"LookbackBars":48,"TouchTicks":4,"MinUntouchedBars":5,)"
       R"("MinExtensionTicks":1,"MaxWaitBars":120,"ShowDeveloping":true,)"
       R"("ShowPullbackText":true,"ShowTouchCircle":true})",
       IndicatorSettings::Of(BosPullbackSettings{.TouchTicks = 0, .ShowTouchCircle = false})},
      {IndicatorSettings::Of(KeyCandleSettings{}),
       R"({"PivotLeftBars":10,"PivotRightBars":10,"MaxActiveLevels":5,)"
       R"("BreakoutStrengthMultiplier":0.5,"FvgBoxExtendBars":5,"MaxLevelAgeBars":50,)"
       R"("OnlyWithTrend":false,"ShowStructureLabels":true,"StructureReactionAtr":2,)"
       R"("ResistanceColor":"#FF089981","SupportColor":"#FFF23645",)"
       R"("ExpiredColor":"#FF787B86","BoxBackgroundTransparency":85})",
       IndicatorSettings::Of(KeyCandleSettings{.OnlyWithTrend = true, .SupportColor = "red"})},
      {IndicatorSettings::Of(ElliottSettings{}),
       R"({"AtrMultiple":3,"ShowInProgress":true,"ImpulseColor":"#ff4da3ff",)"
       R"("CorrectionColor":"#fff0883e","InProgressColor":"#ffb0b0b0","LineWidth":2})",
       IndicatorSettings::Of(ElliottSettings{.AtrMultiple = 4.5})},
      {IndicatorSettings::Of(CrtSettings{}),
       R"({"LookbackBars":100,"RiskRewardRatio":1.5,"TrendOnly":false,"RthStart":"09:30",)"
       R"("RthEnd":"16:00","ShowPending":true,"ShowInvalidated":false,"ShowZones":true,)"
       R"("ShowStats":true,"ShowLabels":true,"AlertOnEntry":true})",
       IndicatorSettings::Of(CrtSettings{.RthStart = "08:00", .RthEnd = std::nullopt})},
      {IndicatorSettings::Of(RangeStrategySettings{}),
       R"({"AtrPeriod":14,"ImpulseCandles":4,"ImpulseAtrMultiple":3,"MinTouches":3,)"
       R"("TouchTolerancePercent":10,"MinRangeCandles":24,"MaxRangeCandles":192,)"
       R"("MaxHeightAtr":10,"TradeFalseBreakouts":true,"OnlyLongFalseBreakouts":false,)"
       R"("MinRiskRewardFalseBreakout":3,"TradeBreakouts":true,"TradeRange":false,)"
       R"("StopPercentOfRange":15,"MinStopTicks":4,"MinRiskRewardRange":2,)"
       R"("EveningCutoffHour":19,"ShowLastRanges":4,"TradePatterns":true,)"
       R"("MinPatternCandles":20,"MaxPatternCandles":96})",
       IndicatorSettings::Of(RangeStrategySettings{.TradeRange = true, .MinRiskRewardRange = 2.5})},
  };
  for (const SettingsJsonCase& c : cases) test::ExpectSettingsJsonCase(c);
}

TEST(StructureSettingsJsonTest, StoredValuesAreKeptUnbounded) {
  // None of these values is normalised: "BOS" differs in case from the offered choice "bos",
  // "ninguno" is not a choice at all, and 1000 is far from the default of 50.
  const SmcSettings smc = Stored<SmcSettings>(
      R"({"InternalShow": "BOS", "SwingShow": "ninguno", "SwingLength": 1000})");
  EXPECT_EQ(smc.InternalShow, "BOS");
  EXPECT_EQ(smc.SwingShow, "ninguno");
  EXPECT_EQ(smc.SwingLength, 1000);
  const RangeDetectorSettings range =
      Stored<RangeDetectorSettings>(R"({"DetectionMode": "box", "Invalidation": "Wick"})");
  EXPECT_EQ(range.DetectionMode, "box");
  EXPECT_EQ(range.Invalidation, "Wick");
  // The field's description gives a minimum of 1, yet a stored 0 comes back as 0: the limits
  // describe the field and do not clamp it on reading.
  EXPECT_EQ(Stored<StrongObSettings>(R"({"MinObSizeTicks": 0})").MinObSizeTicks, 0);
  EXPECT_EQ(Stored<SwingObSettings>(R"({"MinObSizeTicks": 0})").MinObSizeTicks, 0);

  // The pattern minimum of 250 lies above the maximum of 100. The round trip must keep even such a
  // contradictory pair, with no adjustment of one field to another.
  const RangeStrategySettings strategy{
      .MinTouches = 1, .MinStopTicks = 0, .MinPatternCandles = 250, .MaxPatternCandles = 100};
  EXPECT_EQ(Stored<RangeStrategySettings>(Written(strategy)), strategy);
  // The default is the same colour in upper case, "#FF089981". Reading and writing must both keep
  // the stored spelling, because records are compared as strings and a change of case would make
  // them unequal.
  const KeyCandleSettings key = Stored<KeyCandleSettings>(R"({"ResistanceColor": "#ff089981"})");
  EXPECT_EQ(key.ResistanceColor, "#ff089981");
  EXPECT_NE(Written(key).find(R"("ResistanceColor":"#ff089981")"), std::string::npos);
}

TEST(StructureSettingsJsonTest, MissingKeysKeepTheirDefaultsAndTheDirectReadHasNone) {
  const CrtSettings crt = Stored<CrtSettings>(R"({"LookbackBars": 300, "ShowStats": false})");
  // The telling check: the key is absent and the default is true, so a reader that zeroed missing
  // fields would give false. ShowInvalidated is false either way.
  EXPECT_TRUE(crt.AlertOnEntry);
  EXPECT_FALSE(crt.ShowInvalidated);
  EXPECT_EQ(crt.LookbackBars, 300);

  // The pointer from As refers into a temporary, so the record is copied within the same
  // statement. An empty object shows the bare read: no start time instead of "09:30", a ratio of 0
  // instead of 1.5, and false instead of true.
  const CrtSettings direct =
      *IndicatorSettingsJson::Read(Json::object(), CrtSettings::Table()).As<CrtSettings>();
  EXPECT_EQ(direct.RthStart, std::nullopt);
  EXPECT_EQ(direct.RiskRewardRatio, 0.0);
  EXPECT_FALSE(direct.AlertOnEntry);
}

TEST(StructureSettingsJsonTest, StrategyFilesWriteTheSameFormAsTheIndicators) {
  // One colour is left unset so that both writers must treat a missing value alike.
  const StrongObSettings ob{.MaxWickPercent = 40, .BearishColor = std::nullopt};
  const RangeStrategySettings ranges{.AtrPeriod = 20, .MaxHeightAtr = 7.5};
  // Parsing the indented text first removes the layout, so only keys and values are compared.
  EXPECT_EQ(ParseJson(IndentedJson::Write(ob)),
            IndicatorSettingsJson::Write(IndicatorSettings::Of(ob)));
  EXPECT_EQ(ParseJson(IndentedJson::Write(ranges)),
            IndicatorSettingsJson::Write(IndicatorSettings::Of(ranges)));
  // The settings nested in a preset under "Ob" take the same form as a record written alone.
  EXPECT_EQ(ParseJson(IndentedJson::Write(StrategyPreset{}))["Ob"],
            IndicatorSettingsJson::Write(IndicatorSettings::Of(StrongObSettings{})));
  // The opposite direction: the strategy reader accepts the indicators' compact text. Equality
  // also needs the unset colour to return as unset, not as its default.
  EXPECT_EQ(IndentedJson::Read<StrongObSettings>(Written(ob)), ob);
  EXPECT_EQ(IndentedJson::Read<RangeStrategySettings>(Written(ranges)), ranges);
}

TEST(StructureSettingsJsonTest, SharedRowsAreDescribedAlike) {
  // Searches a record's fields for a key. An unknown key fails the test and yields an empty
  // description, so two misspelt keys could compare equal but would not pass unnoticed.
  const auto field = [](const RecordTable& type, std::string_view key) {
    for (const SettingField& f : SettingsReflection::FieldsOf(type)) {
      if (f.Property.Name() == key) return f.Info;
    }
    ADD_FAILURE() << key;
    return SettingAttribute{};
  };
  const SettingAttribute strong = field(StrongObSettings::Table(), "MinObSizeTicks");
  // The whole description is compared, so the label, group and limits checked next on one record
  // hold for the other as well.
  EXPECT_EQ(strong, field(SwingObSettings::Table(), "MinObSizeTicks"));
  EXPECT_EQ(strong.Label, "Tamaño mínimo del OB (ticks)");
  EXPECT_EQ(strong.Group, "Detección");
  EXPECT_EQ(strong.Minimum, 1);
  EXPECT_EQ(strong.Maximum, 200);

  // Not const, because its group is overwritten further down.
  SettingAttribute internal = field(SmcSettings::Table(), "InternalShow");
  const SettingAttribute swing = field(SmcSettings::Table(), "SwingShow");
  EXPECT_EQ(internal.Label, "Qué mostrar");
  EXPECT_EQ(internal.Group, "Estructura interna");
  EXPECT_EQ(swing.Group, "Estructura swing");
  EXPECT_EQ(internal.Choices, (ChoiceList{"all", "bos", "choch"}));
  // The index counts from zero, so 2 is the third choice, "choch".
  EXPECT_EQ(internal.ChoiceLabel(2), "Solo CHoCH");
  // The group is the one intended difference. Once it is levelled, comparing the whole
  // descriptions shows that label, choices and all else match.
  internal.Group = swing.Group;
  EXPECT_EQ(internal, swing);

  // The lists are compared in order, and against the record's own constants, so the offered
  // choices cannot drift from the values those constants hold.
  EXPECT_EQ(field(RangeDetectorSettings::Table(), "DetectionMode").Choices,
            (ChoiceList{RangeDetectorSettings::CandlesMode, RangeDetectorSettings::AdxMode,
                        RangeDetectorSettings::VisualRangeMode}));
  EXPECT_EQ(field(RangeDetectorSettings::Table(), "Invalidation").Choices,
            (ChoiceList{RangeDetectorSettings::CloseBreak, RangeDetectorSettings::WickBreak}));
}

}  // namespace
}  // namespace vc::core
