/*
 * Checks the render statistics: the static counters that Take hands over and resets, and the
 * Spanish text that ReportLines makes from a period and its length in seconds. The second test
 * fills a Period by hand, so its rates do not depend on real timing.
 */
#include <gtest/gtest.h>

#include "VelmorinCharts.App/diagnostics/RenderLoad.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;

TEST(RenderLoadTest, TakeReturnsThePeriodAndStartsANewOne) {
  // The counters are shared by the whole process, so this drops whatever earlier tests left in
  // them.
  RenderLoad::Take();
  RenderLoad::CountRepaintRequest(7, 900);
  RenderLoad::CountRepaintRequest(3, 900);
  RenderLoad::CountRepaintRequest(7, 901);
  RenderLoad::Record(4ms, 900);
  RenderLoad::Record(2ms, 900);
  RenderLoad::CountReusedFrame();
  RenderLoad::NotePrepare(1ms);
  RenderLoad::NotePointerMove(500us);

  const RenderLoad::Period period = RenderLoad::Take();
  EXPECT_EQ(period.Frames, 2);
  EXPECT_EQ(period.RenderTotal, 6ms);
  EXPECT_EQ(period.RenderMax, 4ms);
  EXPECT_EQ(period.FramesByChart.at(900), 2);
  EXPECT_EQ(period.RequestsByChart.at(900), 2);
  EXPECT_EQ(period.RequestsByChart.at(901), 1);
  const std::vector<std::pair<int32_t, int64_t>> origins = {{7, 2}, {3, 1}};
  EXPECT_EQ(period.RequestsByOrigin, origins);
  EXPECT_EQ(period.ReusedFrames, 1);
  EXPECT_EQ(period.Prepares, 1);
  EXPECT_EQ(period.PointerMoves, 1);

  const RenderLoad::Period next = RenderLoad::Take();
  EXPECT_EQ(next.Frames, 0);
  EXPECT_TRUE(next.RequestsByChart.empty());
  EXPECT_EQ(next.ReusedFrames, 0);
}

TEST(RenderLoadTest, ReportLinesGiveRatesOfThePeriod) {
  // The expected texts use decimal commas, which come from this locale.
  test::LocaleGuard locale(QLocale(QLocale::Spanish, QLocale::Spain));
  RenderLoad::Period period;
  period.Frames = 45;
  period.RenderTotal = 450ms;
  period.RenderMax = 31ms;
  period.FramesByChart = {{1002, 40}, {3, 5}};
  period.RequestsByChart = {{1002, 60}, {7, 10}};
  // Six origins are listed, largest count first, so origin 1 with a single request is left out.
  // 599 and 501 tie at 40 and keep their given order.
  period.RequestsByOrigin = {{599, 40}, {510, 10}, {501, 40}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  period.ReusedFrames = 20;
  period.PointerMoves = 300;
  period.PointerTotal = 600ms;
  period.Prepares = 45;
  period.PrepareTotal = 90ms;
  period.PrepareMax = 7ms;

  const std::vector<std::string> lines = RenderLoad::ReportLines(period, 10);
  ASSERT_EQ(lines.size(), 2u);
  // Over 10 s, 45 frames give 4,5 per second, and 450 ms of drawing gives 10,0 ms a frame and
  // 4.5%, shown as 5%. Chart 3 drew 5 frames, so 0.5 is shown as 1. Charts come in order of their
  // full key, which puts 1002 last, labelled #2.
  EXPECT_EQ(lines[0],
            "Render: 4,5 fotogramas/s (#3: 1 fot/s de 0 pet/s, #7: 0 fot/s de 1 pet/s, #2: 4 "
            "fot/s de 6 pet/s), 2 reutilizados de la textura, dibujo propio 10,0 ms de media "
            "(peor 31 ms), ocupa 5% del hilo de render. Peticiones de repintado por origen: "
            "linea 599: 4,0/s, linea 501: 4,0/s, linea 510: 1,0/s, linea 4: 0,4/s, linea 3: "
            "0,3/s, linea 2: 0,2/s");
  EXPECT_EQ(lines[1],
            "Interfaz: 30 movs de raton/s (2,00 ms c/u, 6 % del hilo); preparar fotograma 2,0 ms "
            "de media (peor 7); retraso de entrada 0,0 ms de media (peor 0).");

  // Without frames there is no report at all, even though the pointer figures are still set.
  period.Frames = 0;
  EXPECT_TRUE(RenderLoad::ReportLines(period, 10).empty());
}

}  // namespace
}  // namespace vc::app
