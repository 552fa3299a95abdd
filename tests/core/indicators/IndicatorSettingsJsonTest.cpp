/*
 * Checks how settings records travel to and from JSON and how their fields are described for
 * editing. Both directions are driven by a record's field table: writing follows table order,
 * ReadStored lays a stored object over the defaults, and Read starts from zero values instead.
 * Values of the wrong kind or out of range fail the whole read, and numbers that are not finite
 * are refused on writing. A record that the settings JSON does not serve shows the error for
 * unknown types, and the last test compares labels, groups, limits and tooltips with expected
 * rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/indicators/Indicator.h"
#include "core/indicators/IndicatorSettingsJson.h"
#include "core/indicators/MacdSettings.h"
#include "core/indicators/RsiSettings.h"
#include "core/indicators/SettingsReflection.h"
#include "core/indicators/StochRsiSettings.h"
#include "core/indicators/StochasticSettings.h"
#include "core/structure/CrtSettings.h"
#include "core/util/Errors.h"
#include "support/SettingsJsonCase.h"

namespace vc::core {
namespace {

using test::SettingsJsonCase;

// Stands for a limit that is not set: a field without a range is expected to report minus and plus
// infinity.
constexpr double kOpen = std::numeric_limits<double>::infinity();

// Reads stored text into a typed record. A null result is recorded with EXPECT, because ASSERT
// cannot be used in a function that returns a value; the fallback T{} then avoids dereferencing
// null, and the test has already failed by that point.
template <class T>
T Stored(std::string_view json) {
  const IndicatorSettings read = IndicatorSettingsJson::ReadStored(ParseJson(json), T::Table());
  EXPECT_NE(read.As<T>(), nullptr) << json;
  return read.As<T>() ? *read.As<T>() : T{};
}

// Written without indentation so the result can be compared with a one-line literal, which makes
// member order part of the check.
std::string Compact(const Json& json) { return WriteJson(json, {.Indented = false}); }

TEST(IndicatorSettingsJsonTest, OscillatorDefaultsAreWrittenInTableOrderAndReadBack) {
  // A row holds default settings, their exact text, and a second set of values away from the
  // defaults. The second sets include edge values: a null colour, an empty colour, a period of -1
  // and 2147483647, the largest int32_t.
  const SettingsJsonCase cases[] = {
      {IndicatorSettings::Of(RsiSettings{}),
       R"({"Period":14,"Overbought":70,"Oversold":30,"Color":"#ffb084f5"})",
       IndicatorSettings::Of(RsiSettings{.Period = 9, .Color = std::nullopt})},
      {IndicatorSettings::Of(StochasticSettings{}),
       R"({"KPeriod":14,"KSmooth":3,"DPeriod":3,"KColor":"#ff58a6ff","DColor":"#fff0883e"})",
       IndicatorSettings::Of(StochasticSettings{.KSmooth = 1, .DColor = "#ff000000"})},
      {IndicatorSettings::Of(StochRsiSettings{}),
       R"({"RsiPeriod":14,"StochPeriod":14,"KSmooth":3,"DPeriod":3,"KColor":"#ff58a6ff",)"
       R"("DColor":"#fff0883e"})",
       IndicatorSettings::Of(StochRsiSettings{.StochPeriod = 21, .DPeriod = -1})},
      {IndicatorSettings::Of(MacdSettings{}),
       R"({"Fast":12,"Slow":26,"Signal":9,"MacdColor":"#ff58a6ff","SignalColor":"#fff0883e",)"
       R"("PositiveColor":"#802ea67a","NegativeColor":"#80e5534b"})",
       IndicatorSettings::Of(MacdSettings{.Slow = 2147483647, .NegativeColor = ""})},
  };
  for (const SettingsJsonCase& c : cases) test::ExpectSettingsJsonCase(c);
}

TEST(IndicatorSettingsJsonTest, StoredObjectsAreLaidOverTheDefaults) {
  // Members missing from the text keep their defaults, so only Period differs from a fresh
  // RsiSettings.
  EXPECT_EQ(Stored<RsiSettings>(R"({"Period": 20})"), RsiSettings{.Period = 20});
  EXPECT_EQ(Stored<StochasticSettings>(R"({"KPeriod": 5})"), StochasticSettings{.KPeriod = 5});
  EXPECT_EQ(Stored<StochRsiSettings>(R"({"KSmooth": 1, "DPeriod": 4})"),
            (StochRsiSettings{.RsiPeriod = 14, .StochPeriod = 14, .KSmooth = 1, .DPeriod = 4}));
  // A key in other letter case and a key no property has are skipped, whatever their value, and
  // gone from the next save.
  const RsiSettings odd = Stored<RsiSettings>(R"({"period": 20, "Extra": {"a": [1]}, "x": null})");
  // "period" does not match "Period", so the value stays at 14 and does not become 20.
  EXPECT_EQ(odd, RsiSettings{});
  EXPECT_EQ(Compact(IndicatorSettingsJson::Write(IndicatorSettings::Of(odd))),
            R"({"Period":14,"Overbought":70,"Oversold":30,"Color":"#ffb084f5"})");
  // A null text round-trips as null.
  const RsiSettings no_color = Stored<RsiSettings>(R"({"Color": null})");
  EXPECT_EQ(no_color.Color, std::nullopt);
  EXPECT_EQ(Compact(IndicatorSettingsJson::Write(IndicatorSettings::Of(no_color))),
            R"({"Period":14,"Overbought":70,"Oversold":30,"Color":null})");
  // A whole number stored for a number property reads as that number and is written whole.
  const CrtSettings crt = Stored<CrtSettings>(R"({"RiskRewardRatio": 2})");
  EXPECT_EQ(crt.RiskRewardRatio, 2.0);
  EXPECT_EQ(Compact(IndicatorSettingsJson::Write(IndicatorSettings::Of(crt))["RiskRewardRatio"]),
            "2");
}

TEST(IndicatorSettingsJsonTest, TheDirectReadGivesEachKindItsZero) {
  // Read does not start from the record's defaults: an absent Period becomes 0 here, where
  // ReadStored would leave 14. Code loading saved settings needs ReadStored, or missing members
  // would turn into zeros.
  const RecordTable& rsi = RsiSettings::Table();
  EXPECT_EQ(*IndicatorSettingsJson::Read(Json::object(), rsi).As<RsiSettings>(),
            (RsiSettings{.Period = 0, .Overbought = 0, .Oversold = 0, .Color = std::nullopt}));
  const CrtSettings crt =
      *IndicatorSettingsJson::Read(ParseJson(R"({"LookbackBars": 7})"), CrtSettings::Table())
           .As<CrtSettings>();
  // The member that is present is read normally; the absent number and flag next to it become 0.0
  // and false.
  EXPECT_EQ(crt.LookbackBars, 7);
  EXPECT_EQ(crt.RiskRewardRatio, 0.0);
  EXPECT_FALSE(crt.AlertOnEntry);
  EXPECT_FALSE(IndicatorSettingsJson::Read(Json(nullptr), rsi).HasValue());
}

TEST(IndicatorSettingsJsonTest, AnyRefusedValueFailsTheWholeRead) {
  const RecordTable& rsi = RsiSettings::Table();
  // These texts are well-formed JSON, so the refusal concerns kind or range. 14.0 and 1.4E1 equal
  // 14 but are not written as integers, 2147483648 is one past the int32_t maximum, and null is
  // refused for a number although a colour accepts it. The last four are roots that are not
  // objects.
  for (const std::string_view json :
       {R"({"Period": 14.0})", R"({"Period": 1.4E1})", R"({"Period": "14"})", R"({"Period": null})",
        R"({"Period": 2147483648})", R"({"Overbought": 70.5})", R"({"Color": 5})",
        R"({"Color": ["#ff000000"]})", "[]", "14", R"("x")", "true"}) {
    EXPECT_THROW(IndicatorSettingsJson::ReadStored(ParseJson(json), rsi), JsonError) << json;
  }
  // A flag takes true or false; the number 1 is not converted.
  EXPECT_THROW(
      IndicatorSettingsJson::ReadStored(ParseJson(R"({"TrendOnly": 1})"), CrtSettings::Table()),
      JsonError);
  // Stored null is no record.
  EXPECT_FALSE(IndicatorSettingsJson::ReadStored(Json(nullptr), rsi).HasValue());
}

TEST(IndicatorSettingsJsonTest, ANumberThatIsNotFiniteIsNeverWritten) {
  // JSON has no notation for NaN or infinity, so writing has to throw rather than emit text that
  // could not be read back.
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    CrtSettings crt;
    crt.RiskRewardRatio = bad;
    // The value is refused both as a member inside a record and, on the next line, as a bare
    // value.
    EXPECT_THROW(IndicatorSettingsJson::Write(IndicatorSettings::Of(crt)), ArgumentError);
    EXPECT_THROW(IndicatorSettingsJson::WriteValue(bad), ArgumentError);
  }
  // A float is checked as well as a double.
  EXPECT_THROW(IndicatorSettingsJson::WriteValue(std::numeric_limits<float>::quiet_NaN()),
               ArgumentError);
}

TEST(IndicatorSettingsJsonTest, BareValuesOfTheFiveKinds) {
  // The text is the short form of the float itself. Widening 0.1f to double first would give
  // 0.10000000149011612.
  EXPECT_EQ(Compact(IndicatorSettingsJson::WriteValue(0.1f)), "0.1");
  EXPECT_EQ(IndicatorSettingsJson::ReadValue<float>(ParseJson("0.1")), 0.1f);
  EXPECT_EQ(Compact(IndicatorSettingsJson::WriteValue(2.0)), "2");
  EXPECT_EQ(IndicatorSettingsJson::ReadValue<int32_t>(ParseJson("-7")), -7);
  EXPECT_EQ(IndicatorSettingsJson::ReadValue<bool>(ParseJson("true")), true);
  EXPECT_EQ(Compact(IndicatorSettingsJson::WriteValue(std::optional<std::string>())), "null");
  // Null is a value for an optional text, but the same null throws for a double below.
  EXPECT_EQ(IndicatorSettingsJson::ReadValue<std::optional<std::string>>(Json(nullptr)),
            std::nullopt);
  EXPECT_THROW(IndicatorSettingsJson::ReadValue<int32_t>(ParseJson("\"14\"")), JsonError);
  EXPECT_THROW(IndicatorSettingsJson::ReadValue<double>(Json(nullptr)), JsonError);
  // 1e39 fits a double but exceeds the largest float, about 3.4e38, so it is refused instead of
  // becoming infinity.
  EXPECT_THROW(IndicatorSettingsJson::ReadValue<float>(ParseJson("1e39")), JsonError);
}

// A settings record with its own field table that the settings JSON does not serve.
struct LineSettings {
  int32_t Period = 20;
  static const FieldTable<LineSettings>& Table();
  bool operator==(const LineSettings& other) const { return Table().Equal(*this, other); }
};
constexpr JsonMember<LineSettings> kLineMembers[] = {Member<&LineSettings::Period>("Period")};
constexpr FieldTable<LineSettings> kLineTable("LineSettings", kLineMembers);
const FieldTable<LineSettings>& LineSettings::Table() { return kLineTable; }

// The anonymous namespace keeps this class and LineSettings apart from the types of the same names
// in IndicatorContractTest.cpp; with external linkage the two definitions would clash when linked
// into one program.
class LineIndicator : public IndicatorOf<LineSettings> {
 public:
  std::string_view Key() const override { return "line"; }
  std::string_view Title() const override { return "Line"; }
};

TEST(IndicatorSettingsJsonTest, ATypeItDoesNotServeIsNamedInTheError) {
  // The lookup itself does not throw: it gives null for a type that is not served, and the
  // record's own table for one that is.
  EXPECT_EQ(IndicatorSettingsJson::GetTypeInfo(LineSettings::Table()), nullptr);
  EXPECT_EQ(IndicatorSettingsJson::GetTypeInfo(RsiSettings::Table()), &RsiSettings::Table());
  // Caught by hand because the message matters here and EXPECT_THROW checks only the type. FAIL is
  // reached when nothing was thrown.
  try {
    IndicatorSettingsJson::SettingsInfo(LineSettings::Table());
    FAIL();
  } catch (const InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "Los ajustes LineSettings no estan en IndicatorSettingsJson");
  }
  const LineIndicator line;
  // An indicator over such settings can still be created and give its defaults; the error appears
  // once JSON is asked for, in either direction.
  EXPECT_THROW(line.SettingsToJson(line.DefaultSettings()), InvalidOperationError);
  EXPECT_THROW(line.SettingsFromJson(Json::object()), InvalidOperationError);
}

// The expected description of one field. The trailing members have defaults, so a row can stop
// after its limits; an empty Tooltip means that none is expected.
struct FieldRow {
  std::string_view Key;
  std::string_view Label;
  std::string_view Group;
  double Minimum = -kOpen;
  double Maximum = kOpen;
  bool Color = false;
  std::string_view Tooltip = {};
};

// Compares a table's fields with the rows by position, so the order of the fields is checked too.
// The size is asserted first because the loop indexes fields by row; on a mismatch only this call
// returns, and the caller goes on to its next table.
void ExpectFields(const RecordTable& type, std::initializer_list<FieldRow> rows) {
  // Adds the record's name to failures, since one test calls this for four tables.
  SCOPED_TRACE(std::string(type.Name()));
  const std::vector<SettingField> fields = SettingsReflection::FieldsOf(type);
  ASSERT_EQ(fields.size(), rows.size());
  size_t i = 0;
  for (const FieldRow& row : rows) {
    const SettingField& field = fields[i++];
    EXPECT_EQ(field.Property.Name(), row.Key);
    EXPECT_EQ(field.Info.Label, row.Label);
    EXPECT_EQ(field.Info.Group, row.Group);
    EXPECT_EQ(field.Info.Minimum, row.Minimum) << row.Key;
    EXPECT_EQ(field.Info.Maximum, row.Maximum) << row.Key;
    // A step of 1 and an empty choice list are fixed expectations for these records, so the rows
    // do not carry them. A field with another step would need a new FieldRow member.
    EXPECT_EQ(field.Info.Step, 1) << row.Key;
    // Compares two booleans, so it also fails when a plain number field is marked as a colour.
    EXPECT_EQ(field.Info.Kind == SettingAttribute::kColorKind, row.Color) << row.Key;
    // A missing tooltip and an empty one count as equal.
    EXPECT_EQ(field.Info.Tooltip.value_or(""), row.Tooltip) << row.Key;
    EXPECT_TRUE(field.Info.Choices.empty());
  }
}

TEST(IndicatorSettingsJsonTest, OscillatorFieldsCarryTheirDescriptions) {
  // Colour fields share a group and have no range, so the rows give just key and label.
  const auto color = [](std::string_view key, std::string_view label) {
    return FieldRow{key, label, "Visual", -kOpen, kOpen, true};
  };
  // The two level ranges meet at 50: overbought runs from 50 to 99 and oversold from 1 to 50. The
  // false before a tooltip is the Color flag, which has to be spelled out to reach the last
  // member.
  ExpectFields(RsiSettings::Table(),
               {{"Period", "Periodo", "RSI", 2, 200, false,
                 "Velas que se usan para medir la fuerza relativa. 14 es el valor clásico."},
                {"Overbought", "Nivel de sobrecompra", "RSI", 50, 99},
                {"Oversold", "Nivel de sobreventa", "RSI", 1, 50},
                color("Color", "Color")});
  ExpectFields(StochasticSettings::Table(), {{"KPeriod", "Periodo %K", "Estocástico", 2, 200},
                                             {"KSmooth", "Suavizado %K", "Estocástico", 1, 50,
                                              false, "1 es el estocástico rápido; 3 el lento."},
                                             {"DPeriod", "Periodo %D", "Estocástico", 1, 50, false,
                                              "Media de %K que hace de línea de señal."},
                                             color("KColor", "Color %K"),
                                             color("DColor", "Color %D")});
  ExpectFields(StochRsiSettings::Table(),
               {{"RsiPeriod", "Periodo RSI", "RSI-Estocástico", 2, 200},
                {"StochPeriod", "Periodo estocástico", "RSI-Estocástico", 2, 200, false,
                 "Velas sobre las que se busca el máximo y mínimo del RSI."},
                {"KSmooth", "Suavizado %K", "RSI-Estocástico", 1, 50},
                {"DPeriod", "Periodo %D", "RSI-Estocástico", 1, 50},
                color("KColor", "Color %K"),
                color("DColor", "Color %D")});
  // Slow starts at 3, one above the minimum of Fast, and its maximum is twice as large.
  ExpectFields(MacdSettings::Table(),
               {{"Fast", "Media rápida", "MACD", 2, 200},
                {"Slow", "Media lenta", "MACD", 3, 400},
                {"Signal", "Señal", "MACD", 1, 100, false, "Media exponencial de la línea MACD."},
                color("MacdColor", "Color MACD"),
                color("SignalColor", "Color señal"),
                color("PositiveColor", "Color del histograma positivo"),
                color("NegativeColor", "Color del histograma negativo")});
}

}  // namespace
}  // namespace vc::core
