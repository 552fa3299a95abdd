/*
 * Checks how the settings records of the indicators are written to JSON and read back. A record is
 * wrapped in IndicatorSettings and written through its member table, and reading needs the table
 * of the expected record, because the JSON itself does not name its type. Missing keys keep the
 * defaults, and texts or numbers outside the useful range are stored unchanged. The last tests
 * walk through the tables themselves, so a new record or property has to be entered in the
 * expected lists and totals here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "core/indicators/AbsorptionSettings.h"
#include "core/indicators/AdrSettings.h"
#include "core/indicators/AtrStopSettings.h"
#include "core/indicators/BarTimerSettings.h"
#include "core/indicators/BigTradesSettings.h"
#include "core/indicators/BollingerSettings.h"
#include "core/indicators/DeltaDivergenceSettings.h"
#include "core/indicators/EaseSettings.h"
#include "core/indicators/IndicatorSettingsJson.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/indicators/ParabolicSarSettings.h"
#include "core/indicators/ProfileSettings.h"
#include "core/indicators/SettingsReflection.h"
#include "core/indicators/StackedImbalanceSettings.h"
#include "core/indicators/TrappedTradersSettings.h"
#include "core/indicators/VwapSettings.h"
#include "core/indicators/ZiroduvaSettings.h"
#include "core/journal/TradesOnChartSettings.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/util/Errors.h"
#include "support/SettingsJsonCase.h"

namespace vc::core {
namespace {

using test::SettingsJsonCase;

// Reads a JSON text as record T, following the path of stored settings. If the result holds
// another type, the expectation fails with the text as its message and a default record comes
// back, so the test goes on without dereferencing null.
template <class T>
T Stored(std::string_view json) {
  const IndicatorSettings read = IndicatorSettingsJson::ReadStored(ParseJson(json), T::Table());
  EXPECT_NE(read.As<T>(), nullptr) << json;
  return read.As<T>() ? *read.As<T>() : T{};
}

// Goes through the IndicatorSettings wrapper, as Stored does on the way back, so a round trip of
// the two exercises the type-erased path and not just the record.
template <class T>
Json Written(const T& record) {
  return IndicatorSettingsJson::Write(IndicatorSettings::Of(record));
}

// One line without indentation, so that expected texts can be written as plain literals.
std::string Compact(const Json& json) { return WriteJson(json, {.Indented = false}); }

TEST(CatalogSettingsJsonTest, DefaultsAreWrittenInTableOrderAndReadBack) {
  // Each case holds the default record, its exact text and a changed record. The text is compared
  // with its key order, so moving a member in a table changes the expected string too; whole
  // doubles appear without a decimal point, as in "Multiplier":2. Several changed records carry
  // values an indicator could not use as they stand, such as a period of 0, an opacity of 140, an
  // hour of 25 or an unknown zone. The adjacent literals are joined without a separator, so a
  // piece that is followed by another has to end in its comma.
  const SettingsJsonCase cases[] = {
      {IndicatorSettings::Of(BollingerSettings{}),
       R"({"Period":20,"Multiplier":2,"OnlyWhenRanging":true,"ShowMiddle":true,)"
       R"("BandColor":"#ffffd600","MiddleColor":"#ff9e9e9e","LineWidth":1})",
       IndicatorSettings::Of(BollingerSettings{.Multiplier = 2.5, .OnlyWhenRanging = false})},
      {IndicatorSettings::Of(MovingAverageSettings{}),
       R"({"Period":20,"ColorByDirection":true,"RisingColor":"#ff2f81f7",)"
       R"("FallingColor":"#ffe5534b","Color":"#ffe6edf3","LineWidth":2})",
       IndicatorSettings::Of(MovingAverageSettings{.Period = 50, .Color = "#fff2cc60"})},
      {IndicatorSettings::Of(ParabolicSarSettings{}),
       R"({"Start":0.02,"Increment":0.02,"Maximum":0.2,"UpColor":"#ff2ea67a",)"
       R"("DownColor":"#ffe5534b","DotSize":2})",
       IndicatorSettings::Of(ParabolicSarSettings{.Increment = 0.025, .DownColor = std::nullopt})},
      {IndicatorSettings::Of(AtrStopSettings{}),
       R"({"Period":14,"Multiplier":3,"LongColor":"#ff2ea67a","ShortColor":"#ffe5534b",)"
       R"("LineWidth":2})",
       IndicatorSettings::Of(AtrStopSettings{.Period = 0, .Multiplier = 1.5})},
      {IndicatorSettings::Of(AdrSettings{}),
       R"({"Days":14,"LevelPercent":50,"DayStartHourUtc":0,"ShowOpen":true,"Color":"#fff2cc60",)"
       R"("LineWidth":1})",
       IndicatorSettings::Of(AdrSettings{.DayStartHourUtc = 22, .ShowOpen = false})},
      {IndicatorSettings::Of(VwapSettings{}),
       R"({"Anchor":"day","Color":"#fff0883e","LineWidth":2})",
       IndicatorSettings::Of(VwapSettings{.Anchor = "Week"})},
      {IndicatorSettings::Of(ProfileSettings{}),
       R"({"ValueAreaPercent":70,"ValueAreaStep":1,"HighVolumePercentile":99,)"
       R"("LowVolumePercentile":1,"MinimumDeltaPeak":0})",
       IndicatorSettings::Of(ProfileSettings{.LowVolumePercentile = 10, .MinimumDeltaPeak = 12.5})},
      {IndicatorSettings::Of(BarTimerSettings{}),
       R"({"WarningSeconds":10,"ShowProgress":true,"TextColor":"#ffe6edf3",)"
       R"("WarningColor":"#fff0883e","BackgroundColor":"#e6161b22","ProgressColor":"#ff2f81f7",)"
       R"("BottomInset":0})",
       IndicatorSettings::Of(BarTimerSettings{.TextColor = "#ff0000", .BottomInset = 0.1f})},
      {IndicatorSettings::Of(TradesOnChartSettings{}),
       R"({"ShowPaper":true,"ShowReal":true,"ShowExit":true,"ArrowSize":14,)"
       R"("LineOpacityPercent":60,"BuyColor":"#ff3fb950","SellColor":"#fff85149",)"
       R"("LineColor":"#ff8b949e"})",
       IndicatorSettings::Of(TradesOnChartSettings{.ShowReal = false, .LineOpacityPercent = 140})},
      {IndicatorSettings::Of(AbsorptionSettings{}),
       R"({"WickPercent":60,"MinWickSizePercent":50,"DetectEffortResult":true,)"
       R"("EffortThresholdPercent":25,"ResultThresholdPercent":25,)"
       R"("MinEffortVsAveragePercent":100,"EffortAverageBars":50,"ShowWickLabels":true,)"
       R"("ShowEffortLabels":true,"LabelFontSize":10,"LabelOffsetPx":0})",
       IndicatorSettings::Of(
           AbsorptionSettings{.DetectEffortResult = false, .LabelOffsetPx = -12})},
      {IndicatorSettings::Of(TrappedTradersSettings{}),
       R"({"WickDeltaPercent":80,"MinWickSizePercent":25,"MinWickLevels":3,)"
       R"("MinWickVolumePercent":10,"ArrowColor":"#fff0b429","ArrowSize":5,"ShowLabels":true,)"
       R"("LabelOffsetPx":0})",
       IndicatorSettings::Of(TrappedTradersSettings{.MinWickSizePercent = 40, .ArrowColor = ""})},
      {IndicatorSettings::Of(EaseSettings{}),
       R"({"MedianBars":50,"ConfirmPercent":150,"OpposingMaxPercent":100,"FullScalePercent":300})",
       IndicatorSettings::Of(EaseSettings{.FullScalePercent = 250})},
      {IndicatorSettings::Of(StackedImbalanceSettings{}),
       R"({"Ratio":3,"MinVolume":5,"StackedLevels":3})",
       IndicatorSettings::Of(StackedImbalanceSettings{.Ratio = 2.5, .MinVolume = 0})},
      {IndicatorSettings::Of(DeltaDivergenceSettings{}),
       R"({"LeftBars":5,"RightBars":5,"MinBarsBetween":5,"MaxBarsBetween":100,)"
       R"("Timezone":"Europe/Madrid","DetectBullish":true,"DetectBearish":true,)"
       R"("DetectHidden":false,"BullishColor":"#ff3fb950","BearishColor":"#fff85149",)"
       R"("LineWidth":2,"ShowLabel":true})",
       IndicatorSettings::Of(
           DeltaDivergenceSettings{.Timezone = "Mars/Olympus", .DetectHidden = true})},
      {IndicatorSettings::Of(BigTradesSettings{}),
       R"({"Multiplier":8,"MinimumSize":5,"WarmupTrades":50,"SessionStart":"00:00",)"
       R"("Timezone":"Europe/Madrid","RestartAtRth":true,"RthOpen":"09:30","RthClose":"16:00",)"
       R"("ShowBuys":true,"ShowSells":true,"BuyColor":"#ff3fb950","SellColor":"#fff85149",)"
       R"("OpacityPercent":30,"MinDiameter":6,"MaxDiameter":26,"ShowLabels":true})",
       IndicatorSettings::Of(BigTradesSettings{.MinimumSize = 7.5, .SessionStart = "25:00"})},
      {IndicatorSettings::Of(ZiroduvaSettings{}),
       R"({"RthStart":"15:30","RthEnd":"22:15","Timezone":"Europe/Madrid","ShowOvernight":true,)"
       R"("OvernightSessionsToLoad":1,"OvernightColor":"#ff87cefa","ShowYesterday":true,)"
       R"("DailySessionsToLoad":5,"YesterdayHighLowColor":"#ff808080",)"
       R"("ValueAreaColor":"#ffffa500","PocColor":"#ffff0000","LineWidth":2,"ShowWeekly":true,)"
       R"("WeeklySessionsToLoad":1,"WeeklyHighLowColor":"#ff505050",)"
       R"("WeeklyValueAreaColor":"#ffff8c00","WeeklyPocColor":"#ff8b0000","WeeklyLineWidth":4,)"
       R"("ValueAreaPercent":70,"ValueAreaStep":1,"ShowVolumeProfile":false,)"
       R"("InvalidateOnPriceCross":true,"InvalidationMode":"rth_only","ShowLiquidity":true,)"
       R"("LiquidityPivotBars":10,"LiquidityLookbackBars":3000,"LiquidityLevelsPerSide":4,)"
       R"("LiquidityColor":"#ffc77dff","ShowLabels":true})",
       IndicatorSettings::Of(ZiroduvaSettings{
           .RthEnd = "22:00", .InvalidationMode = "any_session", .LiquidityLookbackBars = 5000})},
      {IndicatorSettings::Of(GammaLevelsSettings{}),
       R"({"Underlying":"auto","RefreshMinutes":5,"WeekendRefreshMinutes":60,)"
       R"("ExpiryHorizon":"auto","MaxDaysToExpiry":30,"HorizonText":"30d","LevelsSource":"own",)"
       R"("IncludeAmMonthly":true,"IncludeEtf":true,"BasisMode":"fair_value",)"
       R"("NetCarryPercent":3.55,"NasdaqNetCarryPercent":4.1,"ManualBasis":0,)"
       R"("CallWallExclusionPercent":0.85,"PutWallExclusionPercent":0.5,)"
       R"("WallMaxDistancePercent":5,"ShowCallWall":true,"ShowPutWall":true,)"
       R"("ShowAbsoluteGamma":true,"ShowZeroGamma":true,"ShowLargeGamma":true,)"
       R"("ShowGammaFlip":false,"ShowMaxPain":false,"RuvuroSecondaryWallsPerSide":0,)"
       R"("ShowRuvuroAbsGammaRunnersUp":false,"ShowRuvuroOpenInterest":false,)"
       R"("ShowRuvuroDelta":false,"ShowRuvuroVolume":false,"ShowRegime":true,"ShowStatus":true,)"
       R"("ShowStrikeProfile":false,"StrikeProfileMode":"net","StrikeProfileExpiry":"0dte",)"
       R"("StrikeProfileWidthPercent":25,"StrikeProfileThicknessPercent":20,)"
       R"("StrikeProfileLabelsPerSide":3,"LineWidth":2,"CallWallColor":"#dc4caf50",)"
       R"("PutWallColor":"#dce53935","AbsoluteGammaColor":"#dcffc107",)"
       R"("ZeroGammaColor":"#dc9e9e9e","LargeGammaColor":"#dcab47bc",)"
       R"("GammaFlipColor":"#dc00bcd4","MaxPainColor":"#dcf06292",)"
       R"("OpenInterestColor":"#dc42a5f5","DeltaColor":"#dcff7043","VolumeColor":"#dc8d6e63"})",
       IndicatorSettings::Of(
           GammaLevelsSettings{.Underlying = "spx", .MaxDaysToExpiry = 7, .ManualBasis = -12.25})},
  };
  for (const SettingsJsonCase& c : cases) test::ExpectSettingsJsonCase(c);
}

// BottomInset is a float. Widened to double, 0.1f is 0.10000000149..., and that tail must not
// reach the stored text.
TEST(CatalogSettingsJsonTest, TheBarTimerInsetIsWrittenAsTheFloatReads) {
  const BarTimerSettings timer{.BottomInset = 0.1f};
  EXPECT_EQ(Compact(Written(timer)["BottomInset"]), "0.1");
  EXPECT_EQ(Stored<BarTimerSettings>(Compact(Written(timer))), timer);
  // 0.30000001 is not a float value itself; the nearest float is the one that 0.3f denotes, so
  // both compare equal.
  EXPECT_EQ(Stored<BarTimerSettings>(R"({"BottomInset": 0.30000001})").BottomInset, 0.3f);
}

// HorizonText is derived from MaxDaysToExpiry: one day or less, negative numbers included, gives
// "0DTE", and a larger number gives the days followed by "d". It is a member of the table and is
// therefore written, but the stored copy has no effect on reading.
TEST(CatalogSettingsJsonTest, TheHorizonTextIsComputedWrittenAndNeverRead) {
  for (const auto& [days, text] : {std::pair{1, "0DTE"}, {0, "0DTE"}, {-3, "0DTE"}, {7, "7d"}}) {
    EXPECT_EQ(Written(GammaLevelsSettings{.MaxDaysToExpiry = days})["HorizonText"], text) << days;
  }
  // The two keys contradict each other on purpose: the days win, and the record equals one read
  // without the text.
  const GammaLevelsSettings read =
      Stored<GammaLevelsSettings>(R"({"MaxDaysToExpiry": 30, "HorizonText": "0DTE"})");
  EXPECT_EQ(read.HorizonText(), "30d");
  EXPECT_EQ(read, Stored<GammaLevelsSettings>(R"({"MaxDaysToExpiry": 30})"));
  // Not even a value of another kind under its key fails the read.
  EXPECT_EQ(Stored<GammaLevelsSettings>(R"({"HorizonText": [1]})"), GammaLevelsSettings{});
  // JSON has no notation for NaN, so writing must fail instead of storing something that cannot be
  // read back.
  EXPECT_THROW(Written(GammaLevelsSettings{.NetCarryPercent = std::nan("")}), ArgumentError);
}

// Reading does not validate, normalise or repair. Replacing an odd value here would change what
// the user stored as soon as the settings are saved again; limits belong where a value is used.
TEST(CatalogSettingsJsonTest, StoredTextsAndNumbersAreKeptAsTheyAre) {
  // A key that is absent keeps the default of its member, so settings saved before a property
  // existed still load.
  EXPECT_EQ(Stored<AdrSettings>(R"({"LevelPercent": 100})").Days, 14);
  EXPECT_EQ(Stored<AdrSettings>(R"({"Days": 3})").DayStartHourUtc, 0);
  // The capitals survive, so code that compares the anchor has to cope with other spellings than
  // "day" or "week".
  EXPECT_EQ(Stored<VwapSettings>(R"({"Anchor": "WEEK"})").Anchor, "WEEK");
  EXPECT_EQ(Stored<AtrStopSettings>(R"({"Period": 0})").Period, 0);
  // Texts that name a choice are free strings in the record: an unknown name, another case or an
  // empty text is kept and does not fall back to the default.
  const GammaLevelsSettings gamma = Stored<GammaLevelsSettings>(
      R"({"Underlying": "spx", "ExpiryHorizon": "year", "LevelsSource": "Own",)"
      R"( "BasisMode": "", "StrikeProfileMode": "both", "StrikeProfileExpiry": "1dte"})");
  EXPECT_EQ(gamma.Underlying, "spx");
  EXPECT_EQ(gamma.ExpiryHorizon, "year");
  EXPECT_EQ(gamma.LevelsSource, "Own");
  EXPECT_EQ(gamma.BasisMode, "");
  EXPECT_EQ(gamma.StrikeProfileMode, "both");
  EXPECT_EQ(gamma.StrikeProfileExpiry, "1dte");
  // The zone, the hour and a colour without alpha are all kept, and the round trip below shows
  // that writing does not alter them either.
  const BigTradesSettings big = Stored<BigTradesSettings>(
      R"({"Timezone": "Mars/Olympus", "SessionStart": "25:00", "BuyColor": "#3fb950"})");
  EXPECT_EQ(big.Timezone, "Mars/Olympus");
  EXPECT_EQ(big.SessionStart, "25:00");
  EXPECT_EQ(big.BuyColor, "#3fb950");
  EXPECT_EQ(Stored<BigTradesSettings>(Compact(Written(big))), big);
  EXPECT_EQ(Stored<ZiroduvaSettings>(R"({"InvalidationMode": "rth"})").InvalidationMode, "rth");
  // Both moving averages take one record, so what one writes the other reads.
  const MovingAverageSettings sma{.Period = 200, .ColorByDirection = false};
  EXPECT_EQ(Stored<MovingAverageSettings>(Compact(Written(sma))), sma);
  // Which record reads a key is the instance's business, never the key's.
  EXPECT_EQ(Stored<TrappedTradersSettings>(R"({"MinWickSizePercent": 40})").MinWickSizePercent, 40);
  EXPECT_EQ(Stored<AbsorptionSettings>(R"({"WickPercent": 70})").MinWickSizePercent, 50);
}

// Runs the fraction 2.5 through the numeric members of the order flow records one at a time.
// Whole-number members must refuse it with a JsonError instead of cutting it to 2, and the names
// in the set must accept it.
TEST(CatalogSettingsJsonTest, OnlyTheOrderFlowNumberKeysTakeAFraction) {
  // The match is by key alone, whichever record it occurs in. A new member that takes fractions in
  // one of these records has to be added here, or the loop expects it to throw.
  const std::set<std::string_view> numbers = {"Ratio", "MinVolume", "Multiplier", "MinimumSize"};
  const RecordTable* const order_flow[] = {&AbsorptionSettings::Table(),
                                           &TrappedTradersSettings::Table(),
                                           &EaseSettings::Table(),
                                           &StackedImbalanceSettings::Table(),
                                           &DeltaDivergenceSettings::Table(),
                                           &BigTradesSettings::Table()};
  for (const RecordTable* type : order_flow) {
    for (size_t i = 0; i < type->MemberCount(); ++i) {
      const MemberKind kind = type->MemberKindAt(i);
      // Switches and texts would refuse a number for a different reason, so they are left out.
      if (kind != MemberKind::Int32 && kind != MemberKind::Double) continue;
      const std::string key(type->MemberName(i));
      // The object holds a single key, so a failure can be traced to that member; the others stay
      // at their defaults.
      const Json stored = Json::object({{key, 2.5}});
      if (numbers.contains(key)) {
        EXPECT_NO_THROW(IndicatorSettingsJson::ReadStored(stored, *type)) << key;
      } else {
        EXPECT_THROW(IndicatorSettingsJson::ReadStored(stored, *type), JsonError) << key;
      }
    }
  }
}

// Compares the served tables with a fixed list of names and property counts. Adding, removing or
// renaming a record, or changing its number of properties, fails here until the list and the
// totals at the end are updated.
TEST(CatalogSettingsJsonTest, EveryServedRecordHasItsPropertiesAndDescriptions) {
  // Each record with its property count.
  const std::pair<std::string_view, size_t> records[] = {
      {"AbsorptionSettings", 11},
      {"AdrSettings", 6},
      {"AtrStopSettings", 5},
      {"BarTimerSettings", 7},
      {"BigTradesSettings", 16},
      {"BollingerSettings", 7},
      {"BosPullbackSettings", 10},
      {"CrtSettings", 11},
      {"DeltaDivergenceSettings", 12},
      {"EaseSettings", 4},
      {"ElliottSettings", 6},
      {"FvgSettings", 2},
      {"GammaLevelsSettings", 47},
      {"InverseFvgSettings", 6},
      {"KeyCandleSettings", 13},
      {"MacdSettings", 7},
      {"MovingAverageSettings", 6},
      {"ParabolicSarSettings", 6},
      {"ProfileSettings", 5},
      {"RangeDetectorSettings", 23},
      {"RangeStrategySettings", 21},
      {"RsiSettings", 4},
      {"SmcSettings", 22},
      {"StackedImbalanceSettings", 3},
      {"StochasticSettings", 5},
      {"StochRsiSettings", 6},
      {"StrongObSettings", 8},
      {"SwingObSettings", 13},
      {"TradesOnChartSettings", 8},
      {"TrappedTradersSettings", 8},
      {"ZiroduvaSettings", 29},
      {"VwapSettings", 3},
  };
  // Equal sizes together with finding each listed name below mean that no served record is missing
  // from the list. The assertion comes first because the later totals make no sense if the sets
  // differ.
  ASSERT_EQ(IndicatorSettingsJson::Types().size(), std::size(records));
  size_t described = 0;
  size_t described_types = 0;
  size_t floats = 0;
  for (const auto& [name, count] : records) {
    SCOPED_TRACE(std::string(name));
    const std::span<const RecordTable* const> types = IndicatorSettingsJson::Types();
    // The lookup is by name, so the order of the served tables does not matter to this test.
    const auto type = std::find_if(types.begin(), types.end(),
                                   [&](const RecordTable* t) { return t->Name() == name; });
    // Has to stop the test, since the iterator is dereferenced in the next lines.
    ASSERT_NE(type, types.end());
    // Computed members count as well: the 47 of GammaLevelsSettings include HorizonText.
    EXPECT_EQ((*type)->MemberCount(), count);
    const size_t fields = SettingsReflection::FieldsOf(**type).size();
    described += fields;
    described_types += fields > 0 ? 1 : 0;
    for (size_t i = 0; i < (*type)->MemberCount(); ++i) {
      const MemberKind kind = (*type)->MemberKindAt(i);
      // A member of kind Other would be one whose type the table does not recognise as a switch,
      // number or text.
      EXPECT_NE(kind, MemberKind::Other);
      floats += kind == MemberKind::Float ? 1 : 0;
      // Every text takes null.
      if (kind == MemberKind::Text) {
        // Null must be accepted for text members whether the record holds a plain or an optional
        // string; the object again carries one key, so the member at fault is the one being
        // visited.
        EXPECT_NO_THROW(IndicatorSettingsJson::ReadStored(
            Json::object({{std::string((*type)->MemberName(i)), nullptr}}), **type));
      }
    }
  }
  // The counts in the list add up to 340, so this total is lower by seven; the five properties of
  // ProfileSettings account for most of that difference.
  EXPECT_EQ(described, 333u);
  // One less than the 32 records listed, because ProfileSettings has no described fields.
  EXPECT_EQ(described_types, 31u);
  // The single float is BottomInset of BarTimerSettings, whose short notation is tested above.
  // Another float member would need the same care when written.
  EXPECT_EQ(floats, 1u);
  EXPECT_TRUE(SettingsReflection::FieldsOf(ProfileSettings::Table()).empty());
}

}  // namespace
}  // namespace vc::core
