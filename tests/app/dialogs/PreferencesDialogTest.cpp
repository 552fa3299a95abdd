/*
 * Checks the preferences dialog by opening it with known Preferences, working its controls and
 * comparing the result. Customised supplies a set of unusual values, and the fixture's Open shows
 * a dialog over owner_ with cache operations that act on sizes_ and clears_. C gives the controls
 * of the latest dialog, and Accept clicks its button and reads the result, which is empty after a
 * cancel. Changes stay inside the dialog until it is accepted, except for clearing the cache and
 * trying a sound, which act at once.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

#include "VelmorinCharts.App/dialogs/PreferencesDialog.h"
#include "core/app/SoundSettings.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

using core::Preferences;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;
namespace events = core::SoundEvents;

// Every preference away from its default, the ones the dialog does not show included.
Preferences Customised() {
  // A field the dialog lost or reset to its default would go unnoticed if it already held the
  // default here. Give a new preference an unusual value too, or the comparisons below will not
  // protect it.
  Preferences p;
  p.AlarmDistanceTicks = 7;
  p.CrossTrading = false;
  p.DefaultStopTicks = 12;
  p.DefaultTargetTicks = 24;
  p.BreakEvenOffsetTicks = 3;
  p.ShowContractNumbers = false;
  p.ShowCandlePointOfControl = true;
  p.AutoZoomCandles = 0;
  p.ArmOrdersByDefault = false;
  p.BracketEnabled = false;
  p.NtfyTopic = "mis-avisos";
  p.NtfyServer = "https://ntfy.example.org";
  p.TickServer = "http://127.0.0.1:9000";
  p.NtfyOrders = false;
  p.NtfySimulatedOrders = true;
  p.NtfyLineAlarms = false;
  p.NtfyRectangleAlarms = false;
  p.NtfyIndicatorAlerts = false;
  p.MacroCalendarHighImpactOnly = true;
  p.MacroCalendarShowPast = true;
  p.MacroCalendarUnitedStatesOnly = true;
  p.UpdateChannel = "beta";
  p.LowerTimeframeWindow = true;
  p.LowerTimeframeWidth = 500;
  p.LowerTimeframeHeight = 300;
  p.QuickTimeframes = "M1,M5";
  p.QuickTimeframesTopPane = "M15";
  p.QuickTimeframesBottomPane = "H1";
  p.NumbersMinZoom = 1.25;
  p.NumbersMinZoomTopPane = 0.75;
  p.NumbersMinZoomBottomPane = 2;
  p.LatencyWarningMs = 2500;
  p.RepaintIntervalMs = 100;
  p.Sounds = core::SoundSettings::Default()
                 .With(events::OrderPlaced, "none")
                 .With(events::LineAlarm, "builtin:Pulso")
                 .With(events::CrtEntry, "file:/home/ana/sonidos/aviso fuerte.wav");
  // The result is compared with this object field by field, so it has to be in normalized form
  // already.
  return p.Normalized();
}

class PreferencesDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    // Dialogs closed by an earlier test may still be waiting for their delete; it is delivered
    // before this test opens its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    owner_.show();
  }

  // Opens a dialog over the owner, with the cache operations of this fixture unless told.
  PreferencesDialog* Open(const Preferences& preferences, bool with_cache = true) {
    // Both operations capture the fixture, so a change to sizes_ shows the next time the dialog
    // asks for the sizes.
    HistoryCacheRow::SizesOperation sizes = [this] { return sizes_; };
    HistoryCacheRow::ClearOperation clear = [this] {
      ++clears_;
      // Clearing empties the history size and leaves the recorded ticks, which lets a test see
      // that the label was refreshed and not just blanked.
      sizes_.HistoryBytes = 0;
    };
    dialog_ = new PreferencesDialog(preferences, with_cache ? sizes : nullptr,
                                    with_cache ? clear : nullptr, player_, &owner_);
    // The delete on closing is posted, not immediate, so Result can still be read right after the
    // click that closes the dialog.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->open();
    // ASSERT works only in functions that return void, so a failed wait is recorded here and the
    // dialog is returned anyway.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_));
    return dialog_;
  }

  // The reference belongs to the dialog that is open now; call this again after another Open.
  const PreferencesDialog::Controls& C() const { return dialog_->Widgets(); }

  std::optional<Preferences> Accept() {
    QTest::mouseClick(C().Accept, Qt::LeftButton);
    return dialog_->Result();
  }

  // Deletes the text with a key, as a user would, so the box ends up with no value and not with
  // zero.
  static void Empty(OptionalNumberBox* box) {
    box->setFocus();
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Delete);
  }

  // Nothing confirms the text here: no Enter is pressed, so the dialog itself must take in what is
  // still in the editor when it is accepted.
  static void Type(OptionalNumberBox* box, const QString& text) {
    box->setFocus();
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box->findChild<QLineEdit*>(), text);
  }

  QTemporaryDir root_;
  // The sound folder is built from root_, so root_ must be declared first. owner_ comes later and
  // is destroyed earlier, so its dialogs never outlive the player they were given.
  SoundPlayer player_{(fs::path(root_.path().toStdString()) / "sounds").string(), std::nullopt};
  QWidget owner_;
  PreferencesDialog* dialog_ = nullptr;
  // 3 * 1048576 / 2 bytes are 1.5 MB and 20 * 1048576 bytes are 20 MB.
  HistoryCacheSizes sizes_{3 * 1048576 / 2, 20 * 1048576};
  int clears_ = 0;
};

// Covers the defaults and the customised set. Preferences that have no control in the dialog must
// be carried over from the given ones, or the second round fails.
TEST_F(PreferencesDialogTest, AcceptingWithoutChangesGivesEqualPreferences) {
  for (const Preferences& given : {Preferences().Normalized(), Customised()}) {
    SCOPED_TRACE(core::ToString(given));
    Open(given);
    EXPECT_EQ(Accept(), given);
  }
}

TEST_F(PreferencesDialogTest, TheProgramsEntryPointCompletesWithTheResult) {
  const Preferences given = Customised();
  auto accepted = PreferencesDialog::ShowAsync(&owner_, given, nullptr, nullptr);
  auto* dialog = owner_.findChild<PreferencesDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  dialog->Widgets().DefaultStopTicks->SetValue(40);
  QTest::mouseClick(dialog->Widgets().Accept, Qt::LeftButton);
  ASSERT_TRUE(accepted.isFinished());
  // Starting from the given values and changing one field also proves that the other fields came
  // through unchanged.
  Preferences expected = given;
  expected.DefaultStopTicks = 40;
  EXPECT_EQ(accepted.result(), expected);

  // The accepted dialog is still a child of owner_ until its delete is delivered, and findChild
  // could return it instead of the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto cancelled = PreferencesDialog::ShowAsync(&owner_, given, nullptr, nullptr);
  dialog = owner_.findChild<PreferencesDialog*>();
  ASSERT_NE(dialog, nullptr);
  // The value is changed before Escape so that the empty result shows a discarded edit and not
  // merely an untouched dialog.
  dialog->Widgets().DefaultStopTicks->SetValue(40);
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(cancelled.isFinished());
  EXPECT_EQ(cancelled.result(), std::nullopt);
}

TEST_F(PreferencesDialogTest, EnterInANumberBoxAccepts) {
  Open(Customised());
  Type(C().AlarmDistanceTicks, u"9"_s);
  // Return goes to the editor inside the box, and must both take in the typed 9 and accept the
  // dialog.
  QTest::keyClick(C().AlarmDistanceTicks->findChild<QLineEdit*>(), Qt::Key_Return);
  ASSERT_TRUE(dialog_->Result().has_value());
  EXPECT_EQ(dialog_->Result()->AlarmDistanceTicks, 9);
}

TEST_F(PreferencesDialogTest, EmptiedNumberBoxesFallBack) {
  // Pointers to members pair each box with the preference it edits, so one loop serves all the
  // rows.
  struct Case {
    OptionalNumberBox* PreferencesDialog::Controls::*Box;
    int32_t Preferences::*Property;
    int32_t Expected;
  };
  using Controls = PreferencesDialog::Controls;
  // Empty does not always mean zero: the stop, target and break-even distances become 0, while
  // AutoZoomCandles becomes 300 although 0 was stored.
  const Case cases[] = {
      {&Controls::DefaultStopTicks, &Preferences::DefaultStopTicks, 0},
      {&Controls::DefaultTargetTicks, &Preferences::DefaultTargetTicks, 0},
      {&Controls::BreakEvenOffsetTicks, &Preferences::BreakEvenOffsetTicks, 0},
      {&Controls::AlarmDistanceTicks, &Preferences::AlarmDistanceTicks, 1},
      {&Controls::AutoZoomCandles, &Preferences::AutoZoomCandles, 300},
      {&Controls::RepaintIntervalMs, &Preferences::RepaintIntervalMs, 33},
      {&Controls::LatencyWarningMs, &Preferences::LatencyWarningMs, 1000},
  };
  for (const Case& c : cases) {
    Open(Customised());
    OptionalNumberBox* box = C().*c.Box;
    Empty(box);
    ASSERT_EQ(box->Value(), std::nullopt);
    const std::optional<Preferences> result = Accept();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ((*result).*c.Property, c.Expected) << box->objectName().toStdString();
    // The field under test is put back to its customised value, so the comparison fails if
    // emptying one box disturbed any other preference.
    Preferences others = *result;
    others.*c.Property = Customised().*c.Property;
    EXPECT_EQ(others, Customised());
  }
}

TEST_F(PreferencesDialogTest, NumbersTypedBelowTheirBoundBecomeTheBound) {
  Open(Customised());
  // 0, 5 and 20 lie below the bounds of 1, 16 and 50. They are raised to the bound, unlike an
  // emptied box, which takes its own fallback: 33 for the repaint interval, not 16.
  Type(C().AlarmDistanceTicks, u"0"_s);
  Type(C().RepaintIntervalMs, u"5"_s);
  Type(C().LatencyWarningMs, u"20"_s);
  const std::optional<Preferences> result = Accept();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->AlarmDistanceTicks, 1);
  EXPECT_EQ(result->RepaintIntervalMs, 16);
  EXPECT_EQ(result->LatencyWarningMs, 50);
  // The box itself shows the corrected number after accepting, so the text and the saved value
  // agree.
  EXPECT_EQ(C().RepaintIntervalMs->text(), u"16 ms"_s);
}

TEST_F(PreferencesDialogTest, SimulatedOrdersFollowTheOrdersBoxButKeepTheirTick) {
  Preferences given = Customised();
  // Customised has orders switched off, so they are switched on here to start with the dependent
  // box enabled.
  given.NtfyOrders = true;
  given.NtfySimulatedOrders = true;
  Open(given);
  EXPECT_TRUE(C().NtfySimulatedOrders->isEnabled());

  C().NtfyOrders->click();
  EXPECT_FALSE(C().NtfySimulatedOrders->isEnabled());
  // Disabling the box must not clear its tick: the choice is saved as true and is there again when
  // orders are switched back on.
  EXPECT_TRUE(C().NtfySimulatedOrders->isChecked());
  const std::optional<Preferences> result = Accept();
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->NtfyOrders);
  EXPECT_TRUE(result->NtfySimulatedOrders);

  // The enabled state is not stored. A new dialog has to work it out from the orders preference
  // when it opens.
  Open(*result);
  EXPECT_FALSE(C().NtfySimulatedOrders->isEnabled());
  C().NtfyOrders->click();
  EXPECT_TRUE(C().NtfySimulatedOrders->isEnabled());
}

TEST_F(PreferencesDialogTest, AFileSoundIsOfferedLastAndAnUnknownSoundIsSavedAsNone) {
  Preferences given = Customised();
  // One sound comes from another source and the other names a built-in that is not on offer.
  // Neither can be matched to an entry, so both fall to the first one, no sound.
  given.Sounds = given.Sounds.With(events::PositionOpened, "windows:chimes.wav")
                     .With(events::OrderCancelled, "builtin:NoExiste");
  Open(given);
  QComboBox* file_box = C().Sounds->Box(events::CrtEntry);
  ASSERT_NE(file_box, nullptr);
  // The stored file is added after the regular sounds, and its box therefore has one entry more
  // than the others.
  EXPECT_EQ(file_box->currentIndex(), file_box->count() - 1);
  EXPECT_EQ(file_box->currentText(), u"Archivo · aviso fuerte.wav"_s);
  EXPECT_EQ(C().Sounds->Box(events::LineAlarm)->currentText(), u"Pulso"_s);
  // Only the box of the stored file offers it.
  EXPECT_EQ(C().Sounds->Box(events::LineAlarm)->count(), file_box->count() - 1);
  for (std::string_view unknown : {events::PositionOpened, events::OrderCancelled}) {
    EXPECT_EQ(C().Sounds->Box(unknown)->currentIndex(), 0);
    EXPECT_EQ(C().Sounds->Box(unknown)->currentText(), u"Sin sonido"_s);
  }

  const std::optional<Preferences> result = Accept();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->SoundFor(events::CrtEntry), "file:/home/ana/sonidos/aviso fuerte.wav");
  // Accepting replaces the unknown names with none, while the file path and the known built-in are
  // kept as they were.
  EXPECT_EQ(result->SoundFor(events::PositionOpened), "none");
  EXPECT_EQ(result->SoundFor(events::OrderCancelled), "none");
  EXPECT_EQ(result->SoundFor(events::LineAlarm), "builtin:Pulso");
}

TEST_F(PreferencesDialogTest, TryPlaysTheSelectedSoundEvenWhenCancelled) {
  Open(Customised());
  QComboBox* box = C().Sounds->Box(events::OrderPlaced);
  // OrderPlaced is stored as none, so a sound file can only come from the choice made in the box,
  // which has not been saved at that point.
  box->setCurrentIndex(box->findText(u"Campana"_s));
  QTest::mouseClick(C().Sounds->TryButton(events::OrderPlaced), Qt::LeftButton);
  // Playing a built-in sound renders it into the sounds folder first.
  EXPECT_TRUE(fs::exists(fs::path(root_.path().toStdString()) / "sounds" / "Campana.wav"));
  QTest::mouseClick(C().Cancel, Qt::LeftButton);
  EXPECT_EQ(dialog_->Result(), std::nullopt);
}

TEST_F(PreferencesDialogTest, TheChannelBoxOffersStableAndBeta) {
  struct Case {
    std::string stored;
    int shown;
    int chosen;
    std::string saved;
  };
  // In each case the other channel is chosen, so the saved text has to come from the box and not
  // from the stored value.
  for (const Case& c : {Case{"stable", 0, 1, "beta"}, Case{"beta", 1, 0, "stable"}}) {
    Preferences given = Customised();
    given.UpdateChannel = c.stored;
    Open(given);
    QComboBox* channel = C().UpdateChannel;
    ASSERT_EQ(channel->count(), 2);
    EXPECT_EQ(channel->itemText(0), u"Estable"_s);
    EXPECT_EQ(channel->itemText(1), u"Beta - experimental"_s);
    EXPECT_EQ(channel->currentIndex(), c.shown) << c.stored;
    channel->setCurrentIndex(c.chosen);
    const std::optional<Preferences> result = Accept();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->UpdateChannel, c.saved);
  }
}

TEST_F(PreferencesDialogTest, CancellingAfterClearingTheCacheLeavesItCleared) {
  // The sizes are written with the user's decimal separator, so the expected texts with 1,5 need a
  // Spanish locale.
  const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  Open(Customised());
  ASSERT_NE(C().Cache, nullptr);
  EXPECT_EQ(C().Cache->SizesLabel()->text(), u"Histórico: 1,5 MB · Ticks grabados: 20,0 MB"_s);

  QTest::mouseClick(C().Cache->ClearButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(C().Cache->Flyout()));
  // The first button only opens the confirmation; nothing is cleared until the second one is
  // clicked.
  EXPECT_EQ(clears_, 0);
  QTest::mouseClick(C().Cache->ConfirmButton(), Qt::LeftButton);
  EXPECT_EQ(clears_, 1);
  EXPECT_FALSE(C().Cache->Flyout()->isVisible());
  // The label is read again after clearing: history drops to 0,0 while the ticks stay at 20,0.
  EXPECT_EQ(C().Cache->SizesLabel()->text(), u"Histórico: 0,0 MB · Ticks grabados: 20,0 MB"_s);

  QTest::mouseClick(C().Cancel, Qt::LeftButton);
  EXPECT_EQ(dialog_->Result(), std::nullopt);
  // Cancelling neither undoes the clearing nor runs it again.
  EXPECT_EQ(clears_, 1);
}

TEST_F(PreferencesDialogTest, TheCacheSectionNeedsAClearOperation) {
  Open(Customised(), false);
  // Without a clear operation the row is not built at all, so the pointer is null and the section
  // title is missing too. Code that uses Cache has to check for that.
  EXPECT_EQ(C().Cache, nullptr);
  EXPECT_EQ(dialog_->SectionTitles(),
            (QStringList{u"Operativa"_s, u"Gráfico"_s, u"Aviso push (ntfy)"_s, u"Actualizaciones"_s,
                         u"Sonidos"_s}));

  // Without a sizes operation the row still clears, with no sizes to show.
  int clears = 0;
  auto* dialog = new PreferencesDialog(
      Customised(), nullptr, [&clears] { ++clears; }, player_, &owner_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  ASSERT_NE(dialog->Widgets().Cache, nullptr);
  EXPECT_EQ(dialog->SectionTitles().back(), u"Caché de histórico"_s);
  EXPECT_EQ(dialog->Widgets().Cache->SizesLabel()->text(), QString());
  // click() works on a button that is not on screen, so neither the dialog nor the confirmation
  // has to be opened first.
  dialog->Widgets().Cache->ConfirmButton()->click();
  EXPECT_EQ(clears, 1);
  dialog->close();
}

TEST_F(PreferencesDialogTest, TheServerPlaceholderNamesOnlyTheHost) {
  Open(Customised());
  const QString placeholder = C().NtfyServer->placeholderText();
  EXPECT_EQ(placeholder, PreferencesDialog::ServerPlaceholder());
  EXPECT_TRUE(placeholder.startsWith(u"vacío = "_s));
  // The leading words take 8 characters, so a longer text means that a host name follows. The
  // check for a slash rules out a scheme or a path.
  EXPECT_GT(placeholder.size(), 8);
  EXPECT_FALSE(placeholder.contains(u'/'));
  EXPECT_EQ(C().NtfyTopic->placeholderText(), u"vacío = sin avisos push"_s);
}

TEST(PreferencesDialogPartsTest, WholeOrTruncatesOrFallsBack) {
  EXPECT_EQ(PreferencesDialog::WholeOr(std::nullopt, 33), 33);
  EXPECT_EQ(PreferencesDialog::WholeOr(40.9, 33), 40);
  // 1e12 does not fit in 32 bits, so the result stops at the largest value instead of overflowing.
  EXPECT_EQ(PreferencesDialog::WholeOr(1e12, 33), INT32_MAX);
}

TEST(PreferencesDialogPartsTest, MegabytesHaveOneDecimalInTheUsersLocale) {
  const test::LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(HistoryCacheRow::Megabytes(0), u"0.0 MB"_s);
  // 1048576 + 52429 bytes are just over 1.05 MB and round up to 1.1.
  EXPECT_EQ(HistoryCacheRow::Megabytes(1048576 + 104858 / 2), u"1.1 MB"_s);
  // 5 * 1073741824 exceeds a 32-bit integer, so the factor is widened before multiplying. The
  // result stays in megabytes and has no thousands separator.
  EXPECT_EQ(HistoryCacheRow::Megabytes(int64_t{5} * 1073741824), u"5120.0 MB"_s);
}

}  // namespace
}  // namespace vc::app
