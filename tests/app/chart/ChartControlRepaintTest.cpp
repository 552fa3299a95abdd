/*
 * Counts the chart control's repaints and the frames it draws or reuses. Publications, hidden or
 * minimised windows and changed inputs go in; RenderLoad counts what the control then does, and
 * LoadTotals adds those counts up whenever its Take is called. The counts are not tied to one
 * control, so RenderLoad::Take is called just before the part to be measured, to throw away what
 * the set-up left behind. The repaint batcher is shared as well, which is why Settle waits for its
 * timer to stop.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/chart/RepaintBatcher.h"
#include "VelmorinCharts.App/diagnostics/RenderLoad.h"
#include "VelmorinCharts.App/diagnostics/RenderStats.h"
#include "app/chart/ChartEngineFixture.h"
#include "render/FootprintRenderer.h"

namespace vc::app {
namespace {

using test::LoadTotals;

// Lets the shared batcher and the event loop finish everything queued so far.
void Settle() {
  // Queued notifications may not have reached the batcher yet, so its timer may not have started;
  // looking at it at once could end the wait too early.
  QTest::qWait(20);
  // A failed assertion leaves this void helper but not the calling test, which goes on with the
  // failure recorded.
  ASSERT_TRUE(QTest::qWaitFor([] { return !RepaintBatcher::Shared().TimerRunning(); }, 3000));
  QTest::qWait(20);
}

// Attaches the engine and shows the control, then lets the first repaints finish.
bool ShowAttached(FootprintChartControl& control,
                  const std::shared_ptr<core::ChartEngine>& engine) {
  control.resize(640, 400);
  control.Attach(engine);
  control.show();
  if (!QTest::qWaitForWindowExposed(&control)) return false;
  Settle();
  return true;
}

// Publications from another thread while this (the UI) thread does nothing else.
int PublishWhileBusy(core::ChartEngine& engine, int publications) {
  std::atomic<int> published{0};
  const auto counter = QObject::connect(
      &engine, &core::ChartEngine::Published, &engine, [&published] { ++published; },
      Qt::DirectConnection);
  std::thread producer([&engine, publications] {
    for (int i = 0; i < publications; ++i) {
      // The ticks start 40 minutes after the first open and are 0.01 s apart: 300 of them span
      // 2.99 s and stay within one minute, with prices cycling from 5010 to 5010.75.
      const double time = test::FirstOpen + 60.0 * 40 + i * 0.01;
      engine.PostTick({time, 5010 + (i % 4) * 0.25, 1, 5010, 5010.25});
      // Waiting for the flush before the next tick keeps ticks from being merged into one
      // publication, so 300 ticks give at least 300 publications.
      engine.FlushAsync().waitForFinished();
    }
  });
  // Blocks the UI thread with no event loop running, so notifications queued for the control pile
  // up until the caller processes events. The join also keeps the borrowed engine reference valid
  // for the producer.
  producer.join();
  QObject::disconnect(counter);
  return published.load();
}

TEST(ChartControlRepaintTest, HundredsOfPublicationsUnderABusyUiThreadGiveOneRepaintPerFlush) {
  const auto engine = test::EngineWithCandles(30);
  FootprintChartControl control;
  ASSERT_TRUE(ShowAttached(control, engine));
  RenderLoad::Take();

  EXPECT_GE(PublishWhileBusy(*engine, 300), 300);
  QCoreApplication::processEvents();
  EXPECT_TRUE(RepaintBatcher::Shared().IsWaiting(&control));
  Settle();

  LoadTotals totals;
  totals.Take();
  EXPECT_EQ(totals.Origin(RepaintBatcher::FlushOrigin), 1);
  EXPECT_EQ(totals.Frames, 1);
}

TEST(ChartControlRepaintTest, AMinimisedControlRepaintsOnceWhenRestored) {
  const auto engine = test::EngineWithCandles(30);
  QWidget window;
  auto* control = new FootprintChartControl();
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(control);
  control->Attach(engine);
  window.resize(640, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Settle();
  EXPECT_TRUE(control->IsOnScreen());

  window.setWindowState(Qt::WindowMinimized);
  QCoreApplication::processEvents();
  EXPECT_FALSE(control->IsOnScreen());
  RenderLoad::Take();
  PublishWhileBusy(*engine, 50);
  // Two whole intervals leave time for a flush if one had been scheduled, so the zeros below mean
  // that none was.
  QTest::qWait(2 * RepaintBatcher::Interval.count());
  LoadTotals minimised;
  minimised.Take();
  EXPECT_EQ(minimised.Frames, 0);
  EXPECT_EQ(minimised.Origin(RepaintBatcher::FlushOrigin), 0);

  window.setWindowState(Qt::WindowNoState);
  LoadTotals restored;
  ASSERT_TRUE(QTest::qWaitFor(
      [&restored] {
        restored.Take();
        return restored.Frames > 0;
      },
      3000));
  Settle();
  restored.Take();
  // The 50 publications missed while minimised come back as one repaint with an origin of its own,
  // not through the batcher.
  EXPECT_EQ(restored.Origin(FootprintChartControl::RepaintMissed), 1);
  EXPECT_EQ(restored.Origin(RepaintBatcher::FlushOrigin), 0);
}

TEST(ChartControlRepaintTest, AHiddenControlRepaintsOnceWhenShownAgain) {
  const auto engine = test::EngineWithCandles(30);
  FootprintChartControl control;
  ASSERT_TRUE(ShowAttached(control, engine));

  control.hide();
  PublishWhileBusy(*engine, 20);
  QCoreApplication::processEvents();
  EXPECT_FALSE(RepaintBatcher::Shared().IsWaiting(&control));
  RenderLoad::Take();
  control.show();
  Settle();
  LoadTotals totals;
  totals.Take();
  EXPECT_EQ(totals.Origin(FootprintChartControl::RepaintMissed), 1);
}

TEST(ChartControlRepaintTest, AnUnchangedFrameIsServedFromTheFrameCache) {
  const auto engine = test::EngineWithCandles(30);
  FootprintChartControl control;
  control.resize(640, 400);
  control.Attach(engine);
  engine->FlushAsync().waitForFinished();  // the ranges the control handed it are applied
  RenderLoad::Take();

  // grab paints at once, without the event loop or a shown window, so each call is one frame: the
  // first is drawn, the second reused.
  const QImage first = control.grab().toImage();
  const QImage second = control.grab().toImage();
  LoadTotals totals;
  totals.Take();
  EXPECT_EQ(totals.Frames, 2);
  EXPECT_EQ(totals.ReusedFrames, 1);
  EXPECT_EQ(first, second);

  // News from the engine makes a new frame, and so does a new chart style.
  PublishWhileBusy(*engine, 1);
  control.grab();
  control.Renderer().Style = core::ChartStyle::Line;
  const QImage line = control.grab().toImage();
  // The totals keep adding up: two more frames make 4, while reused stays at 1, so both were drawn
  // anew.
  totals.Take();
  EXPECT_EQ(totals.Frames, 4);
  EXPECT_EQ(totals.ReusedFrames, 1);
  EXPECT_NE(line, second);
}

TEST(ChartControlRepaintTest, EveryFrameReportsItsTimeToTheStatsSetSinceItWasPrepared) {
  FootprintChartControl control;
  control.resize(640, 400);
  control.Attach(test::EngineWithCandles(30));
  control.grab();
  const auto stats = std::make_shared<RenderStats>();
  control.SetRenderStats(stats);
  control.grab();
  control.grab();  // the same frame again, from the cache
  EXPECT_EQ(stats->Samples().size(), 2u);
}

TEST(ChartControlRepaintTest, MacroEventsAreInTheFrameOnlyWhileShown) {
  FootprintChartControl control;
  control.resize(640, 400);
  control.Attach(test::EngineWithCandles(30));
  control.grab();
  RenderLoad::Take();
  struct Step {
    const char* name;
    std::function<void()> change;
    bool new_frame;
  };
  const auto events = std::make_shared<const std::vector<core::MacroEvent>>(
      std::vector<core::MacroEvent>{{"IPC", "USD", test::FirstOpen + 600, "High", "3.1%", "3.0%"}});
  // The steps build on each other, as each frame is compared with the one before, so their order
  // matters. Dropping the events while they are hidden leaves the frame equal, and it is reused.
  const Step steps[] = {
      {"events set", [&] { control.SetMacroEvents(events); }, true},
      {"nothing changed", [] {}, false},
      {"events hidden", [&] { control.SetShowMacroEvents(false); }, true},
      {"other events while hidden", [&] { control.SetMacroEvents(nullptr); }, false},
  };
  for (const Step& step : steps) {
    step.change();
    control.grab();
    LoadTotals totals;
    totals.Take();
    EXPECT_EQ(totals.Frames, 1) << step.name;
    EXPECT_EQ(totals.ReusedFrames, step.new_frame ? 0 : 1) << step.name;
  }
}

TEST(ChartControlRepaintTest, WithTheBarTimerShownTheChartRepaintsEverySecond) {
  const auto engine = test::EngineWithCandles(30);
  FootprintChartControl control;
  ASSERT_TRUE(ShowAttached(control, engine));
  control.SetTimerSettings(core::BarTimerSettings{});
  RenderLoad::Take();
  // No publication arrives: only the one-second tick asks the batcher.
  LoadTotals totals;
  // The flush can be counted before the frame it asks for is painted, so both counts are awaited;
  // totals collects them across polls.
  ASSERT_TRUE(QTest::qWaitFor(
      [&totals] {
        totals.Take();
        return totals.Origin(RepaintBatcher::FlushOrigin) > 0 && totals.Frames > 0;
      },
      3000));
}

TEST(ChartControlRepaintTest, AFrameWiderThanTheCacheLimitIsDrawnEveryTime) {
  const auto engine = test::EngineWithCandles(30);
  FootprintChartControl control;
  control.resize(FrameCache::MaxPixels + 1, 120);
  control.Attach(engine);
  RenderLoad::Take();
  control.grab();
  control.grab();
  LoadTotals totals;
  totals.Take();
  EXPECT_EQ(totals.Frames, 2);
  EXPECT_EQ(totals.ReusedFrames, 0);
}

TEST(ChartControlRepaintTest, WithoutCandlesToShowTheControlIsFilledWithTheBackground) {
  FootprintChartControl control;
  control.resize(60, 60);  // narrower than the price axis
  // There are candles, yet no room for a column beside the axis, so the control just fills itself
  // and has no layout.
  control.Attach(test::EngineWithCandles(5));
  const QImage image = control.grab().toImage();
  EXPECT_EQ(image.pixelColor(30, 30), QColor(FootprintChartControl::EmptyBackground));
  EXPECT_FALSE(control.Layout().has_value());
}

}  // namespace
}  // namespace vc::app
