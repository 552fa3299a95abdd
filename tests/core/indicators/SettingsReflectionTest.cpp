/*
 * Turns a record's field table into the fields an editor shows, and builds changed records back
 * through those fields. Two small records, each with a static table, serve as the settings.
 * FieldsOf picks the table's described properties, Read takes a value out of an IndicatorSettings
 * handle, and writes collect in a SettingsDraft started from a handle until Build hands out new
 * settings. The same tables also drive equality and the printed text, so one table decides what is
 * edited, compared and shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/indicators/SettingsReflection.h"
#include "core/util/Errors.h"
#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

// NaN is unequal to itself under ==, so the equality checks that use it pass only if the table's
// comparison treats two NaN values as equal.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two described properties around one that no editor shows.
struct Sample {
  int32_t A = 1;
  std::optional<std::string> B = "x";
  double C = 0.5;

  // Only declared here: the table takes pointers to Sample's members, so it is defined once the
  // type is complete.
  static const FieldTable<Sample>& Table();
  bool operator==(const Sample& other) const { return Table().Equal(*this, other); }
};
// The order here is the order of the fields. B has no description, so field index and table index
// differ: C is entry 2 of the table but field 1.
constexpr JsonMember<Sample> kSampleMembers[] = {
    Member<&Sample::A>("A", {.Label = "Velas", .Group = "Cálculo", .Minimum = 1, .Maximum = 500}),
    Member<&Sample::B>("B"),
    Member<&Sample::C>("C", {.Label = "Grosor"}),
};
constexpr FieldTable<Sample> kSampleTable("Sample", kSampleMembers);
const FieldTable<Sample>& Sample::Table() { return kSampleTable; }

// A text with choices and a property computed from the others.
struct Anchored {
  std::optional<std::string> Anchor = "day";
  int32_t Days = 3;

  // A null Anchor contributes nothing, so the result would be "x3" with the default Days.
  std::string Summary() const { return Anchor.value_or("") + "x" + std::to_string(Days); }
  static const FieldTable<Anchored>& Table();
  bool operator==(const Anchored& other) const { return Table().Equal(*this, other); }
};
// Summary is entry 2, the index a test below uses to reach it directly. It comes from a method, so
// there is no stored value to set.
constexpr JsonMember<Anchored> kAnchoredMembers[] = {
    Member<&Anchored::Anchor>("Anchor", {.Label = "Ancla",
                                         .Group = "Sesión",
                                         .Choices = {"day", "week", "month"},
                                         .ChoiceLabels = {"Diario", "Semanal", "Mensual"},
                                         .Tooltip = "Dónde empieza el periodo"}),
    Member<&Anchored::Days>("Days", {.Label = "Días", .Group = "Sesión", .Step = 2}),
    ComputedMember<Anchored, &Anchored::Summary>("Summary"),
};
constexpr FieldTable<Anchored> kAnchoredTable("Anchored", kAnchoredMembers);
const FieldTable<Anchored>& Anchored::Table() { return kAnchoredTable; }

TEST(SettingsReflectionTest, OnlyDescribedPropertiesAreFieldsInDeclarationOrder) {
  const std::vector<SettingField> fields = SettingsReflection::FieldsOf(Sample::Table());
  // An ASSERT, because the lines after it index the vector and would read past its end if a field
  // were missing.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].Property.Name(), "A");
  EXPECT_EQ(fields[0].Property.Kind(), MemberKind::Int32);
  EXPECT_EQ(fields[0].Info.Label, "Velas");
  EXPECT_EQ(fields[0].Info.Group, "Cálculo");
  EXPECT_EQ(fields[0].Info.Minimum, 1);
  EXPECT_EQ(fields[0].Info.Maximum, 500);
  EXPECT_EQ(fields[1].Property.Name(), "C");
  EXPECT_EQ(fields[1].Property.Kind(), MemberKind::Double);
  // A computed property has no description and is never a field.
  const std::vector<SettingField> anchored = SettingsReflection::FieldsOf(Anchored::Table());
  ASSERT_EQ(anchored.size(), 2u);
  EXPECT_EQ(anchored[1].Property.Name(), "Days");
  EXPECT_EQ(anchored[1].Info.Step, 2);
}

// C gives just a label, so the rest of its attribute shows the defaults: no bounds become the two
// infinities, and a missing group becomes "General".
TEST(SettingsReflectionTest, ADoubleWithoutBoundsIsUnboundedWithStepOne) {
  const std::vector<SettingField> fields = SettingsReflection::FieldsOf(Sample::Table());
  const SettingAttribute& info = fields[1].Info;
  EXPECT_EQ(info.Minimum, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(info.Maximum, std::numeric_limits<double>::infinity());
  EXPECT_EQ(info.Step, 1);
  EXPECT_EQ(info.Group, "General");
  EXPECT_TRUE(info.Choices.empty());
  EXPECT_FALSE(info.Kind.has_value());
  EXPECT_FALSE(info.Tooltip.has_value());
}

TEST(SettingsReflectionTest, ChoicesKeepTheirCaptions) {
  // Copied by value, since the vector returned by FieldsOf is gone at the end of this statement.
  const SettingField field = SettingsReflection::FieldsOf(Anchored::Table())[0];
  ASSERT_EQ(field.Info.Choices.size(), 3u);
  const std::string_view values[] = {"day", "week", "month"};
  const std::string_view captions[] = {"Diario", "Semanal", "Mensual"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(field.Info.Choices[i], values[i]);
    EXPECT_EQ(field.Info.ChoiceLabel(i), captions[i]);
  }
  EXPECT_EQ(field.Info.Tooltip, "Dónde empieza el periodo");
  // A choice without a caption shows its value.
  const SettingAttribute partial{
      .Label = "Ancla", .Choices = {"day", "week"}, .ChoiceLabels = {"Diario"}};
  // Index 1 lies past the single caption given, so the lookup falls back to Choices[1] instead of
  // reading beyond the list.
  EXPECT_EQ(partial.ChoiceLabel(1), "week");
}

TEST(SettingsReflectionTest, ARecordIsBuiltThroughTheFieldsSetters) {
  const IndicatorSettings start = IndicatorSettings::Of(Sample{});
  const std::vector<SettingField> fields = SettingsReflection::FieldsOf(Sample::Table());
  // The braces fix the kind as well as the number: A holds an int32_t, and a MemberValue made from
  // a double would be another kind.
  EXPECT_EQ(fields[0].Property.Read(start), MemberValue(int32_t{1}));
  EXPECT_EQ(fields[1].Property.Read(start), MemberValue(0.5));

  // Writes go to the draft and not to the handle it started from, which is why start can still be
  // compared with a default Sample at the end.
  SettingsDraft draft(start);
  fields[0].Property.Write(draft, int32_t{20});
  fields[1].Property.Write(draft, 2.5);
  const IndicatorSettings built = draft.Build();
  ASSERT_NE(built.As<Sample>(), nullptr);
  // The undescribed property keeps the starting value; the start is unchanged.
  EXPECT_EQ(*built.As<Sample>(), (Sample{.A = 20, .B = "x", .C = 2.5}));
  EXPECT_EQ(*start.As<Sample>(), Sample{});

  // A value of another kind, settings of another type and a computed property are refused.
  EXPECT_THROW(fields[0].Property.Write(draft, 3.0), InvalidOperationError);
  // The two errors are distinct: a value of the wrong kind is an InvalidOperationError, while
  // settings of the wrong record type are an InvalidCastError.
  EXPECT_THROW(fields[0].Property.Read(IndicatorSettings::Of(Anchored{})), InvalidCastError);
  SettingsDraft other(IndicatorSettings::Of(Anchored{}));
  EXPECT_THROW(fields[0].Property.Write(other, int32_t{2}), InvalidCastError);
  // The draft holds the right record and a text is the right kind for Summary, so the refusal can
  // only come from the property being computed.
  EXPECT_THROW(SettingProperty(Anchored::Table(), 2).Write(other, std::optional<std::string>("a")),
               InvalidOperationError);
  // An empty handle holds no record, so a draft has nothing to start from.
  EXPECT_THROW(SettingsDraft{IndicatorSettings()}, InvalidOperationError);
}

TEST(SettingsReflectionTest, TextsMayBeNull) {
  const SettingProperty anchor(Anchored::Table(), 0);
  SettingsDraft draft(IndicatorSettings::Of(Anchored{}));
  // An optional without a value is a null text, which must survive both Build and Read and not
  // turn into an empty string.
  anchor.Write(draft, std::optional<std::string>());
  const IndicatorSettings built = draft.Build();
  EXPECT_EQ(built.As<Anchored>()->Anchor, std::nullopt);
  EXPECT_EQ(anchor.Read(built), MemberValue(std::optional<std::string>()));
}

TEST(SettingsReflectionTest, EqualityAndTextFormFollowTheTable) {
  EXPECT_EQ(Sample::Table().Text(Sample{}), "Sample { A = 1, B = x, C = 0.5 }");
  // A null text prints as nothing after "B = ", while NaN has a fixed spelling.
  EXPECT_EQ(ToString(IndicatorSettings::Of(Sample{.A = 7, .B = std::nullopt, .C = kNaN})),
            "Sample { A = 7, B = , C = NaN }");
  // Computed properties are printed but not compared.
  EXPECT_EQ(Anchored::Table().Text(Anchored{.Anchor = "week"}),
            "Anchored { Anchor = week, Days = 3, Summary = weekx3 }");

  EXPECT_EQ((Sample{.C = kNaN}), (Sample{.C = kNaN}));
  EXPECT_NE((Sample{.C = kNaN}), Sample{});
  // Null and empty text print alike but are different values, so equality cannot be replaced by
  // comparing the printed forms.
  EXPECT_NE((Sample{.B = std::nullopt}), (Sample{.B = ""}));
  EXPECT_NE((Sample{.B = "X"}), Sample{});
  // Through handles: by value, never across types.
  EXPECT_EQ(IndicatorSettings::Of(Sample{.C = kNaN}), IndicatorSettings::Of(Sample{.C = kNaN}));
  EXPECT_NE(IndicatorSettings::Of(Sample{}), IndicatorSettings::Of(Anchored{}));
  // An empty handle differs from one holding a default record and equals another empty handle.
  EXPECT_NE(IndicatorSettings::Of(Sample{}), IndicatorSettings());
  EXPECT_EQ(IndicatorSettings(), IndicatorSettings());
}

}  // namespace
}  // namespace vc::core
