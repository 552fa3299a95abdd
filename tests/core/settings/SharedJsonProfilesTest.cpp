/*
 * Pins the JSON text and the reading rules of two serialisers, one indented and one compact, each
 * serving its own set of types. Values are written and read back for equality, then exact texts
 * and refusals are checked one rule at a time. Reading gives an optional: a null document can
 * yield no value, while malformed text or a wrong type throws JsonError. The sample builders
 * supply filled-in values that several tests share.
 */
#include <gtest/gtest.h>

#include "core/settings/CompactJson.h"
#include "core/settings/IndentedJson.h"

namespace vc::core {
namespace {

AutoStrategySettings SampleSettings() {
  AutoStrategySettings s;
  s.Strategy = "rangos";
  // Ranges is optional and must be given a value before its members can be set through the arrow.
  // The members not set below keep their initial values.
  s.Ranges = RangeStrategySettings{};
  s.Ranges->AtrPeriod = 20;
  s.Ranges->ImpulseAtrMultiple = 2.5;
  s.Ranges->TradeRange = true;
  s.Ranges->MaxPatternCandles = 120;
  s.Contracts = 3;
  s.RiskReward = 1.75;
  s.MaxIdleCandles = 12;
  s.Sessions = "8:00-14:00, 15:30-21:00";
  s.DailyLossLimit = 350.5;
  s.MaxLiveOrders = 4;
  s.MaxNewOrdersPerCandle = 1;
  s.CancelRearmBlockMs = 0;
  // Large enough to be written with an exponent, which the preset test checks in the raw text.
  s.MarginPerContract = 1e16;
  return s;
}

StrategyPreset SamplePreset() {
  StrategyPreset preset;
  preset.Instrument = "MES";
  preset.TimeframeSeconds = 300;
  preset.Settings = SampleSettings();
  preset.Ob = StrongObSettings{};
  preset.Ob->MinBodyAtr = 0.1;
  // An optional without a value, which has to appear in the text as null rather than be left out.
  preset.Ob->BorderColor = std::nullopt;
  preset.Ob->ShowLabel = false;
  return preset;
}

TEST(SharedJsonProfilesTest, EveryTypeRoundTrips) {
  // A list of three: filled in, as constructed, and with its optional members emptied. The last
  // one shows that null survives the trip instead of turning into the initial value.
  const std::vector<AutoStrategySettings> list = {
      SampleSettings(), AutoStrategySettings{},
      AutoStrategySettings{.Strategy = std::nullopt, .Ranges = std::nullopt}};
  EXPECT_EQ(IndentedJson::Read<std::vector<AutoStrategySettings>>(IndentedJson::Write(list)), list);
  EXPECT_EQ(IndentedJson::Read<AutoStrategySettings>(IndentedJson::Write(SampleSettings())),
            SampleSettings());
  EXPECT_EQ(IndentedJson::Read<StrategyPreset>(IndentedJson::Write(SamplePreset())),
            SamplePreset());
  const HedgeSettings hedge{.Contracts = 4,
                            .EntryTimeframe = "D1",
                            .ExitTimeframe = std::nullopt,
                            .ContextFilter = false,
                            .ContextTimeframe = "W1",
                            .SwingLength = 20,
                            .SlippageTicks = 0};
  EXPECT_EQ(IndentedJson::Read<HedgeSettings>(IndentedJson::Write(hedge)), hedge);
  const StrongObSettings ob = *SamplePreset().Ob;
  EXPECT_EQ(IndentedJson::Read<StrongObSettings>(IndentedJson::Write(ob)), ob);
  const RangeStrategySettings ranges = *SampleSettings().Ranges;
  EXPECT_EQ(IndentedJson::Read<RangeStrategySettings>(IndentedJson::Write(ranges)), ranges);
  EXPECT_EQ(IndentedJson::Read<bool>(IndentedJson::Write(true)), true);
  // 0.1 has no exact binary form, so equality holds only if enough digits are written to get the
  // same double back.
  EXPECT_EQ(IndentedJson::Read<double>(IndentedJson::Write(0.1)), 0.1);
  EXPECT_EQ(IndentedJson::Read<int32_t>(IndentedJson::Write(int32_t{-7})), -7);
  // Covers a letter outside ASCII, a quotation mark and an angle bracket, which the writer escapes
  // and the reader must restore.
  EXPECT_EQ(IndentedJson::Read<std::string>(IndentedJson::Write(std::string("ñ\"<"))), "ñ\"<");

  const HedgeRealState state{.OpenContracts = 2,
                             .AppliedExecutions = std::vector<std::string>{"a", "b"}};
  EXPECT_EQ(CompactJson::Read<HedgeRealState>(CompactJson::Write(state)), state);
  // A missing list is a state of its own: it must come back missing, not as an empty list.
  const HedgeRealState no_list{.OpenContracts = -1};
  EXPECT_EQ(CompactJson::Read<HedgeRealState>(CompactJson::Write(no_list)), no_list);
  const std::vector<std::string> ids = {"0001.a", ""};
  EXPECT_EQ(CompactJson::Read<std::vector<std::string>>(CompactJson::Write(ids)), ids);
  EXPECT_EQ(CompactJson::Read<int32_t>(CompactJson::Write(int32_t{5})), 5);
}

TEST(SharedJsonProfilesTest, HedgeSettingsAreIndentedInMemberOrder) {
  // The whole text is fixed, including member order, the two-space indentation and the absence of
  // a final line break.
  EXPECT_EQ(IndentedJson::Write(HedgeSettings{}),
            "{\n"
            "  \"Contracts\": 1,\n"
            "  \"EntryTimeframe\": \"H4\",\n"
            "  \"ExitTimeframe\": \"H1\",\n"
            "  \"ContextFilter\": true,\n"
            "  \"ContextTimeframe\": \"D1\",\n"
            "  \"SwingLength\": 50,\n"
            "  \"SlippageTicks\": 2\n"
            "}");
}

TEST(SharedJsonProfilesTest, AnEmptyHedgeObjectGivesTheDefaultsAndNullStaysNull) {
  EXPECT_EQ(IndentedJson::Read<HedgeSettings>("{}"), HedgeSettings{});
  // An absent member keeps its default, so ExitTimeframe stays "H1", while an explicit null clears
  // EntryTimeframe. The unknown member "x" is ignored.
  const auto hedge = IndentedJson::Read<HedgeSettings>(R"({"EntryTimeframe": null, "x": [1]})");
  ASSERT_TRUE(hedge);
  EXPECT_EQ(hedge->EntryTimeframe, std::nullopt);
  EXPECT_EQ(hedge->ExitTimeframe, "H1");
  EXPECT_EQ(IndentedJson::Read<HedgeSettings>("null"), std::nullopt);
  // Null is accepted only where the member is optional; a plain number cannot take it. Likewise 1
  // does not pass for true.
  EXPECT_THROW(IndentedJson::Read<HedgeSettings>(R"({"Contracts": null})"), JsonError);
  EXPECT_THROW(IndentedJson::Read<HedgeSettings>(R"({"ContextFilter": 1})"), JsonError);
}

TEST(SharedJsonProfilesTest, MissingInitializerMembersGetEmptyValues) {
  // Names are matched by exact case, so "contracts" is an unknown member and Contracts stays 0.
  // Unlike the hedge settings, absent members of this type come back as zero or no value, not as
  // their initial values.
  const auto settings = IndentedJson::Read<AutoStrategySettings>(R"({"contracts": 5})");
  ASSERT_TRUE(settings);
  const AutoStrategySettings empty{.Strategy = std::nullopt,
                                   .Ranges = std::nullopt,
                                   .Contracts = 0,
                                   .RiskReward = 0,
                                   .MaxIdleCandles = 0,
                                   .Sessions = std::nullopt,
                                   .DailyLossLimit = 0,
                                   .MaxLiveOrders = 0,
                                   .MaxNewOrdersPerCandle = 0,
                                   .CancelRearmBlockMs = 0,
                                   .MarginPerContract = 0};
  EXPECT_EQ(*settings, empty) << ToString(*settings);

  // The same rule holds for the range settings: one member is given, and the others become 0 or
  // false.
  const auto ranges = IndentedJson::Read<RangeStrategySettings>(R"({"MinTouches": 5})");
  ASSERT_TRUE(ranges);
  EXPECT_EQ(ranges->MinTouches, 5);
  EXPECT_EQ(ranges->AtrPeriod, 0);
  EXPECT_FALSE(ranges->TradeBreakouts);

  const auto state = CompactJson::Read<HedgeRealState>("{}");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->OpenContracts, 0);
  EXPECT_EQ(state->AppliedExecutions, std::nullopt);
}

TEST(SharedJsonProfilesTest, NumbersAreReadStrictly) {
  // No conversion is attempted: text is not a number, and 3.0 is refused for an integer although
  // its value is whole. 3000000000 is beyond the 32-bit maximum of 2147483647.
  EXPECT_THROW(IndentedJson::Read<AutoStrategySettings>(R"({"Contracts": "3"})"), JsonError);
  EXPECT_THROW(IndentedJson::Read<AutoStrategySettings>(R"({"Contracts": 3.5})"), JsonError);
  EXPECT_THROW(IndentedJson::Read<AutoStrategySettings>(R"({"Contracts": 3.0})"), JsonError);
  EXPECT_THROW(IndentedJson::Read<AutoStrategySettings>(R"({"Contracts": 3000000000})"), JsonError);
  EXPECT_THROW(IndentedJson::Read<AutoStrategySettings>(R"({"RiskReward": "2"})"), JsonError);
  EXPECT_THROW(IndentedJson::Read<AutoStrategySettings>(R"({"Ranges": {"AtrPeriod": 1.5}})"),
               JsonError);
  EXPECT_THROW(IndentedJson::Read<AutoStrategySettings>(R"({"Ranges": 3})"), JsonError);
  EXPECT_THROW(IndentedJson::Read<AutoStrategySettings>(R"({"Sessions": 9})"), JsonError);
  EXPECT_THROW(IndentedJson::Read<AutoStrategySettings>("[]"), JsonError);
  // A bare integer has no empty state, so null throws here, while a null document for a settings
  // object gives no value.
  EXPECT_THROW(IndentedJson::Read<int32_t>("null"), JsonError);
  // The other direction is allowed: an integer literal such as 2 is accepted for a floating-point
  // member.
  const auto settings =
      IndentedJson::Read<AutoStrategySettings>(R"({"Contracts": 3, "RiskReward": 2})");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->Contracts, 3);
  EXPECT_EQ(settings->RiskReward, 2.0);
}

