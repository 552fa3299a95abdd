/*
 * Follows strategies from a chart's context menu to the list, the file and the indicator of that
 * same chart. The path starts at ChooseStrategiesEntry, goes through the catalogue and the
 * settings dialog, and ends in a row of a ChartStrategies list that is saved on disk. Strategies()
 * is ordered main chart first and then the side panes, so pane i has list i + 1. The dialogs
 * appear through the event loop, so tests look for them with VisibleDialog inside a bounded wait.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/chart/ChartContextMenu.h"
#include "VelmorinCharts.App/dialogs/ElidedLabel.h"
#include "VelmorinCharts.App/indicators/IndicatorLegend.h"
#include "VelmorinCharts.App/strategies/ChartStrategies.h"
#include "VelmorinCharts.App/strategies/StrategyCatalogDialog.h"
#include "VelmorinCharts.App/strategies/StrategyRow.h"
#include "VelmorinCharts.App/strategies/StrongObSettingsDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/SidePane.h"
#include "core/settings/ConnectionStore.h"
#include "core/strategies/AutoStrategySettingsStore.h"
#include "core/structure/StrongObSettings.h"
#include "core/trading/NoCopyGroups.h"
#include "core/trading/TradingDestinations.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

// Upper limit in milliseconds for each wait; a wait ends as soon as its condition holds.
constexpr int kBound = 20000;
const QColor kRunningDot{QRgb{0x3fb950}};
const QColor kStoppedDot{QRgb{0x7d8590}};

// Chooses "Estrategias…" in the chart's context menu; false when the menu has no such entry. The
// menu goes at once: it belongs to the chart, which a test may close afterwards.
bool ChooseStrategiesEntry(FootprintChartControl& chart) {
  // The menu is built as a right click at that point would build it, but it is not shown, so no
  // popup blocks the test.
  std::unique_ptr<QMenu> menu(ChartContextMenu::Build(chart, QPointF(40, 40)));
  for (QAction* action : menu->actions()) {
    if (action->text() == QStringLiteral("Estrategias…")) {
      action->trigger();
      return true;
    }
  }
  return false;
}

template <class Dialog>
Dialog* VisibleDialog() {
  // Looks through the top-level widgets because the test has no pointer to the dialog. Hidden ones
  // are skipped: a dialog that was accepted earlier may still exist until it is deleted.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<Dialog*>(widget);
    if (dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// The main window of ES on the simulated feed, its panels trading paper, with its files in a
// temporary data folder.
class ChartWindowStrategiesTest : public testing::Test {
 protected:
  // Runs before the members are destroyed, while the destinations the window points to are still
  // alive.
  ~ChartWindowStrategiesTest() override { Close(); }

  ChartWindow& Open() {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 5;
    inputs.IsMain = true;
    inputs.DrawingsPath = folder_.DataFolder() + "/drawings.json";
    inputs.Destinations = &destinations_;
    // Sounds and push messages go to functions that do nothing, so a strategy that raises an alert
    // leaves no trace outside the test.
    inputs.PlaySound = [](std::string_view) {};
    inputs.Push = [](std::string_view, std::string_view, std::string_view, std::string_view) {};
    window_ = new ChartWindow(std::move(inputs));
    window_->show();
    return *window_;
  }

  // Also used in the middle of a test to reopen the window on the same files. The deferred deletes
  // are flushed so that no child of the old window is left when the next one reads them.
  void Close() {
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::string MainFile() const { return folder_.DataFolder() + "/strategies_main.json"; }

  test::TempDataFolder folder_;
  core::ConnectionStore connections_{folder_.DataFolder() + "/connections.json"};
  core::NoCopyGroups groups_;
  core::TradingDestinations destinations_{connections_, groups_};
  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowStrategiesTest, EveryChartHasItsListOnItsOwnFile) {
  ChartWindow& window = Open();
  const std::vector<ChartStrategies*>& strategies = window.Strategies();
  ASSERT_EQ(strategies.size(), 3u);
  EXPECT_EQ(strategies[0]->Path(), MainFile());
  EXPECT_EQ(strategies[1]->Path(), folder_.DataFolder() + "/strategies_main_pane_top.json");
  EXPECT_EQ(strategies[2]->Path(), folder_.DataFolder() + "/strategies_main_pane_bottom.json");
  EXPECT_EQ(strategies[0]->Host(), window.Legend()->SecondRows());
  for (size_t i = 0; i < window.Panes().size(); ++i) {
    // The lists sit inside the legend of their own chart, so a strategy row appears next to the
    // chart it trades on.
    EXPECT_EQ(strategies[i + 1]->Host(), window.Panes()[i]->Legend()->SecondRows());
    EXPECT_TRUE(window.Panes()[i]->Chart()->HasStrategies());
  }
  EXPECT_TRUE(window.Chart()->HasStrategies());
  EXPECT_FALSE(window.IsReplaying());
  // Without a replay the window's time is the clock's. The minute of tolerance absorbs a slow
  // machine.
  EXPECT_LE(std::abs(window.ReplayAwareNow().secsTo(QDateTime::currentDateTimeUtc())), 60);
}

TEST_F(ChartWindowStrategiesTest, AStrategyAddedFromTheChartMenuRunsAndReopensStopped) {
  ChartWindow& window = Open();
  TradingPanel* panel = window.MainTradingPanel();
  // The panel gets its session some time after the window opens, and the strategy is to run on
  // that panel, so the test waits for it before adding one.
  ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->Session() != nullptr; }, kBound));

  ASSERT_TRUE(ChooseStrategiesEntry(*window.Chart()));

  StrategyCatalogDialog* catalog = nullptr;
  // The lambda stores what it finds in catalog, so when the wait succeeds the pointer is set for
  // the lines below. The same pattern serves for the settings dialog.
  ASSERT_TRUE(QTest::qWaitFor(
      [&catalog] { return (catalog = VisibleDialog<StrategyCatalogDialog>()) != nullptr; },
      kBound));
  ASSERT_FALSE(catalog->Cards().empty());
  EXPECT_EQ(catalog->Cards()[0].Entry.Key, "strongob");
  catalog->Cards()[0].Add->click();

  StrongObSettingsDialog* settings = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&settings] { return (settings = VisibleDialog<StrongObSettingsDialog>()) != nullptr; },
      kBound));
  // The accept button reads "Añadir" because the strategy is new.
  EXPECT_EQ(settings->Widgets().Accept->text().trimmed(), QStringLiteral("Añadir"));
  settings->Widgets().Accept->click();

  ChartStrategies* main = window.Strategies()[0];
  ASSERT_TRUE(QTest::qWaitFor([main] { return main->Rows().size() == 1; }, kBound));
  // Reads the file through a store of its own, which proves that the strategy was saved on being
  // added and not when the window closes.
  const std::vector<core::AutoStrategySettings> saved =
      core::AutoStrategySettingsStore(MainFile()).Load();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].Strategy, std::optional<std::string>("strongob"));

  main->Rows()[0]->PlayButton()->click();
  ASSERT_TRUE(QTest::qWaitFor(
      [main] {
        // Asks for the rows again at every poll instead of keeping a row pointer, and checks the
        // size before using the index.
        const std::vector<StrategyRow*> rows = main->Rows();
        return rows.size() == 1 && rows[0]->Dot()->Colour() == kRunningDot;
      },
      kBound));
  EXPECT_TRUE(main->Rows()[0]->Status()->text().contains(QStringLiteral(" pend. · hoy ")))
      << main->Rows()[0]->Status()->text().toStdString();
  EXPECT_TRUE(main->Managers()[0]->Running());

  Close();
  ChartWindow& reopened = Open();
  ChartStrategies* again = reopened.Strategies()[0];
  // The strategy comes back from the file, but its running state does not: nobody is made to trade
  // just by opening the window.
  ASSERT_EQ(again->Rows().size(), 1u);
  EXPECT_EQ(again->Rows()[0]->Dot()->Colour(), kStoppedDot);
  EXPECT_EQ(again->Rows()[0]->Status()->text(), QStringLiteral("Parada"));
  EXPECT_FALSE(again->Managers()[0]->Running());
}

TEST_F(ChartWindowStrategiesTest, ASidePanesEntryAddsTheStrategyToThatPanesChart) {
  ChartWindow& window = Open();
  ASSERT_EQ(window.Panes().size(), 2u);
  for (size_t pane = 0; pane < window.Panes().size(); ++pane) {
    // The pane number is printed with a failure, since both rounds run the same lines.
    ASSERT_TRUE(ChooseStrategiesEntry(*window.Panes()[pane]->Chart())) << pane;

    StrategyCatalogDialog* catalog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&catalog] { return (catalog = VisibleDialog<StrategyCatalogDialog>()) != nullptr; },
        kBound));
    catalog->Cards()[0].Add->click();
    StrongObSettingsDialog* settings = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&settings] { return (settings = VisibleDialog<StrongObSettingsDialog>()) != nullptr; },
        kBound));
    settings->Widgets().Accept->click();
    // List 0 belongs to the main chart, so the top pane uses list 1 and the bottom pane list 2.
    ChartStrategies* added = window.Strategies()[pane + 1];
    ASSERT_TRUE(QTest::qWaitFor([added] { return added->Rows().size() == 1; }, kBound)) << pane;
    EXPECT_EQ(core::AutoStrategySettingsStore(added->Path()).Load().size(), 1u) << pane;
  }
  EXPECT_TRUE(window.Strategies()[0]->Managers().empty());
  // Nothing was added to the main chart, so its file was not even created.
  EXPECT_FALSE(std::filesystem::exists(MainFile()));
}

TEST_F(ChartWindowStrategiesTest, DetectionParametersReachTheStrongObIndicatorOfTheirOwnChart) {
  ChartWindow& window = Open();
  // The main chart first, then each side pane, as the lists are.
  std::vector<std::pair<IndicatorLegend*, std::function<const core::ActiveIndicators&()>>> charts =
      {{window.Legend(),
        [&window]() -> const core::ActiveIndicators& { return window.Indicators(); }}};
  for (SidePane* pane : window.Panes()) {
    // The pane pointer is captured by value because the loop variable ends with each round, while
    // the function is called later. It returns a reference, so every call sees the indicators as
    // they are then.
    charts.emplace_back(pane->Legend(),
                        [pane]() -> const core::ActiveIndicators& { return pane->Indicators(); });
  }
  ASSERT_EQ(charts.size(), window.Strategies().size());
  for (auto& [legend, indicators] : charts) {
    // The signal is sent just where the indicator is missing, as a second request might add or
    // remove one.
    if (!indicators().Contains("strong_ob")) emit legend->AddRequested(QStringLiteral("strong_ob"));
    ASSERT_TRUE(indicators().Contains("strong_ob"));
  }
  for (size_t i = 0; i < charts.size(); ++i) {
    core::StrongObSettings detection;
    // A different number for each chart, 11, 12 and 13, so that settings which landed on the wrong
    // chart can be told apart.
    detection.MinObSizeTicks = 11 + static_cast<int>(i);
    EXPECT_EQ(window.Strategies()[i]->ApplyOb(detection), std::nullopt) << i;
  }
  // Read back after all the lists have applied theirs. If they shared one indicator, every chart
  // would show 13 here.
  for (size_t i = 0; i < charts.size(); ++i) {
    EXPECT_EQ(ChartWindow::StrongObSettingsOf(charts[i].second()).MinObSizeTicks,
              11 + static_cast<int>(i))
        << i;
  }
}

}  // namespace
}  // namespace vc::app
