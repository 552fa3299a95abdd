/*
 * Checks how a replay is chosen: typed hours become moments in Madrid time, a choice of folder,
 * instrument and times is printed and compared, and the dialog turns its fields into such a choice
 * or an error text. The dialog tests write small day files into a temporary folder, open the
 * dialog on it and read its widgets. Confirm either leaves a result or shows the first check that
 * failed. The export tests add a store of recorded ticks, press the export button and run events
 * until the dialog is usable again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/replay/ReplayChartLauncher.h"
#include "VelmorinCharts.App/replay/ReplayLauncherDialog.h"
#include "core/replay/ReplayTickFolder.h"
#include "core/replay/TapeFiles.h"
#include "storage/TickStore.h"
#include "support/FutureWait.h"
#include "support/HeroSubtitleCheck.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

using core::Date;

constexpr auto kHourText = "La hora tiene que ser del tipo 15:30 (hora de Madrid).";
constexpr auto kOrderText = "El fin tiene que ser posterior al inicio.";
constexpr auto kMissingText = "Falta elegir el instrumento y el día de inicio y el de fin.";

// The offset is given by the caller instead of looked up in a zone, so an expected value does not
// depend on the conversion under test; 2 becomes 7,200 seconds.
QDateTime Madrid(int year, int month, int day, int hours, int minutes, int offset_hours) {
  return QDateTime(QDate(year, month, day), QTime(hours, minutes), Qt::OffsetFromUTC,
                   offset_hours * 3600);
}

TEST(ReplayChartLauncherTryMadridTest, ReadsHoursAndMinutesAsMadridTime) {
  struct Case {
    QDate Day;
    const char* Text;
    std::optional<QDateTime> Expected;
  };
  const QDate winter(2025, 1, 15);
  // Hours may have one digit and minutes need two; blanks around the text are ignored. On 30 March
  // 2025 clocks jump from 2:00 to 3:00, and 2:30 is expected with the winter offset. On 26 October
  // 2:30 comes first at +2 and again at +1, and the second is expected, while 1:30 is still at +2.
  const std::vector<Case> cases = {
      {winter, "9:05", Madrid(2025, 1, 15, 9, 5, 1)},
      {winter, "09:05", Madrid(2025, 1, 15, 9, 5, 1)},
      {winter, " 15:30 ", Madrid(2025, 1, 15, 15, 30, 1)},
      {winter, "0:00", Madrid(2025, 1, 15, 0, 0, 1)},
      {QDate(2025, 7, 1), "15:30", Madrid(2025, 7, 1, 15, 30, 2)},
      // The hour the clocks skip in spring and the one they pass twice in autumn.
      {QDate(2025, 3, 30), "2:30", Madrid(2025, 3, 30, 2, 30, 1)},
      {QDate(2025, 10, 26), "2:30", Madrid(2025, 10, 26, 2, 30, 1)},
      {QDate(2025, 10, 26), "3:30", Madrid(2025, 10, 26, 3, 30, 1)},
      {QDate(2025, 10, 26), "1:30", Madrid(2025, 10, 26, 1, 30, 2)},
      {winter, "9.05", std::nullopt},
      {winter, "24:00", std::nullopt},
      {winter, "15:30:00", std::nullopt},
      {winter, "9:5", std::nullopt},
      {winter, "", std::nullopt},
      {winter, "  ", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<QDateTime> parsed =
        ReplayChartLauncher::TryMadrid(c.Day, QString::fromUtf8(c.Text));
    // Stops here on a mismatch, because the lines below read both optionals; when both are empty
    // there is nothing more to compare.
    ASSERT_EQ(parsed.has_value(), c.Expected.has_value()) << c.Text;
    if (!parsed) continue;
    // QDateTime equality compares moments only: 9:05 at +1 equals 8:05 UTC. The offset and the
    // wall time therefore need their own checks.
    EXPECT_EQ(*parsed, *c.Expected) << c.Text;
    // The wall time is kept, with the offset chosen.
    EXPECT_EQ(parsed->date(), c.Day) << c.Text;
    EXPECT_EQ(parsed->time(), c.Expected->time()) << c.Text;
    EXPECT_EQ(parsed->offsetFromUtc(), c.Expected->offsetFromUtc()) << c.Text;
  }
}

TEST(ReplayChartLauncherChoiceTest, ShowsItsMembersAndComparesTheTimesAsMoments) {
  using Choice = ReplayChartLauncher::Choice;
  const Choice winter{"/datos/ticks", "ES", Madrid(2025, 1, 7, 9, 5, 1),
                      Madrid(2025, 1, 8, 23, 59, 1)};
  EXPECT_EQ(ToString(winter),
            "Choice { Folder = /datos/ticks, Instrument = ES, From = 2025-01-07T09:05:00+01:00, "
            "To = 2025-01-08T23:59:00+01:00 }");
  EXPECT_EQ(
      ToString(Choice{"", "MNQ", Madrid(2025, 7, 1, 15, 30, 2), Madrid(2025, 7, 1, 22, 0, 2)}),
      "Choice { Folder = , Instrument = MNQ, From = 2025-07-01T15:30:00+02:00, "
      "To = 2025-07-01T22:00:00+02:00 }");

  struct Case {
    const char* What;
    Choice Other;
    bool Equal;
  };
  const QDateTime from_in_utc = QDateTime(QDate(2025, 1, 7), QTime(8, 5), Qt::UTC);
  const QDateTime to_in_zone =
      QDateTime(QDate(2025, 1, 8), QTime(23, 59), ReplayChartLauncher::Madrid());
  // Times match when they are the same moment, whatever offset or zone they carry: 9:05 at +2 is
  // 7:05 UTC and differs. Folder and instrument are compared as they stand, blanks and case
  // included.
  const std::vector<Case> cases = {
      {"the same", winter, true},
      {"the same moments in other offsets",
       {winter.Folder, winter.Instrument, from_in_utc, to_in_zone},
       true},
      {"the same wall time an hour off",
       {winter.Folder, winter.Instrument, Madrid(2025, 1, 7, 9, 5, 2), winter.To},
       false},
      {"the end a minute later",
       {winter.Folder, winter.Instrument, winter.From, Madrid(2025, 1, 9, 0, 0, 1)},
       false},
      {"the folder with a blank",
       {"/datos/ticks ", winter.Instrument, winter.From, winter.To},
       false},
      {"the instrument in lower case", {winter.Folder, "es", winter.From, winter.To}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(winter == c.Other, c.Equal) << c.What;
    EXPECT_EQ(c.Other == winter, c.Equal) << c.What;
  }
}

TEST(ReplayChartLauncherAskTest, WithoutAnOwnerNothingIsAskedAndNothingOpens) {
  const QFuture<std::optional<ReplayChartLauncher::Choice>> asked =
      ReplayChartLauncher::Ask(nullptr, nullptr);
  // result() would block on an unfinished future, so the test stops here if the null owner still
  // led to a question.
  ASSERT_TRUE(asked.isFinished());
  EXPECT_EQ(asked.result(), std::nullopt);
  bool created = false;
  ReplayChartLauncher::Services services;
  services.CreateChart = [&](const std::string&) -> ChartWindow* {
    created = true;
    return nullptr;
  };
  EXPECT_TRUE(ReplayChartLauncher::OpenAsync(nullptr, services).isFinished());
  EXPECT_FALSE(created);
}

// Opens the dialog over a temporary tape folder. dialog_ is declared after owner_ so that it is
// destroyed first: a Qt parent that went first would delete its children, and the pointer would
// free the dialog again.
class ReplayLauncherDialogTest : public ::testing::Test {
 protected:
  void WriteDays(const std::string& symbol, const std::vector<core::CalendarDate>& days) {
    for (core::CalendarDate day : days) {
      tape_.WriteRecords(symbol + "_" + core::DayStamp(day) + ".bin",
                         {{core::At(10, 0), 20000, 1}});
    }
  }

  // The folder is saved before the dialog is built because the dialog starts from the remembered
  // one. A second call replaces the dialog, and references returned earlier are then dangling.
  ReplayLauncherDialog& Open(const std::string& folder,
                             std::shared_ptr<const storage::TickStore> ticks = nullptr) {
    core::ReplayTickFolder::SaveFolder(folder);
    dialog_ = std::make_unique<ReplayLauncherDialog>(&owner_, std::move(ticks));
    return *dialog_;
  }

  QString ErrorAfterConfirm() {
    dialog_->Confirm();
    EXPECT_FALSE(dialog_->Result().has_value());
    EXPECT_FALSE(dialog_->ErrorText()->isHidden());
    return dialog_->ErrorText()->text();
  }

  std::vector<std::string> Listed() const {
    std::vector<std::string> symbols;
    for (int i = 0; i < dialog_->InstrumentList()->count(); ++i) {
      symbols.push_back(dialog_->InstrumentList()->itemText(i).toStdString());
    }
    return symbols;
  }

  test::TempDataFolder data_;
  core::TapeFolder tape_;
  QWidget owner_;
  std::unique_ptr<ReplayLauncherDialog> dialog_;
};

TEST_F(ReplayLauncherDialogTest, ListsTheKnownInstrumentsSortedAndSelectsMesWhenListed) {
  WriteDays("NQ", {Date(2025, 1, 6)});
  WriteDays("MES", {Date(2025, 1, 7)});
  WriteDays("ES", {Date(2025, 1, 8)});
  WriteDays("QQX1", {Date(2025, 1, 8)});
  ReplayLauncherDialog& dialog = Open(tape_.Path());
  // QQX1 has a day file but is not a known instrument, so it is left out.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"ES", "MES", "NQ"}));
  // MES is preferred although ES comes first, and the calendar then starts on the one day MES has.
  EXPECT_EQ(dialog.InstrumentList()->currentText(), "MES");
  EXPECT_EQ(dialog.Calendar()->Start(), QDate(2025, 1, 7));
  EXPECT_EQ(dialog.StartBox()->text(), "15:30");
  EXPECT_EQ(dialog.EndBox()->text(), "22:00");
  EXPECT_TRUE(dialog.ErrorText()->isHidden());
  EXPECT_TRUE(dialog.StatusText()->isHidden());
}

TEST_F(ReplayLauncherDialogTest, TheHeaderSubtitleShowsWholeInsideTheHeader) {
  ReplayLauncherDialog& dialog = Open(tape_.Path());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  test::ExpectHeroSubtitleWhole(dialog);
}

TEST_F(ReplayLauncherDialogTest, AFiveDayTapePreselectsItsFirstDayAndALongOneTwoWeeksBack) {
  WriteDays("ES", {Date(2025, 1, 6), Date(2025, 1, 7), Date(2025, 1, 8), Date(2025, 1, 9),
                   Date(2025, 1, 10)});
  WriteDays("NQ", {Date(2025, 1, 2), Date(2025, 2, 28)});
  ReplayLauncherDialog& dialog = Open(tape_.Path());
  EXPECT_EQ(dialog.InstrumentList()->currentText(), "ES");
  // Two weeks before 10 January is 27 December, ahead of the tape, so the first day is taken.
  EXPECT_EQ(dialog.Calendar()->Start(), QDate(2025, 1, 6));
  EXPECT_EQ(dialog.Calendar()->End(), QDate(2025, 1, 6));
  EXPECT_EQ(dialog.Calendar()->First(), QDate(2025, 1, 6));
  EXPECT_EQ(dialog.Calendar()->Last(), QDate(2025, 1, 10));

  dialog.InstrumentList()->setCurrentText("NQ");
  // 28 February less fourteen days; no file exists for the 14th, so the start is counted on the
  // calendar and not on the files.
  EXPECT_EQ(dialog.Calendar()->Start(), QDate(2025, 2, 14));
  EXPECT_EQ(dialog.Calendar()->Last(), QDate(2025, 2, 28));
}

TEST_F(ReplayLauncherDialogTest, TheChecksStopAtTheFirstFailureInOrder) {
  WriteDays("ES", {Date(2025, 1, 6), Date(2025, 1, 7), Date(2025, 1, 8)});
  ReplayLauncherDialog& dialog = Open(tape_.Path());
  ASSERT_EQ(dialog.Calendar()->Start(), QDate(2025, 1, 6));

  dialog.StartBox()->setText("9.05");
  EXPECT_EQ(ErrorAfterConfirm(), kHourText);
  // Both hours parse now, so the order is checked next; 22:00 to 15:30 on one day runs backwards.
  dialog.StartBox()->setText("22:00");
  dialog.EndBox()->setText("15:30");
  EXPECT_EQ(ErrorAfterConfirm(), kOrderText);
  // Equal times are refused too: the end must be strictly later.
  dialog.EndBox()->setText("22:00");
  EXPECT_EQ(ErrorAfterConfirm(), kOrderText);
  // 00:30 in Madrid in winter is 23:30 UTC of the day before the tape's first.
  dialog.StartBox()->setText("0:30");
  // The end at 22:00 makes the order right, which lets the tape check speak.
  EXPECT_EQ(ErrorAfterConfirm(),
            "Esa fecha queda fuera de la cinta de ES: va del 06/01/2025 al 08/01/2025.");
  // The end is not held against the tape.
  dialog.Calendar()->SetRange(QDate(2025, 1, 7), QDate(2025, 1, 8));
  dialog.StartBox()->setText("9:05");
  dialog.EndBox()->setText("23:59");
  dialog.Confirm();
  ASSERT_TRUE(dialog.Result().has_value());
  EXPECT_EQ(*dialog.Result(),
            (ReplayChartLauncher::Choice{tape_.Path(), "ES", Madrid(2025, 1, 7, 9, 5, 1),
                                         Madrid(2025, 1, 8, 23, 59, 1)}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ReplayLauncherDialogTest, TheFolderIsTrimmedAndRememberedOnConfirmation) {
  WriteDays("ES", {Date(2025, 1, 6)});
  ReplayLauncherDialog& dialog = Open(data_.Root());
  dialog.FolderBox()->setText("  " + QString::fromStdString(tape_.Path()) + " ");
  // The list is loaded for the new text here; without an instrument Confirm would refuse.
  dialog.ReloadInstruments();
  dialog.StartBox()->setText("10:00");
  dialog.Confirm();
  ASSERT_TRUE(dialog.Result().has_value());
  EXPECT_EQ(dialog.Result()->Folder, tape_.Path());
  EXPECT_EQ(core::ReplayTickFolder::LoadFolder(), tape_.Path());
}

TEST_F(ReplayLauncherDialogTest, OnlyUnknownInstrumentsLeaveNothingToChoose) {
  WriteDays("QQX1", {Date(2025, 1, 6)});
  ReplayLauncherDialog& dialog = Open(tape_.Path());
  EXPECT_EQ(dialog.InstrumentList()->count(), 0);
  // The folder has ticks, so the message asks for a choice and is not the help for a folder
  // without them.
  EXPECT_EQ(ErrorAfterConfirm(), kMissingText);
}

TEST_F(ReplayLauncherDialogTest, AMissingFolderGivesTheHelpForTheTextAsTyped) {
  const std::string missing = tape_.PathOf("no-existe");
  ReplayLauncherDialog& dialog = Open(missing);
  EXPECT_EQ(dialog.InstrumentList()->count(), 0);
  EXPECT_EQ(ErrorAfterConfirm(),
            QString::fromStdString(core::ReplayTickFolder::NoTicksHelp(missing)));
  dialog.FolderBox()->clear();
  dialog.ReloadInstruments();
  EXPECT_EQ(ErrorAfterConfirm(), QString::fromStdString(core::ReplayTickFolder::NoTicksHelp("")));
}

TEST_F(ReplayLauncherDialogTest, ExportWithoutStoreOrFolderSaysSoAndExportsNothing) {
  ReplayLauncherDialog& dialog = Open(tape_.Path());
  ASSERT_TRUE(test::WaitFinished(dialog.ExportAsync()));
  EXPECT_FALSE(dialog.StatusText()->isHidden());
  EXPECT_EQ(dialog.StatusText()->text(), "No se pudo abrir la base de ticks grabados.");

  auto store = std::make_shared<storage::TickStore>(tape_.PathOf("ticks.sqlite"));
  // This destroys the first dialog; its reference must not be used from here on.
  ReplayLauncherDialog& with_store = Open(tape_.Path(), store);
  // Blanks alone count as no folder. The store is present, so the export gets past its first
  // check.
  with_store.FolderBox()->setText("  ");
  ASSERT_TRUE(test::WaitFinished(with_store.ExportAsync()));
  EXPECT_EQ(with_store.StatusText()->text(), "Indica primero la carpeta de ticks.");
}

// Notes whether a widget was disabled while it was watched.
struct DisablingSeen : QObject {
  explicit DisablingSeen(QWidget* widget) : Watched(widget) { widget->installEventFilter(this); }
  ~DisablingSeen() override { Watched->removeEventFilter(this); }
  // Qt sends EnabledChange after the state has changed, so isEnabled() already tells the new one.
  // Returning false lets the widget handle the event as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange && !Watched->isEnabled()) Seen = true;
    return false;
  }
  QWidget* Watched;
  bool Seen = false;
};

class ReplayLauncherExportTest : public ReplayLauncherDialogTest {
 protected:
  // Runs the export as the button does and waits until the buttons are enabled again. A short
  // export may already be over when click() returns, so the disabling is seen as it happens.
  QString Export() {
    DisablingSeen export_seen(dialog_->ExportButton());
    DisablingSeen open_seen(dialog_->OpenButton());
    dialog_->ExportButton()->click();
    // Events have to run for the end of a longer export to reach the dialog; blocking here would
    // keep the buttons disabled.
    EXPECT_TRUE(test::RunEventsUntil([&] { return dialog_->ExportButton()->isEnabled(); }));
    EXPECT_TRUE(dialog_->OpenButton()->isEnabled());
    EXPECT_TRUE(export_seen.Seen);
    EXPECT_TRUE(open_seen.Seen);
    return dialog_->StatusText()->text();
  }

  // Built from tape_ of the base class, which exists before these initialisers run. folder_ is a
  // path inside it that the fixture does not create.
  std::shared_ptr<storage::TickStore> store_ =
      std::make_shared<storage::TickStore>(tape_.PathOf("ticks.sqlite"));
  std::string folder_ = tape_.PathOf("cinta");
};

TEST_F(ReplayLauncherExportTest, NothingRecordedSaysTheAppRecordsWhileConnected) {
  Open(folder_, store_);
  EXPECT_EQ(Export(),
            "La app todavía no ha grabado ticks: se graban mientras está abierta y conectada al "
            "broker.");
}

TEST_F(ReplayLauncherExportTest, WrittenDaysAreCountedAndListedAndKeptOnTheNextExport) {
  constexpr double kJan6 = 1736150400;  // 2025-01-06 00:00 UTC
  // Two trades fall on the first day and one exactly 24 hours after the first of them, which gives
  // the two days and three trades of the message.
  store_->Save("ES", std::vector<core::Tick>{{kJan6 + 36000, 6000, 1},
                                             {kJan6 + 36001, 6000.25, 2},
                                             {kJan6 + 86400 + 36000, 6001, 1}});
  ReplayLauncherDialog& dialog = Open(folder_, store_);
  EXPECT_EQ(dialog.InstrumentList()->count(), 0);
  EXPECT_EQ(Export(), QString::fromStdString("Exportados 2 días (3 trades) a " + folder_ + "."));
  // The export made the folder and the list was reloaded without opening the dialog again.
  EXPECT_EQ(Listed(), std::vector<std::string>{"ES"});
  EXPECT_EQ(dialog.Calendar()->Last(), QDate(2025, 1, 7));
  // A day whose file exists is kept and counted apart, so the second export writes nothing.
  EXPECT_EQ(Export(), QString::fromStdString("Exportados 0 días (0 trades) a " + folder_ +
                                             ". 2 días ya existentes se han respetado."));
}

TEST_F(ReplayLauncherExportTest, AFailedExportIsShownAndTheButtonsComeBack) {
  store_->Save("ES", std::vector<core::Tick>{{1736150400 + 36000, 6000, 1}});
  tape_.WriteRaw("un-fichero", "x");
  // The parent of the target is a plain file, so the folder cannot be made.
  Open(tape_.PathOf("un-fichero") + "/cinta", store_);
  EXPECT_TRUE(Export().startsWith("No se pudo exportar: "));
  EXPECT_EQ(dialog_->InstrumentList()->count(), 0);
}

}  // namespace
}  // namespace vc::app