TEST(SharedJsonProfilesTest, CommentsTrailingCommasAndDeepNestingAreRefused) {
  EXPECT_THROW(IndentedJson::Read<HedgeSettings>("{\n  // mine\n  \"Contracts\": 2\n}"), JsonError);
  EXPECT_THROW(IndentedJson::Read<HedgeSettings>(R"({"Contracts": 2,})"), JsonError);
  // The brackets are balanced and the member is unknown, so nothing but the depth can cause the
  // refusal: 64 lists inside one object make 65 levels. Ignored members therefore count towards
  // the limit too.
  const std::string deep = R"({"x": )" + std::string(64, '[') + std::string(64, ']') + "}";
  EXPECT_THROW(IndentedJson::Read<HedgeSettings>(deep), JsonError);
}

TEST(SharedJsonProfilesTest, ListsAndTheirNullElements) {
  EXPECT_EQ(IndentedJson::Write(std::vector<AutoStrategySettings>{}), "[]");
  EXPECT_EQ(IndentedJson::Read<std::vector<AutoStrategySettings>>("null"), std::nullopt);
  // A null element is refused in a list of settings, but dropped from the list of executions
  // below, where "a", null, "b" becomes "a", "b".
  EXPECT_THROW(IndentedJson::Read<std::vector<AutoStrategySettings>>("[{}, null]"), JsonError);
  EXPECT_THROW(IndentedJson::Read<std::vector<AutoStrategySettings>>("{}"), JsonError);
  const auto state = CompactJson::Read<HedgeRealState>(
      R"({"OpenContracts":1,"AppliedExecutions":["a",null,"b"]})");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->AppliedExecutions, (std::vector<std::string>{"a", "b"}));
  EXPECT_THROW(CompactJson::Read<HedgeRealState>(R"({"AppliedExecutions":[1]})"), JsonError);
}

