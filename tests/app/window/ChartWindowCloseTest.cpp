/*
 * Closes real chart windows and checks the questions they ask, the signals they emit and the order
 * in which they shut down. Fake trading sessions supply the orders that cause warnings, and can
 * hold a disposal or a placement open so that a test can look at the state halfway. Windows are
 * tracked through guarded pointers, since a confirmed close deletes them later, from the event
 * loop. Tests therefore run events until a dialog vanishes, a session is disposed or a pointer
 * turns null.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/shell/ExitDialog.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/trading/SimulatedTradingSession.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "support/FakeBrokerPorts.h"
#include "support/FakeTradingSession.h"

namespace vc::app {
namespace {

// An upper bound for each wait, in milliseconds; a wait returns as soon as its condition holds.
constexpr int kCloseWaitMs = 30000;

// Searches all widgets of the application, so it finds a dialog whichever window owns it. Hidden
// dialogs are skipped, because a closed one may still await deletion. The result is null if none
// is visible.
template <class Dialog>
Dialog* VisibleDialog() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Compares the whole text of each label below the widget, so a warning with anything added or
// missing does not match.
bool HasLabel(const QWidget* widget, const QString& text) {
  for (const QLabel* label : widget->findChildren<QLabel*>()) {
    if (label->text() == text) return true;
  }
  return false;
}

// An open position gets the price 5000, a flat one gets 0. The orders move into a shared constant
// list that the snapshot holds.
core::TradingSnapshot Working(std::vector<core::Order> orders, int32_t position = 0) {
  return {position, position != 0 ? 5000.0 : 0.0, 0,
          std::make_shared<const std::vector<core::Order>>(std::move(orders))};
}

core::Order Limit(int32_t id, double price, bool external = false) {
  return core::Order(id, core::Side::Buy, core::OrderKind::Limit, price, 1, false, external);
}

class ChartWindowCloseTest : public ::testing::Test {
 protected:
  // Windows that already deleted themselves read as null here. This body runs before any member is
  // destroyed, so the remaining windows go while the broker and the connections they point to
  // still exist.
  ~ChartWindowCloseTest() override {
    for (const QPointer<ChartWindow>& window : windows_) delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Appends each window to the tracked list, so the order of the calls gives the indexes that Gone
  // takes: the first window opened is 0.
  ChartWindow* Open(bool main = false, IbkrConnection* ibkr = nullptr) {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 5;
    inputs.IsMain = main;
    inputs.Ibkr = ibkr;
    auto* window = new ChartWindow(std::move(inputs));
    windows_.emplace_back(window);
    window->show();
    return window;
  }

  // A trading panel of the window over the session: the main one, or that of a side pane.
  TradingPanel* Trade(ChartWindow* window, std::shared_ptr<core::ITradingSession> session,
                      std::optional<int> pane = std::nullopt) {
    // The window is the panel's parent. The charts trade ES while the installed session trades
    // MES, so the instrument and the contract label differ.
    auto* panel = new TradingPanel(
        core::BrokerPorts{&broker_, nullptr, nullptr}, [] { return core::ChartSnapshotPtr(); },
        nullptr, window);
    panel->SetInstrument(core::Instruments::Get("ES"));
    panel->InstallSession(std::move(session), {.ContractLabel = "MES", .Symbol = "MES"});
    // Without a pane number the panel becomes the window's main one; 0 and 1 are the side panes.
    if (pane) {
      window->Panes()[*pane]->AttachTrading(panel, {});
    } else {
      window->AttachTradingPanel(panel);
    }
    return panel;
  }

  // Publishes the orders before returning, so the session already has its snapshot when a panel
  // installs it.
  static std::shared_ptr<test::FakeTradingSession> Real(std::vector<core::Order> orders = {}) {
    auto session = std::make_shared<test::FakeTradingSession>("U1", core::Instruments::Get("MES"));
    session->Publish(Working(std::move(orders)));
    return session;
  }

  // The main window, with the others as the application gives them.
  ChartWindow* OpenMain(const std::vector<ChartWindow*>& others) {
    ChartWindow* main = Open(true);
    // The list is copied into the callback, because the caller's vector may be a temporary that
    // ends with the call.
    main->SetOtherWindows([others] { return others; });
    QObject::connect(main, &ChartWindow::MainCloseConfirmed, [this] { ++confirmed_; });
    QObject::connect(main, &ChartWindow::MainCloseDiscarded, [this] { ++discarded_; });
    return main;
  }

  // Runs the event loop until each listed window has been deleted, which is stricter than being
  // hidden. Deletion turns the guarded pointer null. Returns false if the time runs out first.
  bool Gone(const std::vector<int>& indexes) {
    return QTest::qWaitFor(
        [&] {
          for (int index : indexes) {
            if (windows_[index]) return false;
          }
          return true;
        },
        kCloseWaitMs);
  }

  test::FakeIbkrConnection broker_;
  // Outlive the windows, which the destructor deletes first.
  std::vector<std::unique_ptr<IbkrConnection>> connections_;
  // In opening order, and entries are not removed: a deleted window leaves a null pointer, which
  // keeps the later indexes valid.
  std::vector<QPointer<ChartWindow>> windows_;
  // Count the two outcomes that main windows announce, summed over all main windows a test opens.
  int confirmed_ = 0;
  int discarded_ = 0;
};

TEST_F(ChartWindowCloseTest, ASecondaryWindowAsksAboutItsOwnOrdersOnly) {
  ChartWindow* window = Open();
  Trade(window, Real({Limit(1, 4990)}));
  ChartWindow* other = Open();
  Trade(other, Real({Limit(2, 4980)}));

  // A refused close returns false straight away and leaves the question open, so the test can go
  // on to inspect and click it.
  EXPECT_FALSE(window->close());
  auto* dialog = VisibleDialog<ConfirmDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Órdenes activas"));
  EXPECT_EQ(dialog->ConfirmButton()->text(), QStringLiteral("Cerrar de todos modos"));
  EXPECT_TRUE(HasLabel(dialog, *window->CloseWarning()));
  EXPECT_EQ(VisibleDialog<ExitDialog>(), nullptr);
  // Asked again while the question shows: no second question.
  EXPECT_FALSE(window->close());

  // Refused: nothing changes.
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  // The dialog goes away through the event loop, so the window's state is read only after it has
  // disappeared.
  ASSERT_TRUE(QTest::qWaitFor([] { return VisibleDialog<ConfirmDialog>() == nullptr; }));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->CloseConfirmed());

  // The earlier refusal must not stick: a new attempt asks again.
  window->close();
  dialog = VisibleDialog<ConfirmDialog>();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->ConfirmButton(), Qt::LeftButton);
  EXPECT_TRUE(Gone({0}));
  // The other window has a working order of its own, yet it neither held up this close nor was
  // closed by it.
  EXPECT_TRUE(other->isVisible());
}

TEST_F(ChartWindowCloseTest, OrdersOfOtherClientsAndPaperWindowsWithoutOrdersCloseSilently) {
  ChartWindow* external = Open();
  // The last argument marks the order as another client's, so it yields no warning although it is
  // working in a real session.
  Trade(external, Real({Limit(1, 4990, true)}));
  EXPECT_EQ(external->CloseWarning(), std::nullopt);
  EXPECT_TRUE(external->close());

  ChartWindow* paper = Open();
  Trade(paper, std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MES"), 50));
  EXPECT_TRUE(paper->close());
  EXPECT_EQ(VisibleDialog<ConfirmDialog>(), nullptr);
  EXPECT_TRUE(Gone({0, 1}));
}

// Opened as first, quiet and main, but handed to the main window as quiet, first. The text must
// start with the main window's own warning and then follow the order of that list, with no gap for
// the quiet window.
TEST_F(ChartWindowCloseTest, TheExitQuestionListsEveryWindowsWarningAfterTheHeadInOrder) {
  ChartWindow* first = Open();
  Trade(first, Real({Limit(3, 4970)}));
  ChartWindow* quiet = Open();
  ChartWindow* main = OpenMain({quiet, first});
  Trade(main, Real({Limit(1, 4990), Limit(2, 4980)}));

  EXPECT_FALSE(main->close());
  ExitDialog* dialog = VisibleDialog<ExitDialog>();
  ASSERT_NE(dialog, nullptr);
  // The head counts both other windows, although only one of them adds a warning. The result is
  // the head, the main window's warning for its 2 orders, then that of the first window, separated
  // by blank lines.
  const QString expected =
      QStringLiteral("Se cerrarán también las otras 2 ventana(s) y la aplicación.\n\n") +
      *main->CloseWarning() + QStringLiteral("\n\n") + *first->CloseWarning();
  EXPECT_TRUE(HasLabel(dialog, expected));
  EXPECT_TRUE(main->CloseWarning()->startsWith(QStringLiteral("Hay 2 órdenes activas (en IBKR)")));

  // Cancel: every window stays, nothing is announced, nothing is confirmed.
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([] { return VisibleDialog<ExitDialog>() == nullptr; }));
  for (ChartWindow* window : {first, quiet, main}) {
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->CloseConfirmed());
  }
  // Both counters are zero or more, so a sum of 0 proves that neither signal was emitted.
  EXPECT_EQ(confirmed_ + discarded_, 0);

  main->close();
  dialog = VisibleDialog<ExitDialog>();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->ExitWithoutSavingButton(), Qt::LeftButton);
  // One answer in the main window's dialog closes the other windows too.
  EXPECT_TRUE(Gone({0, 1, 2}));
  EXPECT_EQ(confirmed_, 0);
  // Leaving without saving is announced by its own signal, and the confirming one stays silent, so
  // a listener can tell the two apart.
  EXPECT_EQ(discarded_, 1);
}

TEST_F(ChartWindowCloseTest, AShutdownClosesTheMainWindowSilentlyUnlessOrdersWork) {
  // With nothing working, the shutdown needs no answer and the close is accepted at once. It also
  // must not announce a confirmed exit, since the application is already shutting down.
  ChartWindow* idle = OpenMain({});
  EXPECT_TRUE(idle->CloseFor(WindowCloseReason::ApplicationShutdown));
  EXPECT_EQ(VisibleDialog<ExitDialog>(), nullptr);
  EXPECT_EQ(confirmed_, 0);

  ChartWindow* other = Open();
  ChartWindow* main = OpenMain({other});
  Trade(main, Real({Limit(1, 4990)}));
  // Working orders still stop a shutdown, but with the plain order question instead of the exit
  // dialog, which would speak of closing the other windows.
  EXPECT_FALSE(main->CloseFor(WindowCloseReason::ApplicationShutdown));
  EXPECT_EQ(VisibleDialog<ExitDialog>(), nullptr);
  auto* dialog = VisibleDialog<ConfirmDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Órdenes activas"));
  EXPECT_TRUE(HasLabel(dialog, *main->CloseWarning()));
  QTest::mouseClick(dialog->ConfirmButton(), Qt::LeftButton);
  // The idle main window was opened as 0 and the other as 1, so this one is 2.
  EXPECT_TRUE(Gone({2}));
  // The idle window added nothing to this counter, so the 1 comes from the question confirmed just
  // now.
  EXPECT_EQ(confirmed_, 1);
  EXPECT_EQ(discarded_, 0);
  EXPECT_TRUE(other->isVisible()) << "the shutdown closes the others itself";
}

// Tries three pairings: a real session on the live port is dangerous, a real session on port 4002
// is not, and neither is a simulated session on the live port.
TEST_F(ChartWindowCloseTest, TheDangerStyleNeedsARealSessionAndALivePort) {
  QTemporaryDir dir;
  const std::string paper_file = dir.filePath(QStringLiteral("connection.json")).toStdString();
  core::WriteFileAtomically(paper_file, R"({"Host": "127.0.0.1", "Port": 4002, "ClientId": 20})");
  // The default settings use the live port 4001.
  IbkrConnection& live = *connections_.emplace_back(std::make_unique<IbkrConnection>(std::nullopt));
  IbkrConnection& paper = *connections_.emplace_back(std::make_unique<IbkrConnection>(paper_file));
  ASSERT_TRUE(live.Settings().IsLivePort());
  ASSERT_FALSE(paper.Settings().IsLivePort());

  ChartWindow* real_live = Open(false, &live);
  Trade(real_live, Real({Limit(1, 4990)}));
  EXPECT_TRUE(real_live->CloseIsDangerous());
  ChartWindow* real_paper_port = Open(false, &paper);
  Trade(real_paper_port, Real());
  EXPECT_FALSE(real_paper_port->CloseIsDangerous());
  ChartWindow* simulated_live = Open(false, &live);
  Trade(simulated_live,
        std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MES"), 50));
  EXPECT_FALSE(simulated_live->CloseIsDangerous());

  real_live->close();
  auto* dialog = VisibleDialog<ConfirmDialog>();
  ASSERT_NE(dialog, nullptr);
  // The flag must also reach the dialog: the confirm button carries the danger colour in its style
  // sheet.
  EXPECT_TRUE(dialog->ConfirmButton()->styleSheet().contains(CssColour(DialogKit::DangerAction)));
  QTest::mouseClick(dialog->ConfirmButton(), Qt::LeftButton);
  EXPECT_TRUE(Gone({0}));
}

// Feeds first, then each panel's session in turn (main panel first), then the engines; the window
// lives until the last step and is deleted after it.
TEST_F(ChartWindowCloseTest, DisposalRunsInOrderAndKeepsTheWindowUntilItsLastStep) {
  ChartWindow* window = Open();
  const auto main_session = Real();
  const auto pane_session = Real();
  // Held before the close, so that each disposal starts but cannot finish until the test releases
  // it. That makes every stage stand still long enough to be checked.
  main_session->HoldDispose(true);
  pane_session->HoldDispose(true);
  Trade(window, main_session);
  Trade(window, pane_session, 1);
  // Shared ownership keeps both engines alive after the window is gone, so they can still be asked
  // whether they were disposed.
  const std::shared_ptr<core::ChartEngine> engine = window->MainEngine();
  const std::shared_ptr<core::ChartEngine> lower = window->LowerWindow()->Engine();
  bool closed = false;
  bool disposed = false;
  QObject::connect(window, &ChartWindow::Closed, [&] { closed = true; });
  QObject::connect(window, &ChartWindow::Disposed, [&] { disposed = true; });

  // The close is accepted and announced at once, while the disposal has only begun: the window
  // timer is stopped and the main panel's session is the first to go.
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(closed);
  EXPECT_TRUE(window->Disposing());
  EXPECT_FALSE(window->WindowTimer().isActive());
  EXPECT_TRUE(main_session->Disposed());
  // Gives a wrongly parallel disposal time to reach the pane's session, and an early deletion time
  // to happen. Neither may occur while the main session is held.
  QTest::qWait(50);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(pane_session->Disposed()) << "one panel after the other";
  // An engine that accepts a quote has not been disposed; a disposed one throws, as checked at the
  // end.
  EXPECT_NO_THROW(engine->PostQuote(1, 2));
  ASSERT_TRUE(windows_[0]);

  // Letting the main session finish is what allows the pane's disposal to start. The engines must
  // keep working through that stage too.
  main_session->ReleaseDispose();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pane_session->Disposed(); }, kCloseWaitMs));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_NO_THROW(engine->PostQuote(1, 2));
  EXPECT_FALSE(disposed);
  ASSERT_TRUE(windows_[0]);

  pane_session->ReleaseDispose();
  ASSERT_TRUE(QTest::qWaitFor([&] { return disposed; }, kCloseWaitMs));
  // Once the window reports its disposal, both the main engine and that of the lower-timeframe
  // window refuse quotes.
  EXPECT_THROW(engine->PostQuote(1, 2), core::ObjectDisposedError);
  EXPECT_THROW(lower->PostQuote(1, 2), core::ObjectDisposedError);
  EXPECT_TRUE(Gone({0}));
}

// The strategies stop evaluating before the panels go: a side pane's strategy whose send was out at
// the close sends nothing more while the main panel shuts down, and cancels nothing.
TEST_F(ChartWindowCloseTest, NoPaneStrategySendsWhileTheMainPanelShutsDown) {
  // Built by hand because Open offers no way to pass a clock or a planner.
  ChartWindowInputs inputs;
  inputs.Symbol = "ES";
  inputs.SimulatedSeed = 5;
  // 10:00 in Madrid on a Tuesday, inside the strategies' default hours.
  inputs.Clock = [] {
    return static_cast<double>(
        QDateTime(QDate(2026, 3, 10), QTime(10, 0), QTimeZone("Europe/Madrid")).toSecsSinceEpoch());
  };
  // Two buy entries below the last price, each in a zone of its own.
  inputs.StrategyPlanner = [](std::span<const core::FootprintCandle> candles,
                              const core::StrategyChart&, const core::AutoStrategySettings&, double,
                              std::optional<double> last_price) {
    // With no last price, 6800 stands in: the first plan enters at 6780 with 6776 and 6784 around
    // it, the second at 6775 with 6771 and 6779.
    const double entry = last_price.value_or(6800) - 20;
    // The index of the newest candle, or -1 if there are none.
    const auto confirmed = static_cast<int32_t>(candles.size()) - 1;
    return std::vector<core::EntryPlan>{
        {1, core::Side::Buy, entry, entry - 4, entry + 4, confirmed, std::nullopt},
        {2, core::Side::Buy, entry - 5, entry - 9, entry - 1, confirmed, std::nullopt}};
  };
  auto* window = new ChartWindow(std::move(inputs));
  windows_.emplace_back(window);
  window->show();
  const auto main_session = Real();
  main_session->HoldDispose(true);
  Trade(window, main_session);
  const auto pane_session = Real();
  pane_session->SetArmedAsync(true);
  // A held placement does not complete, so the evaluation stays stuck in its first send with the
  // second entry still to come.
  pane_session->HoldPlacements(true);
  Trade(window, pane_session, 1);
  const std::shared_ptr<core::ChartEngine> pane_engine = window->Panes()[1]->Engine();
  // The strategy is ticked only after the pane's engine has published candles to plan from.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const core::ChartSnapshotPtr latest = pane_engine->Latest();
        return latest && !latest->Candles.empty();
      },
      kCloseWaitMs));
  // Index 2 belongs to side pane 1, as the placement arriving in that pane's session shows.
  core::StrongObStrategyManager* strategy =
      window->Strategies()[2]->Attach(core::AutoStrategySettings{});
  strategy->Play();
  strategy->Tick();
  // Two entries are planned but only one is sent, because the first is still waiting for its
  // answer.
  ASSERT_EQ(pane_session->Placements(), 1) << strategy->Status();

  EXPECT_TRUE(window->close());
  EXPECT_FALSE(main_session->Disposed()) << "the panels wait for the evaluation in flight";
  // Lets the interrupted evaluation run on. It must notice the close and finish without sending
  // the second entry; only then are the panels disposed.
  pane_session->ReleasePlacement();
  ASSERT_TRUE(QTest::qWaitFor([&] { return main_session->Disposed(); }, kCloseWaitMs));
  // A late tick after the close must change nothing: still one placement and no cancellation.
  strategy->Tick();  // as the timer would
  QCoreApplication::processEvents();
  EXPECT_EQ(pane_session->Placements(), 1);
  EXPECT_TRUE(pane_session->Cancels().empty());

  main_session->ReleaseDispose();
  EXPECT_TRUE(Gone({0}));
}

// The event loop ends only once the last closed window has finished its disposal.
TEST_F(ChartWindowCloseTest, TheApplicationQuitsOnlyAfterTheDisposal) {
  QGuiApplication::setQuitOnLastWindowClosed(true);
  ChartWindow* window = Open();
  const auto session = Real();
  session->HoldDispose(true);
  Trade(window, session);
  bool released = false;
  bool released_at_quit = false;
  const QMetaObject::Connection quitting =
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { released_at_quit = released; });
  // Queued so that the close happens inside the event loop started below, where the quit after the
  // last window is decided.
  QTimer::singleShot(0, window, [window] { window->close(); });
  int polls = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Counts only once the disposal has begun, then holds it for 20 polls of 10 ms, about 200 ms.
    // An application that quit too early would do so in that time, with released still false.
    if (session->Disposed() && ++polls == 20) {
      released = true;
      session->ReleaseDispose();
    }
  });
  poll.start(10);
  // Turns a loop that would not end into a failure: exec then returns 99 instead of 0.
  QTimer::singleShot(kCloseWaitMs, [] { QCoreApplication::exit(99); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  // The handler refers to local variables of this test, so it must not outlive them.
  QObject::disconnect(quitting);
  EXPECT_TRUE(released_at_quit);
  EXPECT_TRUE(Gone({0}));
}

}  // namespace
}  // namespace vc::app
