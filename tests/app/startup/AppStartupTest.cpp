/*
 * Starts the whole application against a temporary data folder and follows it from launch to exit:
 * terms, keyring, connections, workspace restore, shared windows, failures and the updater's
 * shutdown. A typical test writes the files it needs, calls Launch, waits until the expected
 * windows are visible, acts on them, and then runs the event loop until the application ends it.
 * Closing the main window raises a question, so the helpers click its answer from a timer inside
 * that loop. Files are read back through new store objects, which shows what was really saved.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "VelmorinCharts.App/connections/ConnectionsDialog.h"
#include "VelmorinCharts.App/connections/KeyringPasswordProtector.h"
#include "VelmorinCharts.App/diagnostics/RenderLoad.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/options/OptionChainService.h"
#include "VelmorinCharts.App/options/OptionChainWindow.h"
#include "VelmorinCharts.App/panels/left/LeftPanel.h"
#include "VelmorinCharts.App/replay/ReplayLauncherDialog.h"
#include "VelmorinCharts.App/replay/ReplayWindow.h"
#include "VelmorinCharts.App/shell/ExitDialog.h"
#include "VelmorinCharts.App/shell/SplashWindow.h"
#include "VelmorinCharts.App/shell/TermsDialog.h"
#include "VelmorinCharts.App/strategies/CopyGroupsTab.h"
#include "VelmorinCharts.App/strategies/HedgeTab.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/WindowMenu.h"
#include "app/App.h"
#include "core/app/UpdateManifest.h"
#include "core/replay/TapeFiles.h"
#include "core/settings/LegalAcceptance.h"
#include "core/strategies/HedgeRealStateStore.h"
#include "core/strategies/HedgeSettingsStore.h"
#include "core/trading/SimulatedTradingSession.h"
#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"
#include "core/util/FileFaults.h"
#include "core/util/OfflineSwitch.h"
#include "support/FakeBrokerPorts.h"
#include "support/FakeTradingSession.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/HeldPool.h"
#include "support/LogFileReader.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

// Upper limit for a single wait and for a whole run of the event loop. Waits return as soon as
// their condition holds, so the length costs time only on failure.
constexpr int kWaitMs = 30000;
constexpr int kTimedOut = 99;

// Searches child widgets as well as top-level windows and gives the first visible match, or null.
// Tests use the null to check that a window has gone.
template <class Widget>
Widget* Visible() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* found = qobject_cast<Widget*>(widget); found && found->isVisible()) return found;
  }
  return nullptr;
}

// Counts hidden widgets too, so a closed window that has not been deleted yet still shows up. That
// makes a count of 0 proof of deletion and not just of closing.
template <class Widget>
int CountOf() {
  int count = 0;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (qobject_cast<Widget*>(widget) != nullptr) ++count;
  }
  return count;
}

// Runs the application's event loop until the application ends it, calling `step` every 10 ms
// until it answers true. Gives kTimedOut when the loop does not end in time.
int RunUntilExit(const std::function<bool()>& step = [] { return true; }) {
  // Both timers and the flag are locals used by the slots. This holds because exec blocks until
  // the loop ends, and the timers die with this frame.
  QTimer poll;
  bool done = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The timer keeps firing after the step has succeeded, and the flag stops a second call.
    // Otherwise a click could be sent to a dialog that is already closing.
    if (!done) done = step();
  });
  poll.start(10);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(kTimedOut); });
  limit.start(kWaitMs);
  return QCoreApplication::exec();
}

// Answers the exit question of the main window with the given button once it shows.
std::function<bool()> Answer(QPushButton* (ExitDialog::*button)() const) {
  // Captured by value, because the returned function is called long after this one has returned.
  return [button] {
    ExitDialog* dialog = Visible<ExitDialog>();
    if (dialog == nullptr) return false;
    QTest::mouseClick((dialog->*button)(), Qt::LeftButton);
    return true;
  };
}

// Fills in every part that a window captures, so that a restored window can be compared with the
// saved layout as a whole. The tests vary the symbol, the timeframe and the horizontal position.
core::WindowLayout Layout(const std::string& symbol, const std::string& timeframe, int x) {
  core::WindowLayout layout;
  layout.Symbol = symbol;
  layout.TimeframeCode = timeframe;
  layout.X = x;
  layout.Y = 60;
  // Wide enough for the main window's left panel beside its charts.
  layout.Width = 900;
  layout.Height = 560;
  layout.LeftPanelVisible = true;
  layout.LeftPanelWidth = 320;
  layout.HistoryDays = 5;
  layout.SideHistoryDays = {10, 30};
  layout.SideTimeframes = {"", "H4"};
  // What a window captures of its charts: a zoom per chart and the splits it shows.
  layout.ChartZooms = {{1.1, 1, false}, {0.9, 1, false}, {0.8, 1.2, false}};
  layout.ChartsSplit = 0.6;
  layout.SideSplit = 0.45;
  return layout;
}

class AppStartupTest : public ::testing::Test {
 protected:
  // A trading panel on the NQ window that trades MES through this session.
  static void AttachPanelTrading(ChartWindow& window, test::FakeIbkrConnection& broker,
                                 std::shared_ptr<core::ITradingSession> session) {
    // The window is the panel's parent and so deletes it. The broker is passed by address and has
    // to stay alive for as long as the panel uses it.
    auto* panel = new TradingPanel(
        core::BrokerPorts{&broker, nullptr, nullptr}, [] { return core::ChartSnapshotPtr(); },
        nullptr, &window);
    panel->SetInstrument(core::Instruments::Get("NQ"));
    panel->InstallSession(std::move(session), {.ContractLabel = "MES", .Symbol = "MES"});
    window.AttachTradingPanel(panel);
  }

  // The program's windows download public data (the economic calendar) from the internet: the
  // tests keep to this machine.
  void SetUp() override { qputenv(core::OfflineSwitch::Variable, "1"); }
  void TearDown() override {
    // The variable and the quit flag belong to the whole process, so both are put back for the
    // tests that follow; true is Qt's default for the flag. Windows closed during the test are
    // deleted in between.
    qunsetenv(core::OfflineSwitch::Variable);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QGuiApplication::setQuitOnLastWindowClosed(true);
  }

  // Has to run before Launch. Without a stored acceptance the start stops at the terms dialog, and
  // a wait for windows would run into its time limit.
  static void AcceptTerms() {
    core::LegalAcceptance(core::DataFile(std::string(core::LegalAcceptance::FileName)))
        .AcceptTerms();
  }
  // Each call builds a new store on the same path, so a Load after a save reads the file and not
  // something an earlier store remembered.
  static core::WorkspaceLayoutStore Workspace() {
    return core::WorkspaceLayoutStore(
        core::DataFile(std::string(core::WorkspaceLayoutStore::FileName)));
  }
  // Asks for the exact number of windows and for all of them to be visible, since a window may be
  // listed before it is shown. Event processing goes on during the wait, which lets the start
  // proceed.
  static bool WaitForWindows(const App& app, size_t count) {
    return QTest::qWaitFor(
        [&] {
          if (app.OpenWindows().size() != count) return false;
          for (const ChartWindow* window : app.OpenWindows()) {
            if (!window->isVisible()) return false;
          }
          return true;
        },
        kWaitMs);
  }
  // Keeps the order of the open windows, which the tests compare with the order in the workspace
  // file.
  static std::vector<core::WindowLayout> Captured(const App& app) {
    std::vector<core::WindowLayout> layouts;
    for (const ChartWindow* window : app.OpenWindows()) layouts.push_back(window->CaptureLayout());
    return layouts;
  }

  test::TempDataFolder data_;
};

TEST_F(AppStartupTest, RefusingTheTermsOnFirstStartEndsWithCodeZeroAndNoWindow) {
  App app;
  app.Launch();
  // The dialog appears some time after Launch, so the step answers false until it is there and
  // then clicks the exit button once.
  const int code = RunUntilExit([] {
    TermsDialog* terms = Visible<TermsDialog>();
    if (terms == nullptr) return false;
    QTest::mouseClick(terms->ExitButton(), Qt::LeftButton);
    return true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(app.OpenWindows().empty());
  EXPECT_EQ(CountOf<ChartWindow>(), 0);
  EXPECT_EQ(Visible<SplashWindow>(), nullptr);
  // A refusal leaves no trace on disk: no acceptance record and no workspace.
  EXPECT_FALSE(core::FileExists(core::DataFile("legal_acceptance.json")));
  EXPECT_FALSE(core::FileExists(Workspace().Path()));
}

TEST_F(AppStartupTest, WithoutAWorkspaceOneMainEsWindowOpensAndItsEnginePublishes) {
  AcceptTerms();
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 1));
  ChartWindow* window = app.OpenWindows().front();
  EXPECT_EQ(app.MainWindow(), window);
  EXPECT_TRUE(window->IsMain());
  EXPECT_EQ(window->Instrument()->Symbol, "ES");
  EXPECT_EQ(&window->Timeframe(), &core::Timeframes::M5);
  // With no saved layout the window takes this default size, which is checked again in the saved
  // file at the end.
  EXPECT_EQ(window->size(), QSize(1100, 700));
  // The toolkit's own dialogs and buttons speak the program's language.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
  EXPECT_EQ(window->IndicatorsPath(), core::DataFile("indicators.json"));
  EXPECT_EQ(&window->Alerts(), &app.Alerts());
  EXPECT_EQ(&window->Hotkeys(), &app.Hotkeys());
  EXPECT_EQ(&window->Journal(), &app.Journal());
  EXPECT_EQ(app.Journal().Path(), core::DataFile("trades.json"));
  EXPECT_EQ(window->Ibkr(), &app.Ibkr());
  EXPECT_EQ(app.Ibkr().State(), ibkr::TwsConnectionState::Disconnected);
  EXPECT_EQ(window->Quotes(), &app.Quotes());
  EXPECT_EQ(window->Favorites().Path(), core::DataFile("favorites.json"));
  EXPECT_EQ(app.Quotes().Status(), "Cotizaciones disponibles al conectar con IBKR");
  EXPECT_NE(window->HistoryCache(), nullptr);
  EXPECT_NE(window->TickStore(), nullptr);
  EXPECT_EQ(window->Rithmic(), &app.Rithmic());
  // The option chain is made on first use, once, and idles until its window wants it.
  EXPECT_EQ(&app.OptionChains(), &app.OptionChains());
  EXPECT_EQ(app.OptionChains().State()->Message, OptionChainService::IdleText);
  EXPECT_EQ(app.Rithmic().State(), RithmicConnectionState::Disconnected);
  // The engine publishes in its own time. Latest is polled until a snapshot has both a revision
  // and candles, as an early one may still be empty.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const core::ChartSnapshotPtr snapshot = window->MainEngine()->Latest();
        return snapshot->Revision > 0 && snapshot->Candles.Count() > 0;
      },
      kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([] { return Visible<SplashWindow>() == nullptr; }, kWaitMs));
  // The UI thread's input delay is measured from the launch on.
  EXPECT_TRUE(QTest::qWaitFor([] { return RenderLoad::Take().UiProbes > 0; }, kWaitMs));

  // The close request does not end the program by itself: it raises the exit question, which is
  // answered once the event loop runs.
  window->close();
  EXPECT_EQ(RunUntilExit(Answer(&ExitDialog::SaveAndExitButton)), 0);
  const core::WorkspaceLayout saved = Workspace().Load();
  ASSERT_EQ(saved.Windows.size(), 1u);
  EXPECT_EQ(saved.Windows[0].Symbol, "ES");
  EXPECT_EQ(saved.Windows[0].TimeframeCode, "M5");
  EXPECT_EQ(saved.Windows[0].Width, 1100);
  EXPECT_EQ(saved.Windows[0].Height, 700);
}

// Counts Qt's complaints about painting on a device without size and passes every message on.
class PaintComplaints {
 public:
  // Only one object may exist at a time. A second one would reset the count and store Handle as
  // its own predecessor, and the next message would then call itself without end.
  PaintComplaints() {
    count_ = 0;
    previous_ = qInstallMessageHandler(&PaintComplaints::Handle);
  }
  // Gives Qt back the handler that was there before, so later tests keep their own output.
  ~PaintComplaints() { qInstallMessageHandler(previous_); }
  static int Count() { return count_; }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QStringLiteral("QPainter::begin"))) ++count_;
    // Qt's installer returns null when there was no handler to hand back.
    if (previous_ != nullptr) previous_(type, context, text);
  }

  // Qt takes a plain function as its message handler, with no object attached, so the count and
  // the previous handler have to be static.
  static inline int count_ = 0;
  static inline QtMessageHandler previous_ = nullptr;
};

TEST_F(AppStartupTest, TheStartPaintsOnNoDeviceWithoutSize) {
  // Declared before the application so that it is destroyed after it and also hears the messages
  // of the application's destruction.
  const PaintComplaints complaints;
  AcceptTerms();
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 1));
  ChartWindow* window = app.OpenWindows().front();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->MainEngine()->Latest()->Candles.Count() > 0; },
                              kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([] { return Visible<SplashWindow>() == nullptr; }, kWaitMs));
  // Every widget of the window drawn at least once.
  window->grab();
  EXPECT_EQ(PaintComplaints::Count(), 0);
  window->close();
  EXPECT_EQ(RunUntilExit(Answer(&ExitDialog::SaveAndExitButton)), 0);
  // Checked a second time because closing and saving can paint too.
  EXPECT_EQ(PaintComplaints::Count(), 0);
}

TEST_F(AppStartupTest, TheSavedConnectionsAreReadOnceTheKeyringHasAnsweredBeforeAnyWindow) {
  AcceptTerms();
  // Stands in for the system keyring. The test decides when the answer arrives and can look at the
  // application while it is still waiting.
  QPromise<std::shared_ptr<const core::IPasswordProtector>> keyring;
  bool asked = false;
  App app({}, [&] {
    asked = true;
    // The future handed out is started but has no result yet, which is the state of a keyring
    // waiting for its user.
    keyring.start();
    return keyring.future();
  });
  app.Launch();
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }, kWaitMs));
  // The UI thread goes on while the keyring has not answered; nothing is opened meanwhile.
  QTest::qWait(100);
  // The splash stays up, and the connections do not exist yet because reading them needs the
  // protector that the keyring provides.
  EXPECT_NE(Visible<SplashWindow>(), nullptr);
  EXPECT_TRUE(app.OpenWindows().empty());
  EXPECT_EQ(app.Connections(), nullptr);

  // The result alone leaves the future unfinished; the finish call that follows completes it and
  // lets the start go on.
  keyring.addResult(
      std::make_shared<const KeyringPasswordProtector>(KeyringPasswordProtector::NewKey()));
  keyring.finish();
  ASSERT_TRUE(WaitForWindows(app, 1));
  ASSERT_NE(app.Connections(), nullptr);
  EXPECT_TRUE(app.Connections()->ProtectsPasswords());
  // There was no connections file, so the list holds one default entry, and the file is written
  // during the start.
  EXPECT_EQ(app.Connections()->Names(), std::vector<std::string>{"IBKR Gateway"});
  EXPECT_TRUE(core::FileExists(core::DataFile("connections.json")));

  app.MainWindow()->close();
  EXPECT_EQ(RunUntilExit(Answer(&ExitDialog::ExitWithoutSavingButton)), 0);
}

TEST_F(AppStartupTest, AfterTheRestoreTheFlaggedConnectionConnectsAndWindowsOfferTheDialog) {
  AcceptTerms();
  // Listens on a port of this machine. The connection file below is built around that port, so
  // nothing outside is contacted.
  test::FakeTws tws;
  const std::string path = core::DataFile("connections.json");
  // The application has not started yet, so the data folder may not exist, and the write needs it.
  core::CreateParentFolders(path);
  core::WriteFileAtomically(path, R"({"connections": [{"name": "Casa", "kind": "ibkr", )"
                                  R"("host": "127.0.0.1", "port": )" +
                                      std::to_string(tws.Port()) + R"(, "auto_connect": true}]})");
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 1));
  // The name is waited for first because connecting takes time; the state and the port are read
  // once it is set.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.Connections()->LastUsed() == "Casa"; }, kWaitMs));
  EXPECT_EQ(app.Ibkr().State(), ibkr::TwsConnectionState::Connected);
  EXPECT_EQ(app.Ibkr().Settings().Port, tws.Port());

  QDialog* dialog = app.MainWindow()->OpenConnectionsDialog();
  ASSERT_NE(qobject_cast<ConnectionsDialog*>(dialog), nullptr);
  EXPECT_EQ(dialog->parentWidget(), app.MainWindow());
  dialog->close();

  app.MainWindow()->close();
  EXPECT_EQ(RunUntilExit(Answer(&ExitDialog::ExitWithoutSavingButton)), 0);
}

TEST_F(AppStartupTest, AWorkspaceOfThreeWindowsRoundTripsThroughCloseAndRestart) {
  AcceptTerms();
  const core::WorkspaceLayout original{
      {Layout("NQ", "M15", 20), Layout("CL", "H1", 140), Layout("GC", "M5", 260)}};
  // The layout is written before the application exists, so the start has to take it from the
  // file.
  Workspace().Save(original);

  {
    App app;
    app.Launch();
    ASSERT_TRUE(WaitForWindows(app, 3));
    // Compares complete layouts in order, so a lost zoom, split or side timeframe fails as much as
    // a wrong symbol.
    EXPECT_EQ(Captured(app), original.Windows);
    EXPECT_TRUE(app.OpenWindows()[0]->IsMain());
    EXPECT_FALSE(app.OpenWindows()[1]->IsMain());
    // The main window alone was given the indicators file; a secondary window holds no path at
    // all.
    EXPECT_EQ(app.OpenWindows()[1]->IndicatorsPath(), std::nullopt);
    for (const ChartWindow* window : app.OpenWindows()) {
      EXPECT_EQ(window->Quotes(), &app.Quotes()) << "one watch list for every window";
      EXPECT_EQ(&window->Favorites(), &app.Quotes().Favorites());
    }
    app.MainWindow()->close();
    EXPECT_EQ(RunUntilExit(Answer(&ExitDialog::SaveAndExitButton)), 0);
    EXPECT_TRUE(app.OpenWindows().empty());
  }
  EXPECT_EQ(Workspace().Load(), original);

  // The first application was destroyed with its block, so this one plays the part of a restart
  // and knows just what the file holds.
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 3));
  EXPECT_EQ(Captured(app), original.Windows);
  // A secondary window closed on its own leaves the file without it.
  app.OpenWindows()[1]->close();
  // Closing the middle window leaves NQ and GC, with their order unchanged.
  const core::WorkspaceLayout two{{original.Windows[0], original.Windows[2]}};
  EXPECT_EQ(Workspace().Load(), two);
  // Leaving without saving keeps what the file had.
  app.OpenWindows()[1]->move(500, 500);
  app.MainWindow()->close();
  EXPECT_EQ(RunUntilExit(Answer(&ExitDialog::ExitWithoutSavingButton)), 0);
  // GC moved to index 1 after the close, and it was then dragged to (500, 500). The file still has
  // its old place, which shows that the move was not saved.
  EXPECT_EQ(Workspace().Load(), two);
}

TEST_F(AppStartupTest, ANewWindowCopiesTheMainWindowsLayoutShiftedAndIsSaved) {
  AcceptTerms();
  // The two windows start at x 100 and x 300, which tells the source of a copy apart: 130 means
  // the main window, 330 the one that asked.
  core::WindowLayout main = Layout("ES", "M5", 100);
  main.IsMaximized = false;
  Workspace().Save({{main, Layout("CL", "M5", 300)}});
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 2));
  // Asked from the secondary window, copied from the main one.
  emit app.OpenWindows()[1]->NewWindowRequested("MNQ");
  ASSERT_EQ(app.OpenWindows().size(), 3u);
  ChartWindow* added = app.OpenWindows()[2];
  EXPECT_TRUE(added->isVisible());
  // The copy differs from the main window in four things: the symbol, both coordinates, moved by
  // 30 from (100, 60) to (130, 90), and the side timeframes, which are emptied.
  core::WindowLayout expected = main;
  expected.Symbol = "MNQ";
  expected.X += 30;
  expected.Y += 30;
  expected.SideTimeframes = {"", ""};
  EXPECT_EQ(added->CaptureLayout(), expected);
  // Saved as soon as it opens, without waiting for the exit.
  const core::WorkspaceLayout saved = Workspace().Load();
  ASSERT_EQ(saved.Windows.size(), 3u);
  EXPECT_EQ(saved.Windows[2].Symbol, "MNQ");
}

TEST_F(AppStartupTest, AReplayChartHasAConnectionOfItsOwnAndIsNeitherListedNorFollowed) {
  App app;
  // Launch is not called, so the list of open windows is empty from the start and any entry in it
  // would come from the replay chart.
  QPointer<ChartWindow> replay = app.CreateReplayChart("MES");
  ASSERT_NE(replay, nullptr);
  EXPECT_FALSE(replay->isVisible());
  EXPECT_FALSE(replay->IsMain());
  EXPECT_EQ(replay->Instrument()->Symbol, "MES");
  ASSERT_NE(replay->Ibkr(), nullptr);
  EXPECT_NE(replay->Ibkr(), &app.Ibkr());
  EXPECT_EQ(replay->Ibkr()->State(), ibkr::TwsConnectionState::Disconnected);
  EXPECT_EQ(&replay->Alerts(), &app.Alerts());
  EXPECT_EQ(&replay->Hotkeys(), &app.Hotkeys());
  // A listed window would open another one on this signal. Here nothing may happen, since the
  // application does not follow a replay chart.
  emit replay->NewWindowRequested("ES");
  EXPECT_TRUE(app.OpenWindows().empty());
}

TEST_F(AppStartupTest, TheChartReplayEntryAsksOverTheWindowAndOpensAnUnlistedReplayWindow) {
  AcceptTerms();
  core::TapeFolder tape;
  tape.WriteRecords("MES_20250106.bin", {{core::At(15, 0), 24000, 1}});
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 1));
  ChartWindow* main = app.MainWindow();
  // The menu is never really opened, so the signal Qt sends before showing it is raised by hand
  // before its entries are looked up.
  emit main->Menu()->ViewMenu()->aboutToShow();
  for (QAction* action : main->Menu()->ViewMenu()->actions()) {
    if (action->text() == "Replay en el gráfico…") action->trigger();
  }
  auto* dialog = main->findChild<ReplayLauncherDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // The text is set from code, so the list of instruments is reloaded explicitly before the open
  // button is clicked.
  dialog->FolderBox()->setText(QString::fromStdString(tape.Path()));
  dialog->ReloadInstruments();
  dialog->OpenButton()->click();

  ChartWindow* replay = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          auto* window = qobject_cast<ChartWindow*>(widget);
          // The main window is a ChartWindow as well and has to be left out, or the wait would end
          // at once with the wrong window.
          if (window != nullptr && window != main && window->isVisible()) replay = window;
        }
        return replay != nullptr;
      },
      kWaitMs));
  EXPECT_TRUE(replay->IsReplaying());
  EXPECT_EQ(replay->Instrument()->Symbol, "MES");
  // Two chart windows are visible now, but the application still lists one, so the replay never
  // reaches the workspace file.
  EXPECT_EQ(app.OpenWindows().size(), 1u);
}

// A back-test still running when the program ends must not hold up the exit: its window goes
// with the application object, which asks the run to stop.
TEST_F(AppStartupTest, StrategyReplayWindowsGoWithTheApplicationAndStopTheirRuns) {
  AcceptTerms();
  core::TapeFolder tape;
  std::vector<std::array<int32_t, 3>> records;
  for (int32_t i = 0; i < 1440; ++i) {
    // The second value runs through 24000 to 24059: i = 8 gives 24056 and i = 9 gives 24003. The
    // data keeps moving without drifting away.
    records.push_back({core::At(8, 0, 0) + i * core::At(0, 0, 30), 24000 + (i * 7) % 60, 1});
  }
  tape.WriteRecords("MES_20250106.bin", records);
  // Held by pointer so that the test can destroy the application midway while its other objects
  // live on.
  auto app = std::make_unique<App>();
  app->Launch();
  ASSERT_TRUE(WaitForWindows(*app, 1));
  WindowMenu* menu = app->MainWindow()->Menu();
  for (int choice = 0; choice < 2; ++choice) {
    emit menu->ViewMenu()->aboutToShow();
    for (QAction* action : menu->ViewMenu()->actions()) {
      if (action->text() == "Replay de estrategias…") action->trigger();
    }
  }
  // QPointer turns null when its window is deleted, which lets the test ask about windows that may
  // no longer exist.
  std::vector<QPointer<ReplayWindow>> opened;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* replay = qobject_cast<ReplayWindow*>(widget)) opened.emplace_back(replay);
  }
  ASSERT_EQ(opened.size(), 2u) << "each choice opens a window of its own";
  for (const QPointer<ReplayWindow>& replay : opened) {
    EXPECT_TRUE(replay->isVisible());
    EXPECT_EQ(replay->parentWidget(), nullptr);
  }
  opened[1]->close();
  // Closing merely schedules the deletion. Until the scheduled events are sent, the pointer would
  // still be set.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(opened[1].isNull()) << "deleted on close";
  ReplayWindow* running = opened[0];
  running->FolderBox()->setText(QString::fromStdString(tape.Path()));
  running->FromPicker()->setDate(QDate(2025, 1, 6));
  running->ToPicker()->setDate(QDate(2025, 1, 6));
  // Keeps the back-test from starting, so it is certain to be unfinished when the application is
  // destroyed. Without this a fast run could end first and prove nothing.
  test::HeldPool pool;  // the run waits in the queue
  running->RunAsync();
  ASSERT_TRUE(running->IsRunning()) << running->StatusText().toStdString();
  // Taken before the window goes, because the run can be reached only through the window.
  const QFuture<core::ReplayResult> run = running->RunningBacktest();

  app.reset();
  EXPECT_TRUE(opened[0].isNull());
  // The queued run gets its turn now, after the window is gone, and finds the request to stop
  // already waiting.
  pool.Release();
  ASSERT_TRUE(test::WaitFinished(run));
  EXPECT_EQ(run.resultCount(), 0);  // it stopped on the request
}

TEST_F(AppStartupTest, AChartWindowsRequestShowsOneGammaComparisonWindow) {
  AcceptTerms();
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 1));
  // The signal is handled during the emit, so the window can be checked on the next line without
  // waiting.
  emit app.MainWindow()->GammaComparisonWindowRequested();
  GammaComparisonWindow* shown = app.GammaComparison();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->windowTitle(), "Comparación Ruvuro vs niveles propios");

  // A second request has to bring back the minimised window and not build another, which the
  // unchanged pointer and the count of 1 confirm.
  shown->showMinimized();
  emit app.MainWindow()->GammaComparisonWindowRequested();
  EXPECT_EQ(app.GammaComparison(), shown);
  EXPECT_FALSE(shown->isMinimized());
  EXPECT_EQ(CountOf<GammaComparisonWindow>(), 1);

  shown->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The application forgets the window once it is deleted. The next request then makes a new one
  // and does not touch a dangling pointer.
  EXPECT_EQ(app.GammaComparison(), nullptr);
  emit app.MainWindow()->GammaComparisonWindowRequested();
  EXPECT_NE(app.GammaComparison(), nullptr);
}

TEST_F(AppStartupTest, TheGreeksMenuEntryShowsOneGreeksWindowThatWantsTheFeed) {
  AcceptTerms();
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 1));
  WindowMenu* menu = app.MainWindow()->Menu();
  // Repeats what a user does: the menu is announced first, then the entry with this text is
  // triggered. It is used three times, for opening, for restoring and for opening again after a
  // close.
  const auto open_from_menu = [menu] {
    emit menu->ViewMenu()->aboutToShow();
    for (QAction* action : menu->ViewMenu()->actions()) {
      if (action->text() == "Griegas de opciones…") action->trigger();
    }
  };
  open_from_menu();
  GreeksWindow* shown = app.OpenGreeksWindow();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->windowTitle(), "Griegas de opciones");
  // The service wants its feed while the window is open and stops wanting it after the close, so
  // no data is requested for a window nobody sees.
  EXPECT_TRUE(app.Greeks().Wanted());
  EXPECT_EQ(app.Greeks().Status(), OptionsGreeksService::IdleText);

  shown->showMinimized();
  open_from_menu();
  EXPECT_EQ(app.OpenGreeksWindow(), shown);
  EXPECT_FALSE(shown->isMinimized());
  EXPECT_EQ(CountOf<GreeksWindow>(), 1);

  shown->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(app.OpenGreeksWindow(), nullptr);
  EXPECT_FALSE(app.Greeks().Wanted());
  // The window leaves its settings file behind when it closes.
  EXPECT_TRUE(QFile::exists(QString::fromStdString(app.DataPath("greeks_window.json"))));
  open_from_menu();
  EXPECT_NE(app.OpenGreeksWindow(), nullptr);
}

TEST_F(AppStartupTest, TheMenuEntryShowsOneOptionChainWindow) {
  AcceptTerms();
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 1));
  WindowMenu* menu = app.MainWindow()->Menu();
  // The entry is found by its visible text. If the text changes, nothing is triggered and the null
  // check below fails.
  const auto open_from_menu = [menu] {
    emit menu->ViewMenu()->aboutToShow();
    for (QAction* action : menu->ViewMenu()->actions()) {
      if (action->text() == "Cadena de opciones…") action->trigger();
    }
  };
  open_from_menu();
  OptionChainWindow* shown = app.ChainWindow();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  // As with the Greeks window, the service is wanted from opening to closing; before this it
  // idles.
  EXPECT_TRUE(app.OptionChains().Wanted());

  shown->showMinimized();
  open_from_menu();
  EXPECT_EQ(app.ChainWindow(), shown);
  EXPECT_FALSE(shown->isMinimized());

  shown->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(app.ChainWindow(), nullptr);
  EXPECT_FALSE(app.OptionChains().Wanted());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(app.DataPath("option_chain_window.json"))));
}

TEST_F(AppStartupTest, RequestsFromAnyWindowShowOneDiaryOverTheJournal) {
  AcceptTerms();
  core::WindowLayout second = Layout("CL", "M5", 300);
  Workspace().Save({{Layout("ES", "M5", 100), second}});
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 2));
  // Asked from the secondary window here and from the main window further down. Both have to lead
  // to the same diary.
  emit app.OpenWindows()[1]->DiaryWindowRequested();
  DiaryWindow* shown = app.Diary();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->windowTitle(), "Diario de trades");

  shown->showMinimized();
  emit app.MainWindow()->DiaryWindowRequested();
  EXPECT_EQ(app.Diary(), shown);
  EXPECT_FALSE(shown->isMinimized());
  EXPECT_EQ(CountOf<DiaryWindow>(), 1);

  shown->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(app.Diary(), nullptr);
  emit app.MainWindow()->DiaryWindowRequested();
  EXPECT_NE(app.Diary(), nullptr);
}

TEST_F(AppStartupTest, AFailingWorkspaceRestoreEndsWithCodeOneAndACriticalLine) {
  AcceptTerms();
  // Replaces the window factory with one that throws, so the restore fails at its first window.
  App app([](ChartWindowInputs) -> ChartWindow* {
    throw std::runtime_error("ventana imposible de prueba");
  });
  app.Launch();
  EXPECT_EQ(RunUntilExit(), 1);
  EXPECT_TRUE(app.OpenWindows().empty());
  EXPECT_EQ(Visible<SplashWindow>(), nullptr);
  const std::vector<std::string> lines = test::ReadLogLines(core::AppLog::CurrentFile());
  int found = 0;
  // The exception's text is on the line after the critical one, so lines are checked in pairs.
  // Writing the bound as i + 1 also copes with an empty log, where size() - 1 would wrap around.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].find(" CRITICAL ") != std::string::npos &&
        lines[i].find("Excepcion no capturada en arranque de la aplicacion") != std::string::npos &&
        lines[i + 1].find("ventana imposible de prueba") != std::string::npos) {
      ++found;
    }
  }
  EXPECT_EQ(found, 1);
}

// The main window's "Grupos" tab edits the application's store; a groups file the user may not
// read does not keep the window from opening, and the tab says why.
TEST_F(AppStartupTest, AnUnreadableGroupsFileLeavesTheMainWindowsGroupsTabSayingWhy) {
  AcceptTerms();
  const std::string path = core::DataFile(std::string(core::CopyGroupStore::FileName));
  core::CreateParentFolders(path);
  core::WriteFileAtomically(path, R"({"groups": []})");
  // The file exists and is valid, but reading it fails with a permission error for as long as this
  // object lives. Injecting the error also works for a user whom real permissions would not stop.
  const core::InjectedFileFault denied(core::FileOperation::Read, path, EACCES);
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 1));
  // The store is reached through its interface, and the cast gives access to the path, which shows
  // that it is the very file that was blocked.
  auto* store = dynamic_cast<core::CopyGroupStore*>(&app.Destinations()->Groups());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->Path(), path);
  ASSERT_NE(app.MainWindow()->Left(), nullptr);
  auto* tab = qobject_cast<CopyGroupsTab*>(app.MainWindow()->Left()->GroupsArea()->widget());
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->Status()->text().startsWith(
      QString::fromStdString("No se pudieron leer los grupos: No se pudo leer «" + path + "»")))
      << tab->Status()->text().toStdString();

  app.MainWindow()->close();
  EXPECT_EQ(RunUntilExit(Answer(&ExitDialog::ExitWithoutSavingButton)), 0);
}

// The main window's hedge reads and writes "hedge.json" of the data folder, its real book beside.
TEST_F(AppStartupTest, TheMainWindowsHedgeKeepsItsFilesInTheDataFolder) {
  AcceptTerms();
  const std::string settings_path = core::DataFile("hedge.json");
  core::HedgeSettings settings;
  // The tab has to show this number later, which proves that it came from the file.
  settings.Contracts = 3;
  core::HedgeSettingsStore(settings_path).Save(settings);
  // The real book has a file of its own, with two open contracts and the two identifiers that go
  // with them.
  core::HedgeRealStateStore(core::DataFile("hedge-real.json"))
      .Save({2, std::vector<std::string>{"E1", "E2"}});
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 1));
  core::HedgeStrategyManager* hedge = app.MainWindow()->Hedge();
  ASSERT_NE(hedge, nullptr);
  EXPECT_EQ(hedge->RealBook().OpenContracts(), 2);
  ASSERT_NE(app.MainWindow()->Left(), nullptr);
  auto* tab = qobject_cast<HedgeTab*>(app.MainWindow()->Left()->StrategiesArea()->widget());
  ASSERT_NE(tab, nullptr);
  // The box may be filled some time after the window is visible, so its value is polled and not
  // read once.
  EXPECT_TRUE(QTest::qWaitFor([tab] { return tab->ContractsBox()->Value() == 3; }, kWaitMs))
      << tab->ContractsBox()->Value().value_or(-1);

  // Another number than the one stored before, so reading 5 from the file can only come from this
  // call.
  settings.Contracts = 5;
  hedge->Configure(settings);
  EXPECT_EQ(core::HedgeSettingsStore(settings_path).Load().Contracts, 5);

  app.MainWindow()->close();
  EXPECT_EQ(RunUntilExit(Answer(&ExitDialog::ExitWithoutSavingButton)), 0);
}

TEST_F(AppStartupTest, AHistoryDatabaseThatCannotOpenLeavesTheWindowsWithoutIt) {
  AcceptTerms();
  // A folder where the database file should be: SQLite cannot open it.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(core::DataFile("history.sqlite"))));
  Workspace().Save({{Layout("ES", "M5", 0), Layout("NQ", "M5", 200)}});
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 2));
  EXPECT_EQ(app.History(), nullptr);
  // The tick store does not depend on the history database and has to survive its failure.
  EXPECT_NE(app.Ticks(), nullptr);
  for (const ChartWindow* window : app.OpenWindows()) {
    EXPECT_EQ(window->HistoryCache(), nullptr);
    EXPECT_NE(window->TickStore(), nullptr);
    // Charts without a cache must still get their candles.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->MainEngine()->Latest()->Candles.Count() > 0; },
                                kWaitMs));
  }
  const std::vector<std::string> lines = test::ReadLogLines(core::AppLog::CurrentFile());
  // Said once, as a warning: the program goes on without it.
  EXPECT_EQ(test::CountLinesWith(lines, "] Caché de histórico no disponible"), 1);
  for (const std::string& line : lines) {
    if (line.find("] Caché de histórico no disponible") != std::string::npos) {
      EXPECT_NE(line.find(" WARNING  ["), std::string::npos) << line;
      // Opened on the pool, not on the UI thread (this one).
      EXPECT_EQ(line.find("[" + core::AppLog::CurrentThreadName() + "]"), std::string::npos)
          << line;
    }
  }
}

TEST_F(AppStartupTest, AWorkspaceFileThatCannotBeReplacedStaysAsItWasWhenAWindowCloses) {
  AcceptTerms();
  const core::WorkspaceLayout original{{Layout("ES", "M5", 0), Layout("NQ", "M5", 200)}};
  Workspace().Save(original);
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 2));
  // A folder where the new content is written first: the replacement fails, as it would on a
  // read-only folder, even for a user the permissions do not stop.
  const QString temporary = QString::fromStdString(core::TempSiblingPath(Workspace().Path()));
  ASSERT_TRUE(QDir().mkpath(temporary));
  // A failed save must not keep the window open: the close succeeds and the window leaves the
  // list, while the file still names both.
  EXPECT_TRUE(app.OpenWindows()[1]->close());
  EXPECT_EQ(Workspace().Load(), original);
  EXPECT_EQ(app.OpenWindows().size(), 1u);
}

TEST_F(AppStartupTest, TheUpdatersShutdownSavesTheWorkspaceAndEndsOnceEveryWindowIsDisposed) {
  AcceptTerms();
  Workspace().Save({{Layout("ES", "M5", 0), Layout("NQ", "M5", 200)}});
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 2));
  ASSERT_NE(app.Updates(), nullptr);
  for (const ChartWindow* window : app.OpenWindows()) EXPECT_EQ(window->Updates(), app.Updates());
  // Makes the windows differ from the file, so the comparison at the end can succeed only if the
  // shutdown really saved.
  app.OpenWindows()[1]->move(500, 500);
  const std::vector<core::WindowLayout> expected = Captured(app);
  QFuture<bool> shut_down;
  // Started from inside the event loop, because a request to exit made before exec is running has
  // no effect in Qt, and the run would then last until its time limit.
  QTimer::singleShot(0, &app, [&] { shut_down = app.TryShutdownAsync(); });
  EXPECT_EQ(RunUntilExit(), 0);
  ASSERT_TRUE(shut_down.isFinished());
  EXPECT_TRUE(shut_down.result());
  EXPECT_TRUE(app.OpenWindows().empty());
  // The list of open windows is emptied by closing; this looks at the widgets themselves and shows
  // that the exit waited for their deletion.
  EXPECT_EQ(CountOf<ChartWindow>(), 0) << "every window finished its disposal";
  EXPECT_EQ(Workspace().Load().Windows, expected);
}

TEST_F(AppStartupTest, AWindowWithWorkingOrdersRefusesTheUpdatersShutdown) {
  AcceptTerms();
  Workspace().Save({{Layout("ES", "M5", 0), Layout("NQ", "M5", 200)}});
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 2));
  test::FakeIbkrConnection broker;
  ChartWindow* secondary = app.OpenWindows()[1];
  auto session = std::make_shared<test::FakeTradingSession>("U1", core::Instruments::Get("MES"));
  // One working buy limit order is enough to make the window ask before it closes.
  session->Publish({0, 0, 0,
                    std::make_shared<const std::vector<core::Order>>(std::vector<core::Order>{
                        core::Order(4, core::Side::Buy, core::OrderKind::Limit, 4900, 1, false)})});
  AttachPanelTrading(*secondary, broker, session);

  QFuture<bool> shut_down = app.TryShutdownAsync();
  // Already true while the question is still waiting for its answer.
  EXPECT_TRUE(app.ShutdownDecided());
  EXPECT_EQ(app.OpenWindows().size(), 2u) << "the main window closes last";
  ConfirmDialog* question = Visible<ConfirmDialog>();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->windowTitle(), QStringLiteral("Órdenes activas"));
  EXPECT_FALSE(shut_down.isFinished()) << "the answer decides";
  QTest::mouseClick(question->CancelButton(), Qt::LeftButton);
  // The click is handled at once, but the result travels through the event loop, so it has to be
  // waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shut_down.isFinished(); }, kWaitMs));
  EXPECT_FALSE(shut_down.result());
  // One refusal cancels the shutdown for all windows, including the main one, which had nothing to
  // ask about.
  EXPECT_EQ(app.OpenWindows().size(), 2u);

  // After the refusal the program can still be left in the usual way, and that exit disposes of
  // the trading session.
  app.MainWindow()->close();
  EXPECT_EQ(RunUntilExit(Answer(&ExitDialog::ExitWithoutSavingButton)), 0);
  EXPECT_TRUE(session->Disposed());
}

// A window with paper orders asks before it closes for the update's shutdown: the installer stays
// pending while the question shows, and once the user confirms, the other windows close too and
// the installer starts as the event loop ends.
TEST_F(AppStartupTest, AnUpdateWaitsForTheOrdersQuestionAndInstallsOnceTheUserConfirms) {
  AcceptTerms();
  Workspace().Save({{Layout("ES", "M5", 0), Layout("NQ", "M5", 200)}});
  App app;
  app.Launch();
  ASSERT_TRUE(WaitForWindows(app, 2));
  test::FakeIbkrConnection broker;
  ChartWindow* secondary = app.OpenWindows()[1];
  auto paper = std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MES"), 5);
  AttachPanelTrading(*secondary, broker, paper);
  // The order has to be placed before the update starts. Without it the window would have no
  // reason to ask and the shutdown would go straight through.
  QFuture<core::Order> placed =
      paper->PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 4900, 1, false, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return placed.isFinished(); }, kWaitMs));
  ASSERT_TRUE(secondary->CloseWarning().has_value());

  QTemporaryDir folder;
  const std::string installer =
      folder.filePath(QStringLiteral("VelmorinCharts-Setup.sh")).toStdString();
  // The installer is really launched at the end of this test, so it is a script that exits at once
  // and changes nothing.
  core::WriteFileAtomically(installer, std::string("#!/bin/sh\nexit 0\n"));
  core::UpdateManifest manifest;
  manifest.Version = "999.0.0";
  manifest.InstallerFileName = "VelmorinCharts-Setup.sh";
  // Computed from the file just written, so the manifest matches the installer.
  manifest.InstallerSha256 = core::UpdateManifest::Sha256Of(installer);
  UpdateController* updates = app.Updates();
  QFuture<void> install = updates->Install({installer, manifest}, app.MainWindow());
  ConfirmDialog* question = Visible<ConfirmDialog>();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->windowTitle(), QStringLiteral("Órdenes activas"));
  EXPECT_FALSE(install.isFinished());
  EXPECT_TRUE(updates->PendingInstaller().has_value());
  EXPECT_EQ(app.OpenWindows().size(), 2u);

  // The confirmation is clicked inside the event loop, so the shutdown it sets off can end that
  // loop with code 0.
  EXPECT_EQ(RunUntilExit([&] {
              QTest::mouseClick(question->ConfirmButton(), Qt::LeftButton);
              return true;
            }),
            0);
  EXPECT_TRUE(install.isFinished());
  EXPECT_TRUE(app.OpenWindows().empty());
  EXPECT_FALSE(updates->PendingInstaller().has_value()) << "started as the loop ended";
  const std::vector<std::string> lines = test::ReadLogLines(core::AppLog::CurrentFile());
  // The log has to agree with the state: no cancellation, and one launch with the path of this
  // installer.
  EXPECT_EQ(test::CountLinesWith(lines, "Actualizacion cancelada"), 0);
  EXPECT_EQ(test::CountLinesWith(lines, "Instalador lanzado: " + installer), 1);
}

}  // namespace
}  // namespace vc::app
