#include <gtest/gtest.h>

#include <string>

#include "core/indicators/IndicatorCatalogEntry.h"
#include "core/indicators/IndicatorDescriptions.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/util/FieldTable.h"
#include "support/StandInIndicators.h"

namespace vc::core {
namespace {

// Six described properties.
struct SixLabels {
  // Six labels are the most the summary spells out, so this record sits exactly on the limit and
  // must get no "y N más" ending.
  int32_t A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
  static const FieldTable<SixLabels>& Table();
  bool operator==(const SixLabels& other) const { return Table().Equal(*this, other); }
};
constexpr JsonMember<SixLabels> kSixMembers[] = {
    Member<&SixLabels::A>("A", {.Label = "Uno", .Group = "G"}),
    Member<&SixLabels::B>("B", {.Label = "Dos", .Group = "G"}),
    Member<&SixLabels::C>("C", {.Label = "Tres", .Group = "G"}),
    Member<&SixLabels::D>("D", {.Label = "Cuatro", .Group = "G"}),
    Member<&SixLabels::E>("E", {.Label = "Cinco", .Group = "G"}),
    Member<&SixLabels::F>("F", {.Label = "Seis", .Group = "G"}),
};
constexpr FieldTable<SixLabels> kSixTable("SixLabels", kSixMembers);
const FieldTable<SixLabels>& SixLabels::Table() { return kSixTable; }

// Seven described properties around one without a description.
struct SevenLabels {
  // Hidden stands between the third and fourth described fields, so the summary has to step over
  // it and go on. Seven labels minus the six shown leave "y 1 más"; counting Hidden as well would
  // give 2.
  int32_t A = 0, B = 0, C = 0, Hidden = 0, D = 0, E = 0, F = 0, G = 0;
  static const FieldTable<SevenLabels>& Table();
  bool operator==(const SevenLabels& other) const { return Table().Equal(*this, other); }
};
constexpr JsonMember<SevenLabels> kSevenMembers[] = {
    Member<&SevenLabels::A>("A", {.Label = "Uno", .Group = "G"}),
    Member<&SevenLabels::B>("B", {.Label = "Dos", .Group = "G"}),
    Member<&SevenLabels::C>("C", {.Label = "Tres", .Group = "G"}),
    Member<&SevenLabels::Hidden>("Hidden"),
    Member<&SevenLabels::D>("D", {.Label = "Cuatro", .Group = "G"}),
    Member<&SevenLabels::E>("E", {.Label = "Cinco", .Group = "G"}),
    Member<&SevenLabels::F>("F", {.Label = "Seis", .Group = "G"}),
    Member<&SevenLabels::G>("G", {.Label = "Siete", .Group = "G"}),
};
constexpr FieldTable<SevenLabels> kSevenTable("SevenLabels", kSevenMembers);
const FieldTable<SevenLabels>& SevenLabels::Table() { return kSevenTable; }

// Its one field has no description, so there is no label to list.
struct Bare {
  int32_t A = 0;
  static const FieldTable<Bare>& Table();
  bool operator==(const Bare& other) const { return Table().Equal(*this, other); }
};
constexpr JsonMember<Bare> kBareMembers[] = {Member<&Bare::A>("A")};
constexpr FieldTable<Bare> kBareTable("Bare", kBareMembers);
const FieldTable<Bare>& Bare::Table() { return kBareTable; }

TEST(IndicatorDescriptionsTest, TheSummaryNamesSixLabelsAndCountsTheRest) {
  EXPECT_EQ(IndicatorDescriptions::SettingsSummary(SixLabels::Table()),
            "Ajustes: Uno, Dos, Tres, Cuatro, Cinco, Seis");
  EXPECT_EQ(IndicatorDescriptions::SettingsSummary(SevenLabels::Table()),
            "Ajustes: Uno, Dos, Tres, Cuatro, Cinco, Seis y 1 más");
  // With no labels the whole text is empty; the "Ajustes: " prefix is dropped too.
  EXPECT_EQ(IndicatorDescriptions::SettingsSummary(Bare::Table()), "");
}

TEST(IndicatorDescriptionsTest, EveryCatalogKeyHasACategoryOfTheOrderAndADescription) {
  for (const IndicatorPtr& indicator : *test::StandInCatalog()) {
    // Names the key in a failure message, since the loop runs the same checks for the whole
    // catalog.
    SCOPED_TRACE(std::string(indicator->Key()));
    // A rank of 0 or more means the category has a place in the display order. A catalog key
    // without a category would fall back to "Otros", whose rank is -1, and fail here.
    EXPECT_GE(
        IndicatorDescriptions::CategoryRank(IndicatorDescriptions::CategoryOf(indicator->Key())),
        0);
    EXPECT_FALSE(IndicatorDescriptions::DetailOf(indicator->Key()).empty());
  }
  EXPECT_EQ(IndicatorDescriptions::CategoryOf("absorption"), "Flujo de órdenes");
  EXPECT_EQ(IndicatorDescriptions::CategoryOf("psar"), "Tendencia y volatilidad");
  // Only the opening words are compared, so the rest of the description can be reworded without
  // touching this test.
  EXPECT_TRUE(IndicatorDescriptions::DetailOf("rangos_rupturas")
                  .starts_with("Estrategia Rangos y rupturas: tras un impulso fuerte"));
  // An unknown key is no error: it gets the fallback category and an empty detail.
  EXPECT_EQ(IndicatorDescriptions::CategoryOf("nuevo"), "Otros");
  EXPECT_EQ(IndicatorDescriptions::DetailOf("nuevo"), "");
  EXPECT_EQ(IndicatorDescriptions::CategoryRank("Otros"), -1);
}

TEST(IndicatorDescriptionsTest, TheCaptionIsTheTitleWithTheDescriptionWithoutTrailingBlanks) {
  const IndicatorMap& catalog = *test::StandInCatalog();
  MovingAverageSettings average;
  // Differs from the default of 20, so the caption must come from the settings passed in and not
  // from the indicator's defaults.
  average.Period = 21;
  EXPECT_EQ(IndicatorDescriptions::Caption(*catalog.Find("sma"), IndicatorSettings::Of(average)),
            "SMA (21)");
  const Indicator& vwap = *catalog.Find("vwap");
  // With nothing to add after the title, the separating space must not remain either.
  EXPECT_EQ(IndicatorDescriptions::Caption(vwap, vwap.DefaultSettings()), "VWAP");
}

TEST(IndicatorDescriptionsTest, ACardOffersToAddUntilASingleInstanceIsOnThePane) {
  const IndicatorMap& catalog = *test::StandInCatalog();
  const IndicatorCatalogEntry crt = IndicatorCatalogEntry::EntryFor(*catalog.Find("crt"), 0);
  EXPECT_EQ(crt.Title, "CRT (Candle Range Theory)");
  EXPECT_EQ(crt.Category, "Estructura y zonas");
  EXPECT_TRUE(crt.OnlyOne);
  EXPECT_TRUE(crt.SettingsSummary.starts_with("Ajustes: "));
  // One card state: the indicator, how many instances the pane already holds, and the expected
  // button and count texts.
  struct Case {
    const char* key;
    int count;
    bool can_add;
    const char* button;
    const char* count_line;
  };
  // crt allows one instance, so a count of 1 turns adding off and changes the button to "Ya
  // añadido". ema may repeat, so a count of 2 still allows adding, with "Añadir otro". At count 0
  // both give "Añadir" and an empty count line.
  const Case cases[] = {
      {"crt", 0, true, "Añadir", ""},
      {"crt", 1, false, "Ya añadido", "En el gráfico: 1"},
      {"ema", 0, true, "Añadir", ""},
      {"ema", 2, true, "Añadir otro", "En el gráfico: 2"},
  };
  for (const Case& c : cases) {
    const IndicatorCatalogEntry entry =
        IndicatorCatalogEntry::EntryFor(*catalog.Find(c.key), c.count);
    // The key and count are appended to a failure, so the second row reads "crt1".
    EXPECT_EQ(entry.CanAdd(), c.can_add) << c.key << c.count;
    EXPECT_EQ(entry.AddButtonText(), c.button) << c.key << c.count;
    EXPECT_EQ(entry.CountLine(), c.count_line) << c.key << c.count;
  }
}

}  // namespace
}  // namespace vc::core
