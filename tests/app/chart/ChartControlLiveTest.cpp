#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/chart/RepaintBatcher.h"
#include "VelmorinCharts.App/feeds/SimulatedFeedDriver.h"
#include "app/chart/ChartEngineFixture.h"
#include "core/marketdata/ChartGroup.h"
#include "render/ChartPalette.h"

namespace vc::app {
namespace {

TEST(ChartControlLiveTest, ALiveEngineOnTheSimulatedFeedDrawsFootprintCandles) {
  const core::InstrumentPtr instrument = core::Instruments::Get("ES");
  auto engine = std::make_shared<core::ChartEngine>(instrument, core::Timeframes::M5, 33);
  core::ChartGroup group(engine, {});
  FootprintChartControl control;
  control.resize(900, 520);
  control.Attach(engine);
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  RenderLoad::Take();

  SimulatedFeedDriver feed(group, instrument, 7);
  feed.Start(core::Timeframes::M5);
  // Live publications keep repainting the chart through the shared batcher; polled against a
  // generous deadline, so a slow machine only takes longer.
  test::LoadTotals totals;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        totals.Take();
        return totals.Frames > 1 && totals.Origin(RepaintBatcher::FlushOrigin) > 1;
      },
      30000));
  feed.Stop();

  // The frame catches up with the last publication.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return control.Layout() && control.Layout()->EndIndex == engine->Latest()->Candles.Count();
      },
      30000));
  EXPECT_TRUE(control.Layout()->ShowFootprint);

  const QImage image = control.grab().toImage();
  ASSERT_FALSE(image.isNull());
  if (const QByteArray keep = qgetenv("VC_KEEP_CHART_IMAGE"); !keep.isEmpty()) image.save(keep);
  // Bodies of rising and falling candles fill the plot beside their footprint cells.
  int up = 0;
  int down = 0;
  const core::FootprintLayout& layout = *control.Layout();
  for (int y = 0; y < static_cast<int>(layout.PlotHeight); ++y) {
    for (int x = 0; x < static_cast<int>(layout.AxisLeft); ++x) {
      const QRgb pixel = image.pixel(x, y);
      up += pixel == render::ChartPalette::Up;
      down += pixel == render::ChartPalette::Down;
    }
  }
  EXPECT_GT(up, 100);
  EXPECT_GT(down, 100);
}

}  // namespace
}  // namespace vc::app