TEST(SharedJsonProfilesTest, PresetWritesItsTimeframeTextAndIgnoresItWhenRead) {
  const std::string text = IndentedJson::Write(SamplePreset());
  const Json json = ParseJson(text);
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  // The timeframe text is derived from the seconds and comes last, after the stored members.
  EXPECT_EQ(keys, (std::vector<std::string>{"Strategy", "Instrument", "TimeframeSeconds",
                                            "Settings", "Ob", "TimeframeText"}));
  EXPECT_EQ(json["TimeframeText"], "5 min");
  // Parsing loses the original spelling of the number, so its exponent form has to be looked for
  // in the raw text as well.
  EXPECT_EQ(json["Settings"]["MarginPerContract"].dump(), "1e+16");  // written as 1E+16
  EXPECT_NE(text.find("\"MarginPerContract\": 1E+16"), std::string::npos);
  EXPECT_NE(text.find("\"BorderColor\": null"), std::string::npos);
  EXPECT_NE(text.find("    \"Ranges\": {\n      \"AtrPeriod\": 20,"), std::string::npos) << text;

  // The text member has the wrong type here and still causes no error, because it is skipped. The
  // result "1 h" comes from the 3600 seconds.
  const auto read = IndentedJson::Read<StrategyPreset>(
      R"({"Strategy": "strongob", "TimeframeSeconds": 3600, "TimeframeText": 5})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->TimeframeText(), "1 h");
  EXPECT_EQ(read->Settings, std::nullopt);
  EXPECT_EQ(read->Instrument, std::nullopt);
}

TEST(SharedJsonProfilesTest, TimeframeText) {
  // The largest unit that fits is used and the remainder is cut off, not rounded: 3599 seconds are
  // 59 full minutes, 5400 are one full hour, 86399 are 23. Zero and negative values give an empty
  // text.
  const std::pair<int32_t, const char*> cases[] = {
      {0, ""},        {-5, ""},         {30, "30 s"},  {59, "59 s"},    {60, "1 min"},
      {300, "5 min"}, {3599, "59 min"}, {5400, "1 h"}, {86399, "23 h"}, {86400, "1 d"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(StrategyPreset{.TimeframeSeconds = seconds}.TimeframeText(), text) << seconds;
  }
}

TEST(SharedJsonProfilesTest, CompactHedgeRealStateIsOneLineWithoutSpaces) {
  const HedgeRealState state{.OpenContracts = 2,
                             .AppliedExecutions = std::vector<std::string>{"a", "b"}};
  EXPECT_EQ(CompactJson::Write(state), R"({"OpenContracts":2,"AppliedExecutions":["a","b"]})");
  // A missing list is written as null, so it stays distinct from an empty one.
  EXPECT_EQ(CompactJson::Write(HedgeRealState{}),
            R"({"OpenContracts":0,"AppliedExecutions":null})");
}

TEST(SharedJsonProfilesTest, TextsUseTheConservativeEscaping) {
  const StrategyPreset preset{.Instrument = "Índice <&>"};
  EXPECT_NE(IndentedJson::Write(preset).find(R"("Instrument": "\u00CDndice \u003C\u0026\u003E")"),
            std::string::npos);
}

TEST(SharedJsonProfilesTest, AProfileServesOnlyItsTypes) {
  // These checks run at compile time: handing a type to the wrong profile's list stops the build
  // rather than failing a test. A plain double is served by the indented profile only.
  static_assert(IndentedJson::Serves<HedgeSettings>);
  static_assert(!IndentedJson::Serves<HedgeRealState>);
  static_assert(CompactJson::Serves<HedgeRealState>);
  static_assert(!CompactJson::Serves<HedgeSettings>);
  static_assert(!CompactJson::Serves<double>);
  SUCCEED();
}

}  // namespace
}  // namespace vc::core
