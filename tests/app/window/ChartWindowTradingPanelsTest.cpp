/*
 * Runs the trading panels of a whole window from a chart's order request to the session, the
 * journal and the lines drawn on the chart. The window has a main chart and two side panes, and
 * each chart has its own panel with its own paper session. Tests emit the chart's signals in place
 * of mouse gestures and poll for results, because sessions open and orders work asynchronously.
 * WaitReady has to come before anything that uses a session or the last price.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/WindowMenu.h"
#include "core/journal/TradeJournal.h"
#include "core/settings/ConnectionStore.h"
#include "core/settings/PreferencesStore.h"
#include "core/trading/NoCopyGroups.h"
#include "core/trading/TradingDestinations.h"
#include "core/trading/TradingLines.h"
#include "support/PixelProbe.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

// Upper limit in milliseconds for each polled wait. A wait ends as soon as its condition holds, so
// a high limit costs time only on failure.
constexpr int kBound = 20000;
const QString kPaperBadge = QStringLiteral("SIMULADO · MES · no sale nada al broker");

// Searches all widgets of the application because the tests have no handle to the dialog the
// window opens. Hidden dialogs are skipped, and null means no question is on screen.
ConfirmDialog* VisibleConfirmation() {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* dialog = qobject_cast<ConfirmDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Matches by prefix because an entry's text can continue with a check mark or a key. Returns null
// when nothing matches, which tests also use to prove an entry is absent.
QAction* MenuEntry(const QMenu* menu, const QString& label) {
  for (QAction* action : menu->actions()) {
    if (action->text().startsWith(label)) return action;
  }
  return nullptr;
}

// An ES window on the simulated feed with the application's services over a temporary data
// folder: cross trading sends its orders to MES.
class ChartWindowTradingPanelsTest : public testing::Test {
 protected:
  ~ChartWindowTradingPanelsTest() override {
    // Runs before the members are destroyed, as the window holds raw pointers to the journal and
    // the destinations. If a test has already closed the window, the QPointer is null and the
    // delete does nothing.
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ChartWindow& Open(bool measurement = false) {
    core::PreferencesStore preferences(folder_.DataFolder() + "/preferences.json");
    core::Preferences chosen = preferences.Load();
    // With the 0.25-point tick of ES and MES, 200 ticks put the stop 50 points from the entry and
    // 400 put the target 100 points away, so small market moves do not reach them during a test.
    chosen.DefaultStopTicks = 200;
    chosen.DefaultTargetTicks = 400;
    chosen.BracketEnabled = true;
    // Saved before the window is built, so the window starts with these bracket settings.
    preferences.Save(chosen);
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 5;
    inputs.PreferencesStore = preferences;
    inputs.Journal = &journal_;
    inputs.Destinations = &destinations_;
    inputs.Measurement = measurement;
    // Empty handlers keep test runs from playing sounds or sending notifications.
    inputs.PlaySound = [](std::string_view) {};
    inputs.Push = [](std::string_view, std::string_view, std::string_view, std::string_view) {};
    window_ = new ChartWindow(std::move(inputs));
    return *window_;
  }

  // Waits for every panel to open its paper session and for the main chart's first prices.
  static void WaitReady(ChartWindow& window) {
    for (TradingPanel* panel : window.AllTradingPanels()) {
      ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->Session() != nullptr; }, kBound));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&window] {
          // Two things may be missing early on: the first snapshot, and a price inside it.
          const core::ChartSnapshotPtr latest = window.MainEngine()->Latest();
          return latest && latest->LastPrice.has_value();
        },
        kBound));
  }

  // Dereferences the snapshot and its price unchecked, so call it only after WaitReady has
  // succeeded.
  static double LastPrice(ChartWindow& window) { return *window.MainEngine()->Latest()->LastPrice; }

  // Returns a copy, so the caller's list does not change as new snapshots arrive. No snapshot or
  // no order list counts as no orders, but the panel must already have a session.
  static std::vector<core::Order> WorkingOrders(TradingPanel* panel) {
    const std::optional<core::TradingSnapshot> latest = panel->Session()->Latest();
    if (!latest || !latest->Orders) return {};
    return *latest->Orders;
  }

  static bool HasLine(ChartControl* chart, std::string_view color) {
    const std::vector<core::TradingLine> lines = chart->CurrentTradingLines();
    return std::any_of(lines.begin(), lines.end(),
                       [color](const core::TradingLine& line) { return line.Color == color; });
  }

  // Gives an empty array when the file cannot be opened, for instance before the first save, so it
  // can be polled until the expected text appears.
  QByteArray JournalFile() const {
    QFile file(QString::fromStdString(folder_.DataFolder() + "/trades.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The order of these members matters. The folder comes first because the stores build their
  // paths from it, and the destinations come after the connections and groups they are built on.
  // Destruction runs the other way, so the folder goes last.
  test::TempDataFolder folder_;
  core::TradeJournal journal_{folder_.DataFolder() + "/trades.json"};
  core::ConnectionStore connections_{folder_.DataFolder() + "/connections.json"};
  core::NoCopyGroups groups_;
  core::TradingDestinations destinations_{connections_, groups_};
  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowTradingPanelsTest, EveryChartGetsAHiddenPaperPanel) {
  ChartWindow& window = Open();
  WaitReady(window);
  const std::vector<TradingPanel*> panels = window.AllTradingPanels();
  // One panel for the main chart and one for each of the two side panes, with the main one first.
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panels[0], window.MainTradingPanel());
  for (TradingPanel* panel : panels) {
    EXPECT_EQ(panel->Controls().Badge->Text(), kPaperBadge);
    EXPECT_TRUE(panel->Session()->IsSimulated());
  }
  // The panels are hidden although their sessions are already open, so trading does not depend on
  // a panel being visible.
  EXPECT_FALSE(window.TradingPanelVisible());
  for (const SidePane* pane : window.Panes()) {
    ASSERT_NE(pane->TradingHost(), nullptr);
    EXPECT_TRUE(pane->TradingHost()->isHidden());
  }
}

TEST_F(ChartWindowTradingPanelsTest, TheViewMenuAndTShowAndHideTheMainPanel) {
  ChartWindow& window = Open();
  window.show();
  QMenu* view = window.Menu()->ViewMenu();
  for (const bool shown : {true, false}) {
    emit view->aboutToShow();
    QAction* entry = MenuEntry(view, QStringLiteral("Panel de operativa"));
    ASSERT_NE(entry, nullptr);
    // The entry is read before it is triggered, so its check mark shows the previous state: absent
    // in the round that shows the panel, present in the round that hides it.
    EXPECT_EQ(entry->text().contains(WindowMenu::CheckSuffix), !shown);
    entry->trigger();
    EXPECT_EQ(window.TradingPanelVisible(), shown);
    EXPECT_EQ(window.MainTradingPanel()->isVisible(), shown);
  }
  EXPECT_NE(
      MenuEntry(window.Menu()->FileMenu(), QStringLiteral("Cerrar todo (órdenes y posición)")),
      nullptr);
  // T is the trading panel's key unless the user binds it elsewhere.
  for (const bool shown : {true, false}) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier);
    QApplication::sendEvent(&window, &key);
    EXPECT_EQ(window.TradingPanelVisible(), shown);
  }
}

TEST_F(ChartWindowTradingPanelsTest, AChartOrderGoesToThePanelOfItsChart) {
  ChartWindow& window = Open();
  WaitReady(window);
  // A buy limit 40 points under the market rests instead of filling, so it can be found among the
  // working orders.
  const double below = LastPrice(window) - 40;
  emit window.Chart()->OrderRequested(core::Side::Buy, core::OrderKind::Limit, below);
  TradingPanel* main = window.MainTradingPanel();
  ASSERT_TRUE(QTest::qWaitFor([main] { return WorkingOrders(main).size() == 1; }, kBound));
  EXPECT_EQ(WorkingOrders(main)[0].Side, core::Side::Buy);
  EXPECT_EQ(WorkingOrders(main)[0].Kind, core::OrderKind::Limit);
  EXPECT_DOUBLE_EQ(WorkingOrders(main)[0].Price, below);

  SidePane* top = window.Panes()[0];
  // A price 10 points lower tells this order apart from the main chart's. The counts that follow
  // show it reached neither the main panel nor the other pane.
  emit top->Chart()->OrderRequested(core::Side::Buy, core::OrderKind::Limit, below - 10);
  TradingPanel* pane_panel = top->Trading();
  ASSERT_TRUE(
      QTest::qWaitFor([pane_panel] { return WorkingOrders(pane_panel).size() == 1; }, kBound));
  EXPECT_DOUBLE_EQ(WorkingOrders(pane_panel)[0].Price, below - 10);
  EXPECT_EQ(WorkingOrders(main).size(), 1u);
  EXPECT_TRUE(WorkingOrders(window.Panes()[1]->Trading()).empty());
}

TEST_F(ChartWindowTradingPanelsTest, ClosingWithAWorkingPaperOrderAsksThenDisposesEverySession) {
  ChartWindow& window = Open();
  WaitReady(window);
  emit window.Chart()->OrderRequested(core::Side::Buy, core::OrderKind::Limit,
                                      LastPrice(window) - 40);
  TradingPanel* main = window.MainTradingPanel();
  ASSERT_TRUE(QTest::qWaitFor([main] { return WorkingOrders(main).size() == 1; }, kBound));
  // Weak pointers let the test watch the sessions without keeping them alive, so expiry proves
  // that the last owner let go.
  std::vector<std::weak_ptr<core::ITradingSession>> sessions;
  for (TradingPanel* panel : window.AllTradingPanels()) sessions.push_back(panel->Session());
  bool disposed = false;
  QObject::connect(&window, &ChartWindow::Disposed, [&disposed] { disposed = true; });

  // The close is refused for now because an order is working. Confirming the question is what lets
  // the window go, so disposal is then awaited.
  EXPECT_FALSE(window.close());
  ConfirmDialog* question = VisibleConfirmation();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->windowTitle(), QStringLiteral("Órdenes activas"));
  QTest::mouseClick(question->ConfirmButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return disposed; }, kBound));
  // Carries out the window's pending deletion. After that the QPointer must be null and the
  // sessions released.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window_.isNull());
  for (const std::weak_ptr<core::ITradingSession>& session : sessions) {
    EXPECT_TRUE(session.expired()) << "a panel's session outlived the window";
  }
}

TEST_F(ChartWindowTradingPanelsTest, AFillPlacesTheBracketJournalsAndDrawsThePosition) {
  ChartWindow& window = Open();
  // Adds the indicator that marks trades on the chart, which the check of the trades settings at
  // the end relies on.
  window.ApplyIndicators(window.Indicators().Add("trades_on_chart"), false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  WaitReady(window);
  TradingPanel* main = window.MainTradingPanel();
  ChartControl* chart = window.Chart();

  // A buy limit well above the market fills at once (even if the market rises meanwhile), far from
  // its stop and target.
  emit chart->OrderRequested(core::Side::Buy, core::OrderKind::Limit, LastPrice(window) + 10);
  ASSERT_TRUE(QTest::qWaitFor(
      [main] {
        const std::optional<core::TradingSnapshot> latest = main->Session()->Latest();
        // A position of one contract and two working orders, the stop and the target, mean the
        // entry has filled and its bracket is in place.
        return latest && latest->PositionQuantity == 1 && WorkingOrders(main).size() == 2;
      },
      kBound))
      << "the entry filled and its stop and target are working";
  // The position and its exit orders show on the chart.
  ASSERT_TRUE(QTest::qWaitFor(
      [chart] {
        return HasLine(chart, core::TradingLines::StopColor) &&
               HasLine(chart, core::TradingLines::TargetColor) &&
               chart->CurrentTradingLines().size() == 3;
      },
      kBound));
  // The execution report reaches the window queued, after the panel has drawn the exits.
  EXPECT_TRUE(QTest::qWaitFor([this] { return JournalFile().contains("|ES|"); }, kBound))
      << "the open position is journalled";

  // The position line crosses the main chart at the average price.
  const core::TradingLine position = chart->CurrentTradingLines().front();
  ASSERT_EQ(position.Label, "Posición");
  ASSERT_TRUE(QTest::qWaitFor([chart] { return chart->Layout().has_value(); }, kBound));
  QTest::qWait(200);
  const QImage image = chart->grab().toImage();
  // Read straight after the grab, so that the price-to-pixel mapping belongs to the picture just
  // painted.
  const core::FootprintLayout layout = *chart->Layout();
  const int top = static_cast<int>(layout.PriceToTop(position.Price));
  // Its colour follows the open result, which moves with the market.
  std::vector<QRgb> colours;
  for (std::string_view color :
       {core::TradingLines::PositionColorFlat, core::TradingLines::PositionColorProfit,
        core::TradingLines::PositionColorLoss}) {
    // A string_view need not end in a null character, so its size is passed along.
    colours.push_back(QColor(QString::fromUtf8(color.data(), color.size())).rgb());
  }
  // The strip covers the price's row plus 4 pixels on either side. A row 12 pixels high, for
  // example, gives a strip of 20 pixels starting 4 above the row.
  const int on_line = test::CountPixels(
      image, QRect(0, top - 4, image.width(), static_cast<int>(layout.RowHeight) + 8),
      [&colours](QRgb pixel) {
        return std::any_of(colours.begin(), colours.end(), [pixel](QRgb colour) {
          // A small colour distance is accepted in place of equality, because blended edges shift
          // the painted shade slightly.
          return test::ColorDistance(pixel, colour) < 24;
        });
      });
  // More than a third of the image width in matching pixels calls for a long line; a short mark or
  // label in that colour should not be enough.
  EXPECT_GT(on_line, image.width() / 3);

  // Closing from the chart makes a closed trade, marked on every chart.
  emit chart->ClosePositionRequested();
  ASSERT_TRUE(QTest::qWaitFor([chart] { return !chart->Trades().empty(); }, kBound));
  EXPECT_EQ(window.Journal().TradesFor("ES").size(), 1u);
  EXPECT_TRUE(JournalFile().contains("\"MES\"")) << "the closed trade names what was traded";
  EXPECT_TRUE(chart->TradesSettings().has_value());
}

TEST_F(ChartWindowTradingPanelsTest, ADisarmedPanelRejectsAChartOrderOnTheChart) {
  ChartWindow& window = Open();
  WaitReady(window);
  TradingPanel* main = window.MainTradingPanel();
  main->Controls().ArmingToggle->click();
  // Disarming takes effect asynchronously, so the order must wait until the session itself reports
  // it.
  ASSERT_TRUE(QTest::qWaitFor([main] { return !main->Session()->Armed(); }, kBound));
  QSignalSpy rejected(main, &TradingPanel::ChartOrderRejected);
  emit window.Chart()->OrderRequested(core::Side::Buy, core::OrderKind::Limit,
                                      LastPrice(window) - 40);
  // Checked without waiting: the panel rejects the order while the signal is still being handled.
  // The same reason must appear as the window's notice.
  ASSERT_EQ(rejected.count(), 1);
  const QString reason = rejected.at(0).at(0).toString();
  EXPECT_EQ(window.NoticeText(), reason);
  // A rejected order must leave no provisional price on the chart and no order in the session.
  EXPECT_TRUE(window.Chart()->ProvisionalPrices().empty());
  EXPECT_TRUE(WorkingOrders(main).empty());
}

TEST_F(ChartWindowTradingPanelsTest, AMeasurementWindowTradesNowhere) {
  // In measurement mode no trading panel is created at all, so the menu entries that would act on
  // one must be missing too.
  ChartWindow& window = Open(true);
  EXPECT_EQ(window.MainTradingPanel(), nullptr);
  EXPECT_TRUE(window.AllTradingPanels().empty());
  emit window.Menu()->ViewMenu()->aboutToShow();
  EXPECT_EQ(MenuEntry(window.Menu()->ViewMenu(), QStringLiteral("Panel de operativa")), nullptr);
  EXPECT_EQ(MenuEntry(window.Menu()->FileMenu(), QStringLiteral("Cerrar todo")), nullptr);
}

}  // namespace
}  // namespace vc::app
