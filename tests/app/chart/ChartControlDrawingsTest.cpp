/*
 * Compares screenshots of the chart to check what a measurement and hidden amounts change on it. A
 * reference image is taken once the chart has settled, the state is changed, a second image is
 * compared with it, and undoing the change must bring back the reference exactly. That equality
 * depends on no other repaint altering the picture in between.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/chart/RepaintBatcher.h"
#include "app/chart/ChartEngineFixture.h"

namespace vc::app {
namespace {

using test::FirstOpen;

// Returns true once the window is exposed and the shared repaint timer has stopped, and false if
// either takes too long. Images grabbed earlier could still change by themselves.
bool ShowAttached(FootprintChartControl& control,
                  const std::shared_ptr<core::ChartEngine>& engine) {
  control.resize(640, 400);
  control.Attach(engine);
  control.show();
  if (!QTest::qWaitForWindowExposed(&control)) return false;
  QTest::qWait(20);
  return QTest::qWaitFor([] { return !RepaintBatcher::Shared().TimerRunning(); }, 3000);
}

// The region in which two images differ.
QRect Difference(const QImage& a, const QImage& b) {
  // Starts empty and grows to the bounding box of the differing pixels: (3, 4) and (10, 8) give
  // columns 3 to 10 and rows 4 to 8. Both images must have the same size.
  QRect changed;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    }
  }
  return changed;
}

class ChartControlDrawingsTest : public ::testing::Test {
 protected:
  // The setting is global to the process, so it is reset even when a test stops early.
  void TearDown() override { AmountPrivacy::Set(false); }
};

TEST_F(ChartControlDrawingsTest, AMeasurementShowsOnlyWhileItIsDragged) {
  const auto engine = test::EngineWithCandles(30);
  FootprintChartControl control;
  ASSERT_TRUE(ShowAttached(control, engine));
  const QImage before = control.grab().toImage();

  control.StartMeasure({FirstOpen + 60 * 27, 5001});
  control.MoveMeasure({FirstOpen + 60 * 29, 5005});
  const QImage during = control.grab().toImage();
  const QRect changed = Difference(before, during);
  ASSERT_FALSE(changed.isEmpty());
  // The change has to end left of the price axis.
  EXPECT_LT(changed.right(), control.Layout()->AxisLeft);

  control.EndMeasure();
  EXPECT_EQ(control.grab().toImage(), before);
}

TEST_F(ChartControlDrawingsTest, APositionShowsItsMoneyMaskedOnceAmountsAreHidden) {
  const auto engine = test::EngineWithCandles(30);
  FootprintChartControl control;
  auto position = std::make_shared<core::Drawing>();
  position->Kind = core::DrawingKind::Long;
  // Over the last candles, which the chart shows at its first zoom.
  const double right = FirstOpen + 60 * 29;
  position->Points =
      core::MakePointList({{FirstOpen + 60 * 27, 5004}, {right, 5002}, {right, 5007}});
  control.SetDrawings({position});
  ASSERT_TRUE(ShowAttached(control, engine));
  const QImage shown = control.grab().toImage();

  // Clears earlier requests, so the total below counts just the one caused by hiding the amounts.
  RenderLoad::Take();
  AmountPrivacy::Set(true);
  test::LoadTotals totals;
  totals.Take();
  EXPECT_EQ(totals.Origin(FootprintChartControl::RepaintAmounts), 1);
  const QImage hidden = control.grab().toImage();
  const QRect masked = Difference(shown, hidden);
  ASSERT_FALSE(masked.isEmpty()) << "the chart kept showing the money";
  EXPECT_LT(masked.right(), control.Layout()->AxisLeft);

  AmountPrivacy::Set(false);
  EXPECT_EQ(control.grab().toImage(), shown);
}

}  // namespace
}  // namespace vc::app
