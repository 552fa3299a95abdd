/*
 * Checks that the toolbar and the main chart agree on the selected tool in both directions. The
 * fixture opens an ES window on a seeded simulated feed. The test clicks real toolbar buttons and
 * reads the chart, then changes the chart directly and reads the toolbar. The steps share one
 * window, so the tool left selected by one step is the state the next must replace.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "VelmorinCharts.App/window/ChartWindow.h"

namespace vc::app {
namespace {

using core::DrawingKind;

class ChartWindowToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 7;
    window_ = new ChartWindow(std::move(inputs));
  }
  void TearDown() override {
    delete window_.data();
    // Objects queued with deleteLater wait for an event loop, and none runs between tests, so they
    // are flushed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowToolbarTest, TheToolbarDrivesTheMainChartAndShowsItsTool) {
  ChartWindow& window = *window_;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  DrawingToolbar* tools = window.DrawingTools();
  ChartControl* chart = window.Chart();
  ASSERT_NE(tools, nullptr);
  // Docked left of the chart area (the chip bar above the chart included), as tall as it.
  const QRect chart_area(window.Area()->mapTo(&window, QPoint(0, 0)), window.Area()->size());
  const QRect toolbar_area(tools->mapTo(&window, QPoint(0, 0)), tools->size());
  EXPECT_EQ(toolbar_area.left(), 0);
  // QRect::right() is left + width - 1, so a strict comparison already means the two areas do not
  // overlap.
  EXPECT_LT(toolbar_area.right(), chart_area.left());
  EXPECT_EQ(toolbar_area.top(), chart_area.top());
  EXPECT_GE(toolbar_area.height(), chart_area.height());

  QTest::mouseClick(tools->ToolButton(DrawingKind::FibRetracement), Qt::LeftButton);
  EXPECT_EQ(chart->Tool(), DrawingKind::FibRetracement);
  EXPECT_EQ(tools->Highlighted(), DrawingKind::FibRetracement);

  QTest::mouseClick(tools->MeasureButton(), Qt::LeftButton);
  EXPECT_TRUE(chart->MeasureTool());
  EXPECT_FALSE(chart->Tool().has_value());
  EXPECT_TRUE(tools->MeasureHighlighted());
  EXPECT_FALSE(tools->Highlighted().has_value());

  QTest::mouseClick(tools->VolumeProfileButton(), Qt::LeftButton);
  EXPECT_TRUE(chart->VolumeProfileTool());
  EXPECT_FALSE(tools->MeasureHighlighted());
  EXPECT_TRUE(tools->VolumeProfileHighlighted());

  QTest::mouseClick(tools->ToolButton(DrawingKind::Long), Qt::LeftButton);
  EXPECT_EQ(tools->Highlighted(), DrawingKind::Long);
  EXPECT_FALSE(tools->VolumeProfileHighlighted());
  chart->SetTool(std::nullopt);
  EXPECT_FALSE(tools->Highlighted().has_value());

  auto drawing = std::make_shared<core::Drawing>();
  drawing->Points = core::MakePointList({{0, 5000}});
  // The same pointer twice makes a list of two entries, so one undo must leave exactly one.
  chart->SetDrawings({drawing, drawing});
  QTest::mouseClick(tools->UndoButton(), Qt::LeftButton);
  EXPECT_EQ(chart->Drawings()->size(), 1u);
}

}  // namespace
}  // namespace vc::app
