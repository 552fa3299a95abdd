/*
 * Opens the settings dialog of a strategy, works its controls as a user would and compares the
 * settings it returns. Open builds the dialog around the fixture's callbacks: the file picker
 * hands out picked_, and the apply function records the detection settings in applied_ and answers
 * with apply_error_. Import feeds a preset file through the dialog, Type replaces the content of a
 * number box, and Accept ends in either a Result or a dialog that stays open with a message.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "VelmorinCharts.App/strategies/StrategyHelp.h"
#include "VelmorinCharts.App/strategies/StrongObSettingsDialog.h"
#include "core/strategies/StrategyPreset.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;
using core::AutoStrategySettings;
using core::StrategyPreset;
using core::StrongObSettings;

const QString kInvalidSchedule =
    u"Horario no válido: añade al menos un tramo y revisa que ninguno termine antes de empezar "
    u"ni se solape con otro."_s;
const QString kInvalidFile =
    u"Ese fichero no es una configuración de estrategia Strong OB exportada desde el Replay."_s;
const QString kNoIndicator =
    u"Este gráfico no tiene el indicador Strong OB Detector: añádelo y vuelve a importar para "
    u"aplicar también los parámetros de detección."_s;

// Sets numbers that differ from those in Preset and from the fallbacks of emptied boxes, so a test
// can tell which source a result came from. For example Contracts is 3 here, 5 in Preset and 1
// after clearing the box.
AutoStrategySettings Customised(std::string_view strategy) {
  AutoStrategySettings s;
  s.Strategy = std::string(strategy);
  // Ranges is filled in whichever strategy is named, so that tests can see whether the dialog
  // carries along values it has no control for.
  s.Ranges->MinTouches = 4;
  s.Ranges->TradeFalseBreakouts = false;
  s.Ranges->TradeRange = true;
  s.Ranges->AtrPeriod = 21;
  s.Contracts = 3;
  s.RiskReward = 2.5;
  s.MaxIdleCandles = 40;
  s.Sessions = "8:00-14:00, 15:30-21:00";
  s.DailyLossLimit = 750;
  s.MaxLiveOrders = 4;
  s.MaxNewOrdersPerCandle = 3;
  s.CancelRearmBlockMs = 900;
  s.MarginPerContract = 1500;
  return s;
}

// Builds a new preset on each call, so a test may change its copy and still compare with a fresh
// one.
StrategyPreset Preset() {
  StrategyPreset preset;
  preset.Instrument = "MES";
  preset.TimeframeSeconds = 300;
  AutoStrategySettings settings;
  settings.Contracts = 5;
  settings.RiskReward = 3;
  settings.MaxIdleCandles = 12;
  settings.Sessions = "9:00-13:00";
  settings.MaxLiveOrders = 2;
  settings.MaxNewOrdersPerCandle = 1;
  settings.MarginPerContract = 1200;
  settings.DailyLossLimit = 300;
  settings.CancelRearmBlockMs = 1000;
  preset.Settings = settings;
  preset.Ob = StrongObSettings{};
  preset.Ob->MinObSizeTicks = 7;
  return preset;
}

class StrongObSettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    owner_.show();
  }
  // The dialog must go before the fixture's members: its callbacks use picked_, applied_ and
  // apply_error_, which are destroyed before owner_ would delete it as a child. Deleting null does
  // nothing, so a test that deletes the dialog itself has to reset or replace dialog_.
  void TearDown() override { delete dialog_; }

  StrongObSettingsDialog* Open(const AutoStrategySettings& settings, bool is_new = false) {
    dialog_ = new StrongObSettingsDialog(settings, is_new, apply_, &owner_);
    // The picker reads picked_ when it is called, not when it is installed, which is why Import
    // can choose the file after the dialog is open.
    dialog_->SetFilePicker([this](QWidget*) { return QtFuture::makeReadyFuture(picked_); });
    dialog_->open();
    return dialog_;
  }

  // Usable only while dialog_ points to a living dialog, that is after Open and before a test
  // deletes it.
  const StrongObSettingsDialog::Controls& C() const { return dialog_->Widgets(); }

  void Accept() { QTest::mouseClick(C().Accept, Qt::LeftButton); }

  QString Write(const std::string& text) {
    const QString path = folder_.filePath(u"preset.json"_s);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
  }

  // Runs an import to its end. nullopt stands for a file choice that was cancelled.
  void Import(const std::optional<QString>& path) {
    picked_ = path;
    QFuture<void> done = dialog_->ImportAsync();
    // The import may need the event loop to finish, so events are processed while waiting, for 30
    // s at most.
    const QDeadlineTimer deadline(30000);
    while (!done.isFinished() && !deadline.hasExpired()) QCoreApplication::processEvents();
    ASSERT_TRUE(done.isFinished());
    // One more round delivers whatever was still queued when the future finished, before the
    // caller looks at the controls.
    QCoreApplication::processEvents();
  }

  // Replaces the whole content of the box through its inner line edit. Selecting everything first
  // makes the first key overwrite the old number instead of adding to it. An empty text needs the
  // Delete key, because keyClicks with no characters would leave the old number in place.
  static void Type(OptionalNumberBox* box, const QString& text) {
    box->setFocus();
    box->findChild<QLineEdit*>()->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Delete);
    } else {
      QTest::keyClicks(box->findChild<QLineEdit*>(), text);
    }
  }

  QTemporaryDir folder_;
  QWidget owner_;
  StrongObSettingsDialog* dialog_ = nullptr;
  std::optional<QString> picked_;
  std::vector<StrongObSettings> applied_;
  std::optional<QString> apply_error_;
  // Stands in for the chart that receives the detection settings. It captures the fixture, so a
  // test can still set apply_error_ after Open; nullopt means the settings were applied, and a
  // text is the reason they were not.
  StrongObSettingsDialog::ApplyFunction apply_ = [this](const StrongObSettings& ob) {
    applied_.push_back(ob);
    return apply_error_;
  };
};

// Also covers values the form does not show: the ranges strategy has no RiskReward box and Strong
// OB no MinTouches box, yet 2.5 and 4 must come back unchanged.
TEST_F(StrongObSettingsDialogTest, AcceptingUnchangedGivesTheSettingsBack) {
  for (std::string_view key :
       {AutoStrategySettings::StrongObKey, AutoStrategySettings::RangesKey}) {
    SCOPED_TRACE(key);
    Open(Customised(key));
    Accept();
    ASSERT_TRUE(dialog_->Result().has_value());
    EXPECT_EQ(*dialog_->Result(), Customised(key));
    // Each strategy needs its own dialog. The pointer is cleared so that TearDown does not delete
    // the same object again if the test stops early.
    delete dialog_;
    dialog_ = nullptr;
  }
}

TEST_F(StrongObSettingsDialogTest, TheRangesStrategyHasItsSwitchesButNoImportNorTarget) {
  Open(Customised(AutoStrategySettings::RangesKey), true);
  EXPECT_EQ(dialog_->windowTitle(), u"Añadir estrategia · Rangos y rupturas"_s);
  EXPECT_EQ(C().Accept->text(), u"Añadir"_s);
  EXPECT_EQ(C().Import, nullptr);
  EXPECT_EQ(C().RiskReward, nullptr);
  for (const QLabel* label : dialog_->findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().startsWith(u"Objetivo"_s));
  }
  for (const QPushButton* button : dialog_->findChildren<QPushButton*>()) {
    EXPECT_NE(button->text(), u"Importar…"_s);
  }
  // For a number box the help sits on the parent widget, while the schedule editor carries its
  // own. MinTouches has no help text, so its tooltip stays empty.
  EXPECT_EQ(C().Contracts->parentWidget()->toolTip(), StrategyHelp::For(u"Contratos por orden"));
  EXPECT_TRUE(C().MinTouches->parentWidget()->toolTip().isEmpty());
  EXPECT_EQ(C().Schedule->toolTip(), StrategyHelp::For(u"Horario"));

  C().TradeBreakouts->click();
  // Customised turns TradeRange on, so one click turns it off.
  C().TradeRange->click();
  Type(C().MinTouches, u"6"_s);
  Accept();
  ASSERT_TRUE(dialog_->Result().has_value());
  EXPECT_EQ(dialog_->Result()->Ranges->MinTouches, 6);
  EXPECT_FALSE(dialog_->Result()->Ranges->TradeBreakouts);
  EXPECT_FALSE(dialog_->Result()->Ranges->TradeRange);
  // This switch and AtrPeriod were not touched, so they must keep the values the dialog was opened
  // with.
  EXPECT_FALSE(dialog_->Result()->Ranges->TradeFalseBreakouts);
  EXPECT_EQ(dialog_->Result()->Ranges->AtrPeriod, 21);
}

TEST_F(StrongObSettingsDialogTest, StrongObTitlesAndFooter) {
  Open(AutoStrategySettings{});
  EXPECT_EQ(dialog_->windowTitle(), u"Ajustes · Strong OB"_s);
  EXPECT_EQ(C().Accept->text(), u"Aceptar"_s);
  ASSERT_NE(C().Import, nullptr);
  EXPECT_EQ(C().Import->text(), u"Importar…"_s);
  EXPECT_EQ(C().MinTouches, nullptr);
  EXPECT_EQ(C().TradeRange, nullptr);
  EXPECT_EQ(dialog_->width(), StrongObSettingsDialog::Width);
}

// A number out of range is moved to the nearest limit rather than refused: 0 contracts become 1
// and 900 idle candles become 500. An emptied box gives the fallback of its field.
TEST_F(StrongObSettingsDialogTest, ContractsTypedOutOfRangeAreClippedAndEmptyFieldsFallBack) {
  Open(Customised(AutoStrategySettings::StrongObKey));
  Type(C().Contracts, u"0"_s);
  Type(C().MaxIdleCandles, u"900"_s);
  Accept();
  ASSERT_TRUE(dialog_->Result().has_value());
  EXPECT_EQ(dialog_->Result()->Contracts, 1);
  EXPECT_EQ(dialog_->Result()->MaxIdleCandles, 500);
  // The box itself must show the corrected number too, not just the result.
  EXPECT_EQ(C().Contracts->text(), u"1"_s);
  delete dialog_;

  Open(Customised(AutoStrategySettings::StrongObKey));
  struct Case {
    // A pointer to member names the box without needing a dialog; it is resolved against the open
    // one through C().
    OptionalNumberBox* StrongObSettingsDialog::Controls::*Box;
    double Expected;
    // Gives every field as a double, so whole and fractional settings fit in one table; the 1.0 *
    // below does the conversion.
    double (*Read)(const AutoStrategySettings&);
  };
  using Controls = StrongObSettingsDialog::Controls;
  // Each fallback differs from what Customised put in the box, such as RiskReward 1 against 2.5 or
  // MaxLiveOrders 6 against 4, so a cleared box that kept its old number would fail.
  const Case cases[] = {
      {&Controls::Contracts, 1, [](const AutoStrategySettings& s) { return 1.0 * s.Contracts; }},
      {&Controls::RiskReward, 1, [](const AutoStrategySettings& s) { return s.RiskReward; }},
      {&Controls::MaxIdleCandles, 20,
       [](const AutoStrategySettings& s) { return 1.0 * s.MaxIdleCandles; }},
      {&Controls::MaxLiveOrders, 6,
       [](const AutoStrategySettings& s) { return 1.0 * s.MaxLiveOrders; }},
      {&Controls::MaxNewOrdersPerCandle, 2,
       [](const AutoStrategySettings& s) { return 1.0 * s.MaxNewOrdersPerCandle; }},
      {&Controls::MarginPerContract, 0,
       [](const AutoStrategySettings& s) { return s.MarginPerContract; }},
      {&Controls::DailyLossLimit, 0,
       [](const AutoStrategySettings& s) { return s.DailyLossLimit; }},
  };
  for (const Case& c : cases) Type(C().*c.Box, QString());
  Accept();
  ASSERT_TRUE(dialog_->Result().has_value());
  for (const Case& c : cases) EXPECT_EQ(c.Read(*dialog_->Result()), c.Expected);
}

TEST_F(StrongObSettingsDialogTest, AnOverlappingScheduleBlocksAccept) {
  AutoStrategySettings settings;
  settings.Sessions = "9:00-12:00";
  Open(settings);
  ScheduleEditor* editor = C().Schedule;
  editor->AddSlot();
  editor->Rows()[1].Start->setCurrentText(u"11:00"_s);
  // The slots 9:00-12:00 and 11:00-13:00 share the hour from 11:00 to 12:00, and both rows are
  // marked, not just the later one.
  editor->Rows()[1].End->setCurrentText(u"13:00"_s);
  const QColor bad{u"#3d1f24"_s};
  EXPECT_EQ(editor->Rows()[0].Box->Background().color(), bad);
  EXPECT_EQ(editor->Rows()[1].Box->Background().color(), bad);
  EXPECT_EQ(editor->ErrorLine()->text(), u"Hay tramos que se solapan."_s);

  // A refused Accept leaves no Result and keeps the dialog open, so the same dialog can be
  // corrected and accepted below.
  Accept();
  EXPECT_FALSE(dialog_->Result().has_value());
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_FALSE(C().ScheduleError->isHidden());
  EXPECT_EQ(C().ScheduleError->text(), kInvalidSchedule);

  // Starting exactly when the previous slot ends is no overlap, so 9:00-12:00 followed by
  // 12:00-13:00 is accepted.
  editor->Rows()[1].Start->setCurrentText(u"12:00"_s);
  Accept();
  ASSERT_TRUE(dialog_->Result().has_value());
  EXPECT_EQ(dialog_->Result()->Sessions, "9:00-12:00, 12:00-13:00");
}

// Follows an import whose detection settings cannot be applied. The first Accept tries to apply
// them, shows the reason and stays open; the second no longer tries and saves the strategy
// settings alone.
TEST_F(StrongObSettingsDialogTest, ImportOnAChartWithoutTheIndicatorWarnsOnceThenSaves) {
  Open(Customised(AutoStrategySettings::StrongObKey));
  apply_error_ = kNoIndicator;
  Import(Write(Preset().ToJson()));
  EXPECT_FALSE(C().Notice->isHidden());
  // The preset's 300 seconds are shown as 5 minutes.
  EXPECT_TRUE(C().Notice->text().startsWith(
      u"Importada (probada en velas de 5 min de MES). Al aceptar se aplican también"_s));
  EXPECT_EQ(dialog_->NoticeColour(), QColor(u"#3fb950"_s));
  EXPECT_EQ(C().Contracts->Value(), 5);
  EXPECT_EQ(C().Schedule->Text(), u"9:00-13:00"_s);

  Accept();
  ASSERT_EQ(applied_.size(), 1u);
  EXPECT_EQ(applied_[0], *Preset().Ob);
  EXPECT_FALSE(dialog_->Result().has_value());
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(
      C().Notice->text(),
      kNoIndicator + u" Pulsa Aceptar otra vez para guardar solo los ajustes de la estrategia."_s);
  EXPECT_EQ(dialog_->NoticeColour(), QColor(u"#d29922"_s));

  Accept();
  // Still one call: the second Accept must not offer the detection settings to the chart again.
  EXPECT_EQ(applied_.size(), 1u);
  ASSERT_TRUE(dialog_->Result().has_value());
  AutoStrategySettings expected = *Preset().Settings;
  // The import replaces the range settings as well, so the ones the dialog was opened with must
  // not survive in the result.
  expected.Ranges = core::RangeStrategySettings{};
  EXPECT_EQ(*dialog_->Result(), expected);
}

TEST_F(StrongObSettingsDialogTest, AnAppliedImportClosesAtTheFirstAccept) {
  Open(AutoStrategySettings{}, true);
  StrategyPreset preset = Preset();
  // Without a timeframe the notice leaves out the bracket about where the preset was tested.
  preset.TimeframeSeconds = 0;
  Import(Write(preset.ToJson()));
  EXPECT_TRUE(C().Notice->text().startsWith(u"Importada. Al aceptar"_s));
  Accept();
  EXPECT_EQ(applied_.size(), 1u);
  ASSERT_TRUE(dialog_->Result().has_value());
  EXPECT_EQ(dialog_->Result()->Contracts, 5);
}

TEST_F(StrongObSettingsDialogTest, FilesThatAreNotAStrongObPresetOnlySetTheNotice) {
  StrategyPreset ranges = Preset();
  ranges.Strategy = "rangos";
  const std::optional<QString> paths[] = {Write(ranges.ToJson()), Write("{ no es json"),
                                          folder_.filePath(u"no-existe.json"_s)};
  for (const std::optional<QString>& path : paths) {
    Open(Customised(AutoStrategySettings::StrongObKey));
    Import(path);
    // A refused file leaves the form alone: the checks below expect no call to the apply function
    // and the settings the dialog was opened with.
    EXPECT_EQ(C().Notice->text(), kInvalidFile);
    EXPECT_EQ(dialog_->NoticeColour(), QColor(u"#f85149"_s));
    Accept();
    EXPECT_TRUE(applied_.empty());
    ASSERT_TRUE(dialog_->Result().has_value());
    EXPECT_EQ(*dialog_->Result(), Customised(AutoStrategySettings::StrongObKey));
    delete dialog_;
    dialog_ = nullptr;
  }
  Open(AutoStrategySettings{});
  // Cancelling the file choice is no error, so no notice appears.
  Import(std::nullopt);
  EXPECT_TRUE(C().Notice->isHidden());
}

TEST_F(StrongObSettingsDialogTest, ShowAsyncGivesTheSettingsOrNothing) {
  auto accepted = StrongObSettingsDialog::ShowAsync(&owner_, AutoStrategySettings{}, true, apply_);
  // ShowAsync returns only the future, so the dialog has to be looked up among the children of
  // owner_. It is not stored in dialog_, and TearDown does not delete it.
  auto* dialog = owner_.findChild<StrongObSettingsDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  QTest::mouseClick(dialog->Widgets().Accept, Qt::LeftButton);
  ASSERT_TRUE(accepted.isFinished());
  EXPECT_EQ(accepted.result(), AutoStrategySettings{});

  // Clears away the first dialog if it is waiting for deletion, since findChild could otherwise
  // return it again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto cancelled =
      StrongObSettingsDialog::ShowAsync(&owner_, AutoStrategySettings{}, false, apply_);
  dialog = owner_.findChild<StrongObSettingsDialog*>();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->Widgets().Cancel, Qt::LeftButton);
  ASSERT_TRUE(cancelled.isFinished());
  EXPECT_EQ(cancelled.result(), std::nullopt);
}

}  // namespace
}  // namespace vc::app
