/*
 * Runs a strategy back-test window end to end on generated tick files. The tests fill the form,
 * start a run, an export or a folder choice, and read the outcome back from the widgets. A run
 * makes its checks first and ends at once when one fails; otherwise it works on the thread pool,
 * and its progress and result reach the window through events, which is why the tests run events
 * and do not block. The fixture holds the window, its temporary folders and the locale, and its
 * teardown waits for a run that is still going.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "VelmorinCharts.App/dialogs/PatternNumberBox.h"
#include "VelmorinCharts.App/replay/EquityCurve.h"
#include "VelmorinCharts.App/replay/ReplayWindow.h"
#include "VelmorinCharts.App/strategies/ScheduleEditor.h"
#include "core/strategies/StrategyPreset.h"
#include "core/util/AtomicFile.h"
#include "support/FutureWait.h"
#include "support/HeldPool.h"
#include "support/LocaleGuard.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

constexpr core::CalendarDate Day(int year, unsigned month, unsigned day) {
  return core::CalendarDate{std::chrono::year(year), std::chrono::month(month),
                            std::chrono::day(day)};
}

// A deterministic tick tape day of "<symbol>_<yyyyMMdd>.bin": one-minute swings from 07:00 to
// 20:00 UTC, four trades a minute, on which the strategy trades both ways.
void WriteDay(const QTemporaryDir& folder, const std::string& name, uint32_t seed) {
  // The file is a row of records of three 32-bit numbers: milliseconds since midnight, price and a
  // third one that is 1 throughout. 780 minutes of four trades make 3,120 records or 37,440 bytes.
  std::string bytes;
  auto put = [&](int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    // Low byte first whatever the machine's own order, so 24,000 is written as C0 5D 00 00. The
    // unsigned copy keeps sign bits out of the shift.
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
  };
  uint32_t state = seed;
  auto next = [&] {
    // A linear congruential generator whose unsigned arithmetic wraps at 32 bits by rule, so a
    // seed gives the same tape on every machine. The low eight bits are dropped because they
    // repeat after few steps.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  int32_t price = 24000;
  for (int32_t minute = 7 * 60; minute < 20 * 60; ++minute) {
    // One drift of -4 to 4 holds for the whole minute, and each trade adds -1 to 1 of its own.
    // Four trades can thus move the price by up to 20 within a minute.
    const int32_t drift = static_cast<int32_t>(next() % 9) - 4;
    for (int32_t k = 0; k < 4; ++k) {
      price += drift + static_cast<int32_t>(next() % 3) - 1;
      put(minute * 60'000 + k * 15'000);
      put(price);
      put(1);
    }
  }
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // function returns.
  std::ofstream(folder.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary)
      << bytes;
}

QStringList CardTexts(const ReplayWindow& window) {
  QStringList texts;
  // Direct children only, so nested widgets are not taken for cards. A card must carry both
  // labels.
  for (const QWidget* card : window.CardsPanel()->findChildren<QWidget*>(
           QStringLiteral("Card"), Qt::FindDirectChildrenOnly)) {
    texts.push_back(card->findChild<QLabel*>(QStringLiteral("CardTitle"))->text() + u'=' +
                    card->findChild<QLabel*>(QStringLiteral("CardValue"))->text());
  }
  return texts;
}

// Gives null for a title that no card has, so a caller needs the exact text on screen.
QLabel* CardValue(const ReplayWindow& window, const QString& title) {
  for (const QWidget* card : window.CardsPanel()->findChildren<QWidget*>(
           QStringLiteral("Card"), Qt::FindDirectChildrenOnly)) {
    if (card->findChild<QLabel*>(QStringLiteral("CardTitle"))->text() == title) {
      return card->findChild<QLabel*>(QStringLiteral("CardValue"));
    }
  }
  return nullptr;
}

QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// The cell texts of each line of a table.
std::vector<QStringList> Lines(const QWidget* table) {
  std::vector<QStringList> lines;
  for (const QWidget* line : table->findChildren<QWidget*>()) {
    // The header line is kept as the first entry, so a table of one month gives two entries.
    if (line->objectName() != u"TableRow" && line->objectName() != u"HeaderRow") continue;
    QStringList cells;
    for (const QLabel* cell : line->findChildren<QLabel*>()) cells.push_back(cell->text());
    lines.push_back(cells);
  }
  return lines;
}

// Takes every file handle the process may still open, so that no folder can be opened until it
// goes; the tests run with rights that read any folder, so permissions cannot refuse one.
class NoFreeFileHandles {
 public:
  NoFreeFileHandles() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    // The lower soft limit keeps the loop below short; min() makes sure it is never raised.
    lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 512);
    setrlimit(RLIMIT_NOFILE, &lowered);
    // Opens until the call fails, which leaves not one handle under the limit. The close-on-exec
    // flag keeps them out of any program started meanwhile.
    for (int fd = 0; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
  }
  ~NoFreeFileHandles() {
    for (const int fd : taken_) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }
  NoFreeFileHandles(const NoFreeFileHandles&) = delete;
  NoFreeFileHandles& operator=(const NoFreeFileHandles&) = delete;

 private:
  rlimit saved_{};
  std::vector<int> taken_;
};

// Gives each test a window on an empty tape folder. window_ is a QPointer because a test may
// delete the window or let it close, and it then turns null by itself. The locale and the data
// folder are members before it, so they are in place when the window is built and reads its
// remembered folder.
class ReplayWindowTest : public testing::Test {
 public:
  ReplayWindowTest() { window_->FolderBox()->setText(tape_.path()); }
  void TearDown() override {
    if (window_) {
      // The future is taken before the delete, since the window cannot be asked afterwards.
      // Waiting for it keeps the worker from reading the tape folder while the members remove it.
      QFuture<core::ReplayResult> running = window_->RunningBacktest();
      delete window_.data();
      test::WaitFinished(running);
    }
    // Objects handed to deleteLater() go now and not during a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Runs the form's back-test and waits for its outcome on screen.
  void Run() {
    QFuture<void> shown = window_->RunAsync();
    // A failed assertion here leaves only this helper; the calling test goes on. Events have to
    // run because the window shows the outcome on its own thread.
    ASSERT_TRUE(test::RunEventsUntil([&] { return shown.isFinished(); }));
  }
  void SetDates(core::CalendarDate from, core::CalendarDate to) {
    window_->FromPicker()->setDate(QDate(static_cast<int>(from.year()),
                                         static_cast<int>(static_cast<unsigned>(from.month())),
                                         static_cast<int>(static_cast<unsigned>(from.day()))));
    window_->ToPicker()->setDate(QDate(static_cast<int>(to.year()),
                                       static_cast<int>(static_cast<unsigned>(to.month())),
                                       static_cast<int>(static_cast<unsigned>(to.day()))));
  }
  // Fields are found by the label shown on the form, so a changed label fails here with its name.
  PatternNumberBox* Number(const char16_t* label) const {
    PatternNumberBox* box = window_->NumberField(QString::fromUtf16(label));
    EXPECT_NE(box, nullptr) << QString::fromUtf16(label).toStdString();
    return box;
  }

  test::LocaleGuard locale_{QLocale::c()};
  test::TempDataFolder data_;
  QTemporaryDir tape_;
  QPointer<ReplayWindow> window_ = new ReplayWindow;
};

TEST_F(ReplayWindowTest, TheFormStartsWithItsDefaultsAndAnIdleResultArea) {
  // A new window is needed because the fixture has already put its own folder into window_.
  ReplayWindow fresh;
  EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Replay de estrategias · Strong OB"));
  // The form's first values have to agree with the defaults of ReplaySettings; a change of one
  // needs the other.
  core::ReplaySettings expected;
  expected.TickFolder = ReplayWindow::LoadFolder();
  EXPECT_EQ(expected.TickFolder, data_.DataFolder() + "/ticks");
  EXPECT_EQ(fresh.ReadSettings(), expected);
  EXPECT_EQ(fresh.TimeframeBox()->currentText(), QStringLiteral("1 min"));
  EXPECT_EQ(fresh.Schedule()->Text(), QStringLiteral("8:00-21:00"));
  EXPECT_EQ(fresh.StatusText(),
            QStringLiteral("Ajusta los parámetros y pulsa Ejecutar. La primera vez construye las "
                           "velas desde los ticks (unos segundos); después, cambiar parámetros es "
                           "casi inmediato."));
  EXPECT_TRUE(fresh.CancelButton()->isHidden());
  EXPECT_TRUE(fresh.Progress()->isHidden());
  EXPECT_EQ(fresh.Tabs()->count(), 0);
  EXPECT_TRUE(fresh.Curve()->Points().empty());
}

TEST_F(ReplayWindowTest, EmptiedFieldsGiveTheirOwnValuesAndWholeNumbersAreTruncated) {
  for (const char16_t* label :
       {u"Contratos por orden", u"Objetivo (R)", u"Velas máx. sin ejecutar", u"Órdenes vivas máx.",
        u"Órdenes nuevas por vela", u"Pérdida diaria máx. ($, 0 = no)", u"Mecha máxima (%)",
        u"Retroceso máximo (%)", u"Cuerpo mínimo (ATR)", u"Tamaño mínimo OB (ticks)",
        u"Tamaño del tick", u"Valor del punto ($)", u"Capital inicial ($)",
        u"Margen por contrato ($, 0 = sin límite)", u"Comisión por lado ($)",
        u"Ticks que debe atravesar el límite de entrada", u"Ticks que debe atravesar el objetivo",
        u"Deslizamiento del stop (ticks)"}) {
    Number(label)->SetValue(std::nullopt);  // as emptying the text does
  }
  // An emptied field reads as the default of its setting, so default-built settings are the
  // expectation. Only the folder and the margin are set by hand.
  core::ReplaySettings expected;
  expected.TickFolder = tape_.path().toStdString();
  expected.Strategy.MarginPerContract = 0;  // no limit, not the field's 2,000
  EXPECT_EQ(window_->ReadSettings(), expected);

  window_->InstrumentBox()->setText(QStringLiteral("  mes "));
  // Whole-number settings drop the fraction and do not round: 3.7 gives 3 and 4.99 gives 4. The
  // ratio is no whole number and keeps 1.75.
  Number(u"Contratos por orden")->SetValue(3.7);
  Number(u"Tamaño mínimo OB (ticks)")->SetValue(4.99);
  Number(u"Objetivo (R)")->SetValue(1.75);
  window_->TimeframeBox()->setCurrentIndex(-1);
  const core::ReplaySettings read = window_->ReadSettings();
  EXPECT_EQ(read.Instrument, "MES");
  EXPECT_EQ(read.Strategy.Contracts, 3);
  EXPECT_EQ(read.Ob.MinObSizeTicks, 4);
  EXPECT_EQ(read.Strategy.RiskReward, 1.75);
  EXPECT_EQ(read.TimeframeSeconds, 30);  // no choice reads as the first entry
}

// Every case changes one thing on a new form, so the text names the check that failed. For the
// margin, 11 contracts at 2,000 need 22,000, more than the 20,000 of capital.
TEST_F(ReplayWindowTest, EachFailedCheckSaysWhyAndStartsNothing) {
  // The lower-case prefix counts as MES too, which is why the messages give the span from 3 to 7
  // January.
  WriteDay(tape_, "mes_20250103.bin", 1);
  WriteDay(tape_, "MES_20250107.bin", 2);
  QTemporaryDir empty;
  const QString elsewhere = tape_.filePath(QStringLiteral("falta"));
  struct Case {
    const char* Name;
    std::function<void(ReplayWindowTest&)> Change;
    QString Status;
  };
  const QString no_ticks =
      QString::fromStdString(ReplayWindow::NoTicksHelp(empty.path().toStdString()));
  const std::vector<Case> cases = {
      {"missing folder", [&](ReplayWindowTest& t) { t.window_->FolderBox()->setText(elsewhere); },
       QStringLiteral("No encuentro la carpeta de ticks. Elige la que contiene los archivos "
                      "MES_yyyymmdd.bin.")},
      {"invalid schedule",
       [](ReplayWindowTest& t) {
         // No slot left.
         while (!t.window_->Schedule()->Rows().empty()) {
           // The rows are fetched anew on each pass because a click removes the first one; the
           // loop ends only if that happens at once.
           t.window_->Schedule()->Rows().front().Remove->click();
         }
       },
       QStringLiteral("Horario no válido: añade al menos un tramo y revisa que ninguno termine "
                      "antes de empezar ni se solape con otro.")},
      {"Hasta before Desde",
       [](ReplayWindowTest& t) { t.SetDates(Day(2025, 1, 7), Day(2025, 1, 6)); },
       QStringLiteral("La fecha final es anterior a la inicial.")},
      {"margin over capital",
       [](ReplayWindowTest& t) { t.Number(u"Contratos por orden")->SetValue(11); },
       QStringLiteral("El capital inicial (20,000 $) no cubre el margen de 11 contrato(s) (22,000 "
                      "$): no se colocaría ninguna orden. Sube el capital, baja el margen por "
                      "contrato o pon el margen a 0.")},
      {"folder without day files",
       [&](ReplayWindowTest& t) { t.window_->FolderBox()->setText(empty.path()); }, no_ticks},
      {"other instruments",
       [](ReplayWindowTest& t) { t.window_->InstrumentBox()->setText(QStringLiteral("ES")); },
       QStringLiteral("No hay ticks de ES en esa carpeta. Hay de: MES (03/01/2025 a 07/01/2025).")},
      {"dates outside the tape",
       [](ReplayWindowTest& t) { t.SetDates(Day(2025, 1, 8), Day(2025, 2, 1)); },
       QStringLiteral("No hay ticks de MES entre esas fechas. Hay del 03/01/2025 al 07/01/2025.")},
  };
  for (const Case& check : cases) {
    delete window_.data();
    window_ = new ReplayWindow;
    window_->FolderBox()->setText(tape_.path());
    check.Change(*this);
    // The returned future is not needed: a failed check has written its text before the call
    // returns.
    window_->RunAsync();
    EXPECT_EQ(window_->StatusText(), check.Status) << check.Name;
    EXPECT_FALSE(window_->IsRunning()) << check.Name;
    EXPECT_TRUE(window_->RunButton()->isEnabled()) << check.Name;
  }
  // The folder is remembered only by a run that passed its checks, and none here did.
  EXPECT_FALSE(std::filesystem::exists(data_.DataFolder() + "/replay-folder.txt"));
}

TEST_F(ReplayWindowTest, ARunOnOneDayFillsTheStatusTheCardsTheCurveAndTheTabs) {
  WriteDay(tape_, "MES_20250106.bin", 6);
  SetDates(Day(2025, 1, 6), Day(2025, 1, 6));  // equal dates make a one-day run
  window_->InstrumentBox()->setText(QStringLiteral("mes"));
  Run();
  const QString status = window_->StatusText();
  // 13 hours of 60 one-minute candles are 780.
  EXPECT_TRUE(status.startsWith(QStringLiteral("780 velas · 1 días · "))) << status.toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral(" ejecutadas · calculado en ")))
      << status.toStdString();
  EXPECT_TRUE(status.endsWith(QStringLiteral(" s"))) << status.toStdString();
  EXPECT_TRUE(window_->RunButton()->isEnabled());
  EXPECT_TRUE(window_->CancelButton()->isHidden());
  EXPECT_TRUE(window_->Progress()->isHidden());

  const QStringList cards = CardTexts(*window_);
  ASSERT_EQ(cards.size(), 17) << cards.join(u" | ").toStdString();
  QStringList titles;
  for (const QString& card : cards) titles.push_back(card.section(u'=', 0, 0));
  EXPECT_EQ(titles.join(u'|'),
            QStringLiteral("Operaciones|Acierto|Neto|Esperanza|IC95 de la media|Profit factor|"
                           "Drawdown máx.|Racha perdedora|Ganancia media|Pérdida media|Comisiones|"
                           "Mejor / peor día|Recorrido a favor / en contra|Capital final|"
                           "Cancel. fin de sesión|Caducadas|Hueco / pérdida diaria"));
  // The count on the card is the yardstick for the rest: one curve point for each trade, the
  // number in the tab's title, and one list line for each trade under the header.
  const int trades = CardValue(*window_, QStringLiteral("Operaciones"))->text().toInt();
  EXPECT_GT(trades, 1);
  EXPECT_EQ(window_->Curve()->Points().size(), static_cast<size_t>(trades));

  ASSERT_EQ(window_->Tabs()->count(), 4);
  EXPECT_EQ(window_->Tabs()->tabText(0), QStringLiteral("Por mes"));
  EXPECT_EQ(window_->Tabs()->tabText(1), QStringLiteral("Por hora (Madrid)"));
  EXPECT_EQ(window_->Tabs()->tabText(2), QStringLiteral("Compra / venta"));
  EXPECT_EQ(window_->Tabs()->tabText(3), QStringLiteral("Operaciones (%1)").arg(trades));
  EXPECT_EQ(window_->Tabs()->currentIndex(), 0);
  const std::vector<QStringList> months = Lines(window_->Tabs()->widget(0));
  ASSERT_EQ(months.size(), 2u);
  EXPECT_EQ(months[0].join(u'|'), QStringLiteral("Periodo|Operaciones|Acierto|Neto|Ticks/op"));
  EXPECT_EQ(months[1][0], QStringLiteral("2025-01"));
  const std::vector<QStringList> list = Lines(window_->Tabs()->widget(3));
  ASSERT_EQ(list.size(), static_cast<size_t>(trades) + 1);
  EXPECT_EQ(list[0].join(u'|'),
            QStringLiteral("Entrada (Madrid)|Lado|Entrada|Stop|Objetivo|Salida|Resultado|Neto"));
  EXPECT_TRUE(list[1][0].startsWith(QStringLiteral("2025-01-06 "))) << list[1][0].toStdString();
  EXPECT_EQ(ReplayWindow::LoadFolder(), tape_.path().toStdString());  // remembered at the start
}

TEST_F(ReplayWindowTest, ProgressReportsOfARunReachTheStatusLineAndTheBar) {
  WriteDay(tape_, "MES_20250106.bin", 6);
  SetDates(Day(2025, 1, 6), Day(2025, 1, 6));
  struct Shown {
    QString Status;
    int Value;
    bool BarShown;
  };
  std::vector<Shown> shown;
  QFuture<void> outcome = window_->RunAsync();
  ASSERT_TRUE(window_->IsRunning());
  // Connected after the start and before events run, so the reports those events deliver are seen.
  QObject::connect(window_->Progress(), &QProgressBar::valueChanged, window_, [&](int value) {
    // Reads the status at the moment the bar changes, which matches only if the window writes the
    // text before the value. The signal comes only when the value changes: 1 of 1 days sets 1,000,
    // and 0 of 780 candles then brings it back to 0.
    shown.push_back({window_->StatusText(), value, !window_->Progress()->isHidden()});
  });
  ASSERT_TRUE(test::RunEventsUntil([&] { return outcome.isFinished(); }));

  // Every step reports "(done de total …)"; the bar shows that fraction in thousandths.
  const QRegularExpression counted(QStringLiteral("\\((\\d+) de (\\d+) "));
  QStringList statuses;
  for (const Shown& report : shown) {
    statuses.push_back(report.Status);
    EXPECT_TRUE(report.BarShown) << report.Status.toStdString();
    const QRegularExpressionMatch match = counted.match(report.Status);
    ASSERT_TRUE(match.hasMatch()) << report.Status.toStdString();
    const double fraction = match.captured(1).toDouble() / match.captured(2).toDouble();
    // The fraction is cut and not rounded: 100 of 780 is 128.2 thousandths and shows 128.
    EXPECT_EQ(report.Value, static_cast<int>(fraction * 1000)) << report.Status.toStdString();
  }
  EXPECT_TRUE(statuses.contains(QStringLiteral("Leyendo ticks y construyendo velas (1 de 1 días)")))
      << statuses.join(u" | ").toStdString();
  EXPECT_TRUE(statuses.contains(QStringLiteral("Simulando (0 de 780 velas)")))
      << statuses.join(u" | ").toStdString();
  EXPECT_TRUE(window_->Progress()->isHidden());
  EXPECT_TRUE(window_->StatusText().startsWith(QStringLiteral("780 velas · ")))
      << window_->StatusText().toStdString();
}

TEST_F(ReplayWindowTest, AFailureInsideTheBacktestIsShownAndTheFormIsFreeAgain) {
  WriteDay(tape_, "MES_20250103.bin", 3);
  WriteDay(tape_, "MES_20250109.bin", 9);
  // Inside the tape's span, so the checks pass, but on days without a file.
  SetDates(Day(2025, 1, 6), Day(2025, 1, 7));
  Run();
  // The failure arises after the checks and reaches the status line behind a fixed prefix.
  EXPECT_EQ(window_->StatusText(),
            QStringLiteral("No se pudo ejecutar: No hay ticks en ese rango de fechas"));
  EXPECT_FALSE(window_->IsRunning());
  EXPECT_TRUE(window_->RunButton()->isEnabled());
  EXPECT_TRUE(window_->CancelButton()->isHidden());
  EXPECT_TRUE(window_->Progress()->isHidden());
  EXPECT_EQ(window_->Tabs()->count(), 0);
}

TEST_F(ReplayWindowTest, ATickFolderThatCannotBeReadDuringTheChecksIsShown) {
#if defined(__SANITIZE_ADDRESS__)
  // The undefined-behaviour checks built with it open a pipe to read an object's type, and take
  // any object for a broken one while no file handle is free.
  GTEST_SKIP() << "with no free file handle the sanitizer's own type checks fail";
#endif
  WriteDay(tape_, "MES_20250106.bin", 6);
  SetDates(Day(2025, 1, 6), Day(2025, 1, 6));
  QFuture<void> outcome;
  {
    NoFreeFileHandles exhausted;
    // The checks open the folder before this call returns, so the handles need to be taken only
    // for its length. They are free again at the brace, before the assertions below use the file
    // system.
    outcome = window_->RunAsync();
  }
  EXPECT_TRUE(outcome.isFinished());
  const QString status = window_->StatusText();
  EXPECT_TRUE(status.startsWith(QStringLiteral("No se pudo ejecutar: "))) << status.toStdString();
  EXPECT_TRUE(status.contains(tape_.path())) << status.toStdString();
  EXPECT_FALSE(window_->IsRunning());
  EXPECT_TRUE(window_->RunButton()->isEnabled());
  EXPECT_FALSE(std::filesystem::exists(data_.DataFolder() + "/replay-folder.txt"));
}

TEST_F(ReplayWindowTest, ShowResultColoursInfinityAndMarksPeriodsWithoutTrades) {
  core::ReplayResult result;
  result.Stats.Trades = 2;
  result.Stats.Wins = 2;
  result.Stats.WinRate = 1;
  result.Stats.NetDollars = 1234.6;
  result.Stats.ProfitFactor = std::numeric_limits<double>::infinity();
  result.Stats.MaxDrawdownDollars = 250;
  // Without trades there is no rate to show, so 09:00 gives a dash; one win in two trades gives 50
  // %.
  result.Stats.ByHour = {
      {.Label = "09:00", .Trades = 0},
      {.Label = "10:00", .Trades = 2, .Wins = 1, .NetDollars = -250, .MeanTicks = -2.5}};
  // The capital is the default of 20,000; with the net of 1,234.6 it ends at 21,234.6, shown as
  // 21,235.
  core::ReplaySettings settings;
  window_->ShowResult(result, settings);
  QLabel* factor = CardValue(*window_, QStringLiteral("Profit factor"));
  ASSERT_NE(factor, nullptr);
  EXPECT_EQ(factor->text(), QStringLiteral("∞"));
  EXPECT_EQ(TextColour(factor), ReplayWindow::Gain);
  EXPECT_EQ(CardValue(*window_, QStringLiteral("Neto"))->text(), QStringLiteral("+1,235 $"));
  // The drawdown is stored as a positive 250 and shown as a loss, with the minus sign U+2212 and
  // not a hyphen.
  EXPECT_EQ(CardValue(*window_, QStringLiteral("Drawdown máx."))->text(),
            QStringLiteral("\u2212250 $"));
  EXPECT_EQ(TextColour(CardValue(*window_, QStringLiteral("Drawdown máx."))), ReplayWindow::Loss);
  EXPECT_EQ(CardValue(*window_, QStringLiteral("Capital final"))->text(),
            QStringLiteral("+21,235 $"));
  EXPECT_EQ(TextColour(CardValue(*window_, QStringLiteral("Operaciones"))), ReplayWindow::Neutral);
  const std::vector<QStringList> hours = Lines(window_->Tabs()->widget(1));
  ASSERT_EQ(hours.size(), 3u);
  EXPECT_EQ(hours[1].join(u'|'), QStringLiteral("09:00|0|–|0 $|0.00"));
  EXPECT_EQ(hours[2].join(u'|'), QStringLiteral("10:00|2|50\u00a0%|\u2212250 $|-2.50"));

  EXPECT_EQ(ReplayWindow::Money(1234.6), QStringLiteral("+1,235 $"));
  EXPECT_EQ(ReplayWindow::Money(-250), QStringLiteral("\u2212250 $"));
  EXPECT_EQ(ReplayWindow::Money(0), QStringLiteral("0 $"));
  EXPECT_EQ(ReplayWindow::TimeframeName(60), QStringLiteral("1min"));
  EXPECT_EQ(ReplayWindow::TimeframeName(30), QStringLiteral("30s"));
  EXPECT_EQ(ReplayWindow::TimeframeName(86'400), QStringLiteral("1d"));
}

TEST_F(ReplayWindowTest, CancelShowsCancelledAndKeepsThePreviousResults) {
  WriteDay(tape_, "MES_20250106.bin", 6);
  SetDates(Day(2025, 1, 6), Day(2025, 1, 6));
  Run();
  const QStringList shown = CardTexts(*window_);
  const std::vector<core::EquityPoint> curve = window_->Curve()->Points();
  ASSERT_EQ(shown.size(), 17);

  // A changed setting could give other figures, so equal cards later mean that the old results
  // were kept.
  Number(u"Órdenes vivas máx.")->SetValue(2);
  // Created after the first run, which could not have finished on a held pool.
  test::HeldPool pool;  // the run waits in the queue until cancelled
  QFuture<void> outcome = window_->RunAsync();
  ASSERT_TRUE(window_->IsRunning());
  EXPECT_FALSE(window_->RunButton()->isEnabled());
  EXPECT_FALSE(window_->CancelButton()->isHidden());
  EXPECT_FALSE(window_->Progress()->isHidden());
  EXPECT_TRUE(window_->RunAsync().isFinished());  // refused while one runs
  EXPECT_FALSE(outcome.isFinished());

  // Cancelled while still queued, so the run meets the request as soon as the pool lets it start.
  window_->CancelButton()->click();
  pool.Release();
  ASSERT_TRUE(test::RunEventsUntil([&] { return outcome.isFinished(); }));
  EXPECT_EQ(window_->StatusText(), QStringLiteral("Cancelado."));
  EXPECT_TRUE(window_->RunButton()->isEnabled());
  EXPECT_TRUE(window_->CancelButton()->isHidden());
  EXPECT_TRUE(window_->Progress()->isHidden());
  EXPECT_EQ(CardTexts(*window_), shown);
  EXPECT_EQ(window_->Curve()->Points(), curve);
  EXPECT_EQ(window_->Tabs()->count(), 4);
}

TEST_F(ReplayWindowTest, ClosingDuringARunStopsItWithoutWaitingAndTheLateEndTouchesNothing) {
  WriteDay(tape_, "MES_20250106.bin", 6);
  SetDates(Day(2025, 1, 6), Day(2025, 1, 6));
  window_->setAttribute(Qt::WA_DeleteOnClose);
  window_->show();
  test::HeldPool pool;
  window_->RunAsync();
  // Taken while the window exists, so that the run can still be followed after the window is gone.
  const QFuture<core::ReplayResult> run = window_->RunningBacktest();
  window_->close();
  // Closing only schedules the delete, and plain event processing outside a running event loop
  // holds DeferredDelete events back, so they are sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A null window_ also makes the teardown skip its own delete.
  ASSERT_TRUE(window_.isNull());
  EXPECT_FALSE(run.isFinished());  // nobody waited for it
  pool.Release();
  EXPECT_TRUE(test::RunEventsUntil([&] { return run.isFinished(); }));
  EXPECT_EQ(run.resultCount(), 0);  // it stopped on the request
  // Lets a late notice of the run arrive, which must not reach the deleted window.
  QCoreApplication::processEvents();
}

TEST_F(ReplayWindowTest, ExportSuggestsTheNameAndWritesThePresetOfTheForm) {
  // One day is 86,400 seconds; it appears as 1d in the file name and as 1 d in the final status.
  window_->TimeframeBox()->setCurrentText(QStringLiteral("1 día"));
  Number(u"Contratos por orden")->SetValue(2);
  Number(u"Objetivo (R)")->SetValue(1.5);
  Number(u"Mecha máxima (%)")->SetValue(40);
  Number(u"Margen por contrato ($, 0 = sin límite)")->SetValue(1500);
  QFuture<void> done = window_->ExportAsync();
  // The call returns with the picker open as a child of the window, so the test can find and
  // answer it.
  QFileDialog* picker = window_->findChild<QFileDialog*>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("Exportar configuración de la estrategia"));
  EXPECT_EQ(picker->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(picker->defaultSuffix(), QStringLiteral("json"));
  EXPECT_EQ(picker->nameFilters(),
            QStringList{QStringLiteral("Configuración de estrategia (*.json)")});
  ASSERT_FALSE(picker->selectedFiles().isEmpty());
  EXPECT_EQ(QFileInfo(picker->selectedFiles().front()).fileName(),
            QStringLiteral("strongob-MES-1d.json"));

  QTemporaryDir chosen;
  const QString path = chosen.filePath(QStringLiteral("preset.json"));
  picker->selectFile(path);
  // accept() is protected in QFileDialog but public in QDialog; the virtual call still runs the
  // file dialog's own version.
  static_cast<QDialog*>(picker)->accept();
  ASSERT_TRUE(test::RunEventsUntil([&] { return done.isFinished(); }));
  EXPECT_EQ(window_->StatusText(),
            QStringLiteral("Configuración exportada a ") + path +
                QStringLiteral(". Impórtala desde los ajustes de la estrategia en el gráfico "
                               "(velas de 1 d)."));
  const std::optional<std::string> written = core::ReadFileIfExists(path.toStdString());
  ASSERT_TRUE(written);
  const std::optional<core::StrategyPreset> preset = core::StrategyPreset::FromJson(*written);
  ASSERT_TRUE(preset);
  // The form is unchanged since the export, so it is the measure for what the file must hold.
  const core::ReplaySettings form = window_->ReadSettings();
  EXPECT_EQ(preset->Instrument, "MES");
  EXPECT_EQ(preset->TimeframeSeconds, 86'400);
  EXPECT_EQ(preset->Settings, form.Strategy);
  EXPECT_EQ(preset->Ob, form.Ob);
}

TEST_F(ReplayWindowTest, ACancelledExportPickerWritesNothing) {
  QTemporaryDir chosen;
  const QString before = window_->StatusText();
  QFuture<void> done = window_->ExportAsync();
  QFileDialog* picker = window_->findChild<QFileDialog*>();
  ASSERT_NE(picker, nullptr);
  picker->setDirectory(chosen.path());
  picker->selectFile(chosen.filePath(QStringLiteral("preset.json")));
  static_cast<QDialog*>(picker)->reject();
  ASSERT_TRUE(test::RunEventsUntil([&] { return done.isFinished(); }));
  EXPECT_TRUE(QDir(chosen.path()).isEmpty());
  EXPECT_EQ(window_->StatusText(), before);
}

TEST_F(ReplayWindowTest, AnyFailureOfTheExportIsShown) {
  QTemporaryDir chosen;
  const QString blocker = chosen.filePath(QStringLiteral("un-fichero"));
  core::WriteFileAtomically(blocker.toStdString(), "x");
  QFuture<void> done = window_->ExportAsync();
  QFileDialog* picker = window_->findChild<QFileDialog*>();
  ASSERT_NE(picker, nullptr);
  picker->selectFile(blocker + QStringLiteral("/preset.json"));  // under a file: cannot be written
  static_cast<QDialog*>(picker)->accept();
  ASSERT_TRUE(test::RunEventsUntil([&] { return done.isFinished(); }));
  // Only the prefix is fixed; what follows depends on the error that occurred.
  EXPECT_TRUE(window_->StatusText().startsWith(QStringLiteral("No se pudo exportar: ")))
      << window_->StatusText().toStdString();
}

TEST_F(ReplayWindowTest, BrowsePutsThePickedFolderInTheFolderBox) {
  QTemporaryDir picked;
  QFuture<void> done = window_->BrowseAsync();
  QFileDialog* picker = window_->findChild<QFileDialog*>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("Carpeta de ticks (MES_yyyymmdd.bin)"));
  EXPECT_EQ(picker->fileMode(), QFileDialog::Directory);
  picker->selectFile(picked.path());
  static_cast<QDialog*>(picker)->accept();
  ASSERT_TRUE(test::RunEventsUntil([&] { return done.isFinished(); }));
  EXPECT_EQ(window_->FolderBox()->text(), picked.path());
  // Choosing a folder does not remember it; that is left to a run that starts.
  EXPECT_FALSE(std::filesystem::exists(data_.DataFolder() + "/replay-folder.txt"));
}

}  // namespace
}  // namespace vc::app
