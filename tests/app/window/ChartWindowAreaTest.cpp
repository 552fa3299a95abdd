/*
 * Exercises how a chart window divides its space between the main chart and two side panes, and
 * how one of them can fill the window and give the space back. Most tests open a real window on
 * simulated data, act through chart signals, keys or window calls, and then read widget
 * visibility, split ratios and captured state. The fixture owns the windows and removes them
 * before its data folder goes. The splitter is also tested alone, with a subclass that can move
 * its handle.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/window/ChartArea.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/HideAmountsButton.h"
#include "VelmorinCharts.App/window/WindowMenu.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

class ChartWindowAreaTest : public ::testing::Test {
 protected:
  // Windows go here, while folder_ still exists, since members are destroyed after TearDown. A
  // QPointer turns null if its window is already gone, which makes the delete harmless. Posting
  // the deferred deletes then finishes objects that were waiting for an event loop.
  void TearDown() override {
    for (const QPointer<ChartWindow>& window : windows_) delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Without a layout the window starts from its own defaults, which the tests use as a baseline.
  // The fixed seed gives each window the same simulated input, and waiting for exposure means that
  // sizes and visibility are read from a window really on screen.
  ChartWindow* Open(std::optional<core::WindowLayout> layout = std::nullopt) {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 7;
    inputs.Layout = std::move(layout);
    auto* window = new ChartWindow(std::move(inputs));
    windows_.emplace_back(window);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return window;
  }

  static core::WindowLayout Layout() {
    core::WindowLayout layout;
    layout.Symbol = "ES";
    layout.TimeframeCode = "M5";
    layout.X = 40;
    layout.Y = 50;
    layout.Width = 900;
    layout.Height = 640;
    layout.LeftPanelVisible = true;
    return layout;
  }

  // Whether the key went past the window's maximise to the chart.
  static bool PressReachesChart(ChartControl* chart, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, modifiers);
    // A new key event starts out accepted, so the flag is cleared first; otherwise it could not
    // tell whether somebody took the key.
    press.setAccepted(false);
    // The key counts as stopped by the window only if sendEvent returns false and the event is
    // still unaccepted. Either sign of handling is read as having reached the chart.
    const bool filtered = !QApplication::sendEvent(chart, &press) && !press.isAccepted();
    return !filtered;
  }

  test::TempDataFolder folder_;
  std::vector<QPointer<ChartWindow>> windows_;
};

TEST_F(ChartWindowAreaTest, MaximisingTheBottomPaneHidesEverythingElseAndEscapeRestoresTheSplits) {
  ChartWindow* window = Open();
  ChartArea* area = window->Area();
  SidePane* top = window->Panes()[0];
  SidePane* bottom = window->Panes()[1];
  // Emitting the chart's signal takes the window through its normal connection, so the test also
  // covers the wiring and not just the maximise call.
  emit bottom->Chart()->MaximizeRequested();
  ASSERT_TRUE(window->Maximized().has_value());
  EXPECT_TRUE(area->MainColumn()->isHidden());
  EXPECT_TRUE(top->isHidden());
  EXPECT_FALSE(bottom->isHidden());
  EXPECT_TRUE(window->TopRow()->isHidden());
  EXPECT_TRUE(window->DrawingTools()->isHidden());
  // The menu bar and its hide-amounts button go with the rest: the chart reaches the top edge.
  auto* hide_amounts = window->findChild<HideAmountsButton*>();
  ASSERT_NE(hide_amounts, nullptr);
  EXPECT_FALSE(window->Menu()->isVisible());
  EXPECT_FALSE(hide_amounts->isVisible());
  // The splits are remembered at the moment of maximising, because the live splitter sizes are
  // about to collapse to 0. The same 0.6667 and 0.5 must come back after Escape.
  EXPECT_EQ(window->Maximized()->ChartsSplit, 0.6667);
  EXPECT_EQ(window->Maximized()->SideSplit, 0.5);
  // Splitters lay out their children through events, so the sizes and handle state below are
  // current only after these have run.
  QCoreApplication::processEvents();
  EXPECT_TRUE(area->SidePanes()->handle(1)->isHidden());
  EXPECT_EQ(area->sizes()[0], 0);
  EXPECT_EQ(area->SidePanes()->sizes()[0], 0);
  // A y of 0 in window coordinates means that no menu bar or toolbar still takes space above the
  // pane.
  EXPECT_EQ(bottom->mapTo(window, QPoint()).y(), 0);

  // Only a plain Escape ends the maximise. With Shift held the key goes on to the chart and the
  // window stays maximised.
  EXPECT_TRUE(PressReachesChart(bottom->Chart(), Qt::ShiftModifier));
  EXPECT_TRUE(window->Maximized().has_value());
  QTest::keyClick(bottom->Chart(), Qt::Key_Escape);
  EXPECT_FALSE(window->Maximized().has_value());
  EXPECT_FALSE(area->MainColumn()->isHidden());
  EXPECT_FALSE(top->isHidden());
  EXPECT_FALSE(window->TopRow()->isHidden());
  EXPECT_FALSE(window->DrawingTools()->isHidden());
  EXPECT_TRUE(window->Menu()->isVisible());
  EXPECT_TRUE(hide_amounts->isVisible());
  EXPECT_EQ(area->ChartsSplit(), 0.6667);
  EXPECT_EQ(area->SideSplit(), 0.5);
  // Without a maximise Escape is the chart's.
  EXPECT_TRUE(PressReachesChart(window->Chart(), Qt::NoModifier));
}

TEST_F(ChartWindowAreaTest, ASecondRequestFromAnyChartRestoresAndWhatWasHiddenStaysHidden) {
  ChartWindow* window = Open();
  // Hidden before the maximise, so restoring must return each widget to its earlier state and not
  // simply show them all.
  window->DrawingTools()->hide();
  emit window->Chart()->MaximizeRequested();
  ASSERT_TRUE(window->Maximized().has_value());
  EXPECT_TRUE(window->Area()->SidePanes()->isHidden());
  // The top pane's chart is hidden now; its request still restores instead of maximising it.
  emit window->Panes()[0]->Chart()->MaximizeRequested();
  EXPECT_FALSE(window->Maximized().has_value());
  EXPECT_FALSE(window->Area()->SidePanes()->isHidden());
  EXPECT_TRUE(window->DrawingTools()->isHidden());
}

TEST_F(ChartWindowAreaTest, CaptureDuringAMaximiseKeepsTheSplitsFromBefore) {
  core::WindowLayout layout = Layout();
  layout.ChartsSplit = 0.6;
  layout.SideSplit = 0.45;
  ChartWindow* window = Open(layout);
  // While the top pane fills the window the real sizes no longer match 0.6 and 0.45. A capture
  // that measured them would save the maximised shape as the user's splits.
  window->MaximizePanel(ChartArea::TopIndex);
  const core::WindowLayout captured = window->CaptureLayout();
  EXPECT_EQ(captured.ChartsSplit, 0.6);
  EXPECT_EQ(captured.SideSplit, 0.45);
  EXPECT_TRUE(captured.LeftPanelVisible);
}

TEST_F(ChartWindowAreaTest, SavedZoomsGoToTheChartsInOrder) {
  const std::vector<core::ChartZoomState> zooms{{0.8, 1.2, false}, {1.5, 1, true}, {0.5, 2, true}};
  core::WindowLayout three = Layout();
  three.ChartZooms = zooms;
  ChartWindow* all = Open(three);
  for (size_t i = 0; i < zooms.size(); ++i) {
    EXPECT_EQ(all->AllCharts()[i]->CaptureZoom(), zooms[i]) << i;
  }

  // With one saved zoom for three charts, the first chart takes it and the side panes keep their
  // defaults, read from a fresh window so that no default value is written into the test.
  core::WindowLayout one = Layout();
  one.ChartZooms = {zooms[0]};
  ChartWindow* main_only = Open(one);
  ChartWindow* fresh = Open();
  EXPECT_EQ(main_only->Chart()->CaptureZoom(), zooms[0]);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(main_only->Panes()[i]->Chart()->CaptureZoom(),
              fresh->Panes()[i]->Chart()->CaptureZoom())
        << i;
  }
}

TEST_F(ChartWindowAreaTest, TheLowerTimeframeWindowShowsOnlyWithALowerTimeframe) {
  ChartWindow* window = Open(Layout());
  EXPECT_TRUE(window->LowerWindow()->isHidden());
  core::Preferences preferences = window->Preferences();
  preferences.LowerTimeframeWindow = true;
  // The generation marks which load is current. It must grow when the lower window starts, so that
  // an older load can be recognised as stale.
  const int generation = window->LowerWindowGeneration();
  window->SavePreferences(preferences);
  EXPECT_FALSE(window->LowerWindow()->isHidden());
  EXPECT_GT(window->LowerWindowGeneration(), generation);

  // The preference stays on through both changes, so the timeframe alone hides the window at M1
  // and brings it back at M15.
  window->ChangeTimeframe(*core::Timeframes::ByCode("M1"));
  EXPECT_TRUE(window->LowerWindow()->isHidden());
  window->ChangeTimeframe(*core::Timeframes::ByCode("M15"));
  EXPECT_FALSE(window->LowerWindow()->isHidden());
  preferences.LowerTimeframeWindow = false;
  window->SavePreferences(preferences);
  EXPECT_TRUE(window->LowerWindow()->isHidden());

  // A load still running when the window closes must not post into its disposed engine.
  const int before_close = window->LowerWindowGeneration();
  ASSERT_TRUE(window->close());
  EXPECT_GT(window->LowerWindowGeneration(), before_close);
}

// Stands in for the user's drag of a splitter handle.
class DraggedArea : public ChartArea {
 public:
  using ChartArea::ChartArea;
  // moveSplitter is protected in QSplitter, so a subclass is needed to reach it.
  void Drag(int position, int handle) { moveSplitter(position, handle); }
};

TEST(ChartAreaTest, ADraggedSplitIsKeptAndSurvivesAResize) {
  DraggedArea area(new QWidget, new QWidget, new QWidget);
  // The widths leave 5 pixels for the handle: 905 - 5 = 900, so a drag to 450 is exactly half, and
  // after the resize 1205 - 5 = 1200 puts the same half at 600.
  area.resize(905, 600);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  EXPECT_EQ(area.ChartsSplit(), 0.6667);
  area.Drag(450, 1);
  EXPECT_EQ(area.ChartsSplit(), 0.5);
  area.resize(1205, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(area.ChartsSplit(), 0.5);
  EXPECT_EQ(area.sizes()[0], 600);
  // Zero is not taken as a split: the value in force stays, so a missing or collapsed size cannot
  // wipe out the main column.
  area.SetChartsSplit(0);
  EXPECT_EQ(area.ChartsSplit(), 0.5);
}

}  // namespace
}  // namespace vc::app
