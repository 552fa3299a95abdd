/*
 * Checks that the settings dialog builds its rows from a table of described fields and that values
 * survive the way through its editors. A small record with number, choice, check box, colour and
 * time fields drives the fixture, which collects the previews raised by edits in a vector. Tests
 * change an editor, look at the newest preview, then accept, cancel, close or restore and compare
 * the outcome with the expected record. The catalog tests build dialogs for the real settings
 * types, starting from their defaults.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/dialogs/ColorSwatchButton.h"
#include "VelmorinCharts.App/indicators/IndicatorSettingsDialog.h"
#include "VelmorinCharts.App/indicators/SettingNumberBox.h"
#include "core/indicators/IndicatorSettingsJson.h"
#include "core/indicators/SettingsReflection.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/structure/RangeDetectorSettings.h"
#include "core/structure/SmcSettings.h"
#include "core/util/FieldTable.h"

namespace vc::app {
namespace {

// Described properties in groups A, B, A around one that only the program sets.
struct Sample {
  // These initial values double as the defaults given to the dialog, so they are what a restore
  // brings back.
  int32_t Count = 5;
  double Ratio = 0.5;
  std::optional<std::string> Mode = "day";
  bool Show = true;
  std::optional<std::string> Color = "#ff2f81f7";
  std::optional<std::string> Start = "09:30";
  double Free = 1;
  int32_t Layout = 0;

  static const core::FieldTable<Sample>& Table();
  // Equality goes through the table, so a new field must also be listed in kSampleMembers to take
  // part in the comparisons below.
  bool operator==(const Sample& other) const { return Table().Equal(*this, other); }
};
// The order matters: a section starts whenever the group changes, so Count, then Ratio, then Mode
// and the rest give A, B, A instead of one merged A. Layout carries no description and therefore
// gets no row, but it still belongs to the record.
constexpr core::JsonMember<Sample> kSampleMembers[] = {
    core::Member<&Sample::Count>("Count",
                                 {.Label = "Velas", .Group = "A", .Minimum = 1, .Maximum = 100}),
    core::Member<&Sample::Ratio>(
        "Ratio", {.Label = "Proporción", .Group = "B", .Minimum = 0, .Maximum = 1, .Step = 0.05}),
    core::Member<&Sample::Mode>("Mode", {.Label = "Periodo",
                                         .Group = "A",
                                         .Choices = {"day", "week", "month"},
                                         .ChoiceLabels = {"Diario", "Semanal", "Mensual"}}),
    core::Member<&Sample::Show>("Show", {.Label = "Mostrar", .Group = "A"}),
    core::Member<&Sample::Color>(
        "Color", {.Label = "Color", .Group = "A", .Kind = core::SettingAttribute::kColorKind}),
    core::Member<&Sample::Start>(
        "Start", {.Label = "Inicio", .Group = "A", .Kind = core::SettingAttribute::kTimeKind}),
    core::Member<&Sample::Free>("Free", {.Label = "Libre", .Group = "A"}),
    core::Member<&Sample::Layout>("Layout"),
};
// The table and its member array have static storage, so the reference returned by Table() stays
// valid.
constexpr core::FieldTable<Sample> kSampleTable("Sample", kSampleMembers);
const core::FieldTable<Sample>& Sample::Table() { return kSampleTable; }

core::IndicatorSettings Of(const Sample& sample) { return core::IndicatorSettings::Of(sample); }

// An edited instance: every described property away from its default, and a layout value.
Sample Edited() {
  Sample sample;
  sample.Count = 9;
  // Four decimals, one more than the number box shows, so a value read back from the text would
  // differ.
  sample.Ratio = 0.1234;
  sample.Mode = "week";
  sample.Show = false;
  sample.Color = "#ff00ff00";
  sample.Start = "15:30";
  // One third has no exact decimal form, which makes any rounding on the way through the editor
  // visible.
  sample.Free = -1.0 / 3;
  sample.Layout = 7;
  return sample;
}

class IndicatorSettingsDialogTest : public testing::Test {
 protected:
  void Open(const Sample& sample) {
    dialog_ = std::make_unique<IndicatorSettingsDialog>(
        QStringLiteral("Muestra"), Of(sample), Of(Sample{}),
        [this](const core::IndicatorSettings& settings) { previews_.push_back(settings); });
    // Unlike exec(), open() returns at once, so the test can go on to use the editors.
    dialog_->open();
  }
  template <class T>
  T* Editor(const char* property) const {
    // Gives null both for a property without an editor and for an editor of another type.
    return qobject_cast<T*>(dialog_->EditorOf(property));
  }
  // Needs at least one preview to have arrived, because back() has no meaning on an empty vector.
  const Sample& Last() const { return *previews_.back().As<Sample>(); }

  std::vector<core::IndicatorSettings> previews_;
  // Declared after previews_ and so destroyed first: the dialog's callback writes into that
  // vector.
  std::unique_ptr<IndicatorSettingsDialog> dialog_;
};

TEST_F(IndicatorSettingsDialogTest, TheDialogIsBuiltFromTheDescribedPropertiesOnly) {
  Open(Edited());
  EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Ajustes · Muestra"));
  EXPECT_EQ(dialog_->width(), IndicatorSettingsDialog::Width);
  EXPECT_EQ(dialog_->SectionTitles(), (QStringList{"A", "B", "A"}));
  EXPECT_EQ(dialog_->RowOf("Layout"), nullptr);
  EXPECT_TRUE(previews_.empty());  // loading the values previews nothing

  auto* count = Editor<SettingNumberBox>("Count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->minimum(), 1);
  EXPECT_EQ(count->maximum(), 100);
  EXPECT_EQ(count->text(), QStringLiteral("9"));
  auto* free = Editor<SettingNumberBox>("Free");
  // Free states neither limits nor a step, so the box takes the whole double range and steps by 1.
  EXPECT_EQ(free->minimum(), -std::numeric_limits<double>::max());
  EXPECT_EQ(free->maximum(), std::numeric_limits<double>::max());
  EXPECT_EQ(free->singleStep(), 1);
  EXPECT_EQ(Editor<QComboBox>("Mode")->currentText(), QStringLiteral("Semanal"));
  EXPECT_EQ(Editor<QCheckBox>("Show")->text(), QStringLiteral("Mostrar"));
  EXPECT_EQ(Editor<QLineEdit>("Start")->placeholderText(), QStringLiteral("HH:mm"));
  // The stored text "#ff00ff00" reads as alpha ff, red 00, green ff, blue 00, which is opaque
  // green.
  EXPECT_EQ(dialog_->RowOf("Color")->findChild<ColorSwatchButton*>()->Swatch().color(),
            QColor(0, 255, 0));
}

TEST_F(IndicatorSettingsDialogTest, AcceptingWithoutAnEditGivesBackTheSameRecord) {
  Open(Edited());
  EXPECT_EQ(Editor<SettingNumberBox>("Ratio")->text(), QStringLiteral("0.123"));
  EXPECT_EQ(Editor<SettingNumberBox>("Free")->text(), QStringLiteral("-0.333"));
  // Enter in a number box takes its text, which stands for the exact number, and accepts.
  QTest::keyClick(Editor<SettingNumberBox>("Free"), Qt::Key_Return);
  ASSERT_TRUE(dialog_->Result().has_value());
  // If accepting parsed the shown text, Free would come back as -0.333 and Ratio as 0.123, and
  // this comparison would fail.
  EXPECT_EQ(*dialog_->Result()->As<Sample>(), Edited());
  // Previews are allowed here, but one that arrives must carry the unrounded record; with none the
  // loop has nothing to check.
  for (const core::IndicatorSettings& preview : previews_)
    EXPECT_EQ(*preview.As<Sample>(), Edited());
}

TEST_F(IndicatorSettingsDialogTest, EachEditIsPreviewedAndCancelPutsTheInitialSettingsBack) {
  Open(Edited());
  Editor<SettingNumberBox>("Count")->setValue(12);
  ASSERT_EQ(previews_.size(), 1u);
  EXPECT_EQ(Last().Count, 12);
  // Editing Count must not pull the other fields through their rounded texts.
  EXPECT_EQ(Last().Ratio, 0.1234);
  Editor<QCheckBox>("Show")->setChecked(true);
  EXPECT_TRUE(Last().Show);
  // Cancelling raises one more preview with the initial settings, which lets the receiver undo
  // what the edits showed, and leaves no result.
  dialog_->CancelButton()->click();
  EXPECT_EQ(Last(), Edited());
  EXPECT_FALSE(dialog_->Result().has_value());
  EXPECT_FALSE(dialog_->isVisible());
}

TEST_F(IndicatorSettingsDialogTest, ClosingTheWindowPutsTheInitialSettingsBack) {
  Open(Edited());
  Editor<QLineEdit>("Start")->setText("10:00");
  EXPECT_EQ(Last().Start, "10:00");
  // Closing the window must end like the cancel button, although no button is clicked.
  dialog_->close();
  EXPECT_EQ(Last(), Edited());
  EXPECT_FALSE(dialog_->Result().has_value());
}

TEST_F(IndicatorSettingsDialogTest, RestoringGivesTheDefaultsButKeepsUndescribedValues) {
  Open(Edited());
  dialog_->RestoreButton()->click();
  Sample expected;
  expected.Layout = 7;
  // Restoring changes seven editors but raises a single preview, not one for each field.
  ASSERT_EQ(previews_.size(), 1u);
  EXPECT_EQ(Last(), expected);
  EXPECT_TRUE(dialog_->isVisible());
  dialog_->AcceptButton()->click();
  EXPECT_EQ(*dialog_->Result()->As<Sample>(), expected);
  // The last preview already equals the accepted record, so accepting adds none.
  EXPECT_EQ(previews_.size(), 1u);
}

TEST_F(IndicatorSettingsDialogTest, AStoredTextOutsideTheChoicesSelectsTheFirstChoice) {
  Sample odd = Edited();
  odd.Mode = "year";
  Open(odd);
  EXPECT_EQ(Editor<QComboBox>("Mode")->currentIndex(), 0);
  // The record is built from the combo box, so the unknown "year" is replaced by the first choice
  // even without an edit.
  EXPECT_EQ(dialog_->BuildSettings().As<Sample>()->Mode, "day");
  Editor<QComboBox>("Mode")->setCurrentIndex(2);
  EXPECT_EQ(Last().Mode, "month");
}

TEST_F(IndicatorSettingsDialogTest, AnInvalidColourLeavesTheSwatchWhiteAndIsPreviewedAsTyped) {
  Open(Edited());
  auto* swatch = dialog_->RowOf("Color")->findChild<ColorSwatchButton*>();
  Editor<QLineEdit>("Color")->setText("#zz00ff00");
  // "zz" is not hexadecimal, so no colour can be read; the swatch falls back to white while the
  // text is passed on unchanged.
  EXPECT_EQ(swatch->Swatch().color(), QColor(Qt::white));
  EXPECT_EQ(Last().Color, "#zz00ff00");
  // A picked colour is written as alpha, red, green and blue.
  swatch->Picker()->SetColor(QColor(255, 0, 0));
  EXPECT_EQ(Last().Color, "#ffff0000");
  EXPECT_EQ(swatch->Swatch().color(), QColor(255, 0, 0));
}

// An empty JSON object stores no member, so each field keeps its default. This needs only the
// table, not the C++ type, which lets the last test walk over the types in a loop.
core::IndicatorSettings DefaultsOf(const core::RecordTable& type) {
  return core::IndicatorSettingsJson::ReadStored(core::Json::object(), type);
}

// The callback keeps the pointer, so the vector must outlive the dialog; callers declare it first.
std::unique_ptr<IndicatorSettingsDialog> Dialog(const core::RecordTable& type,
                                                std::vector<core::IndicatorSettings>* previews) {
  const core::IndicatorSettings defaults = DefaultsOf(type);
  return std::make_unique<IndicatorSettingsDialog>(
      QString::fromUtf8(type.Name().data(), type.Name().size()), defaults, defaults,
      [previews](const core::IndicatorSettings& settings) { previews->push_back(settings); });
}

TEST(IndicatorSettingsDialogCatalogTest, TheSmcDialogShowsItsSectionsAndChoices) {
  std::vector<core::IndicatorSettings> previews;
  const auto dialog = Dialog(core::SmcSettings::Table(), &previews);
  EXPECT_EQ(dialog->SectionTitles(), (QStringList{"Estructura interna", "Estructura swing",
                                                  "EQH/EQL", "Liquidez", "Zonas", "Colores"}));
  auto* show = qobject_cast<QComboBox*>(dialog->EditorOf("InternalShow"));
  ASSERT_NE(show, nullptr);
  ASSERT_EQ(show->count(), 3);
  EXPECT_EQ(show->itemText(0), QStringLiteral("BOS y CHoCH"));
  EXPECT_EQ(show->itemText(1), QStringLiteral("Solo BOS"));
  EXPECT_EQ(show->itemText(2), QStringLiteral("Solo CHoCH"));
  const char* stored[] = {"all", "bos", "choch"};
  // Choosing the index a combo box already has raises no change, so beginning with 0 could leave
  // previews empty. After 2, choosing 0 is a real change.
  for (int i : {1, 2, 0}) {
    show->setCurrentIndex(i);
    EXPECT_EQ(previews.back().As<core::SmcSettings>()->InternalShow, stored[i]);
  }
}

TEST(IndicatorSettingsDialogCatalogTest, TheRangeDetectorOpensWithOneConsolidationSection) {
  std::vector<core::IndicatorSettings> previews;
  const auto dialog = Dialog(core::RangeDetectorSettings::Table(), &previews);
  const QStringList titles = dialog->SectionTitles();
  ASSERT_FALSE(titles.isEmpty());
  EXPECT_EQ(titles.front(), QString::fromUtf8("Zonas de consolidación"));
  EXPECT_EQ(titles.count(QString::fromUtf8("Zonas de consolidación")), 1);
  EXPECT_TRUE(dialog->RowOf("DetectionMode")->toolTip().startsWith("Cómo se detecta el rango"));
  EXPECT_EQ(dialog->RowOf("ShowBand2")->toolTip(), QStringLiteral("Muestra la segunda banda."));
  EXPECT_TRUE(dialog->RowOf("Band1Distance")->toolTip().isEmpty());
}

TEST(IndicatorSettingsDialogCatalogTest, TheGammaDialogHasNoRowForTheHorizonText) {
  std::vector<core::IndicatorSettings> previews;
  const auto dialog = Dialog(core::GammaLevelsSettings::Table(), &previews);
  EXPECT_EQ(dialog->RowOf("HorizonText"), nullptr);
  // Makes sure the missing row above is not simply due to a dialog without rows.
  EXPECT_NE(dialog->RowOf("Underlying"), nullptr);
}

TEST(IndicatorSettingsDialogCatalogTest, EveryDescribedSettingsTypeOpensAndGivesItsValuesBack) {
  size_t rows = 0;
  size_t described_types = 0;
  for (const core::RecordTable* type : core::IndicatorSettingsJson::Types()) {
    SCOPED_TRACE(std::string(type->Name()));
    std::vector<core::IndicatorSettings> previews;
    const auto dialog = Dialog(*type, &previews);
    size_t shown = 0;
    for (const core::SettingField& field : core::SettingsReflection::FieldsOf(*type)) {
      EXPECT_NE(dialog->RowOf(field.Property.Name()), nullptr) << field.Property.Name();
      ++shown;
    }
    rows += shown;
    // A type without described fields still has its dialog built and compared, but does not count
    // here.
    described_types += shown > 0 ? 1 : 0;
    EXPECT_EQ(dialog->BuildSettings(), DefaultsOf(*type));
    EXPECT_TRUE(previews.empty());
  }
  // The totals also catch an empty type list or fields that lost their description, which the loop
  // would pass over. Adding a described field or type means raising them.
  EXPECT_EQ(rows, 333u);
  EXPECT_EQ(described_types, 31u);
}

}  // namespace
}  // namespace vc::app
