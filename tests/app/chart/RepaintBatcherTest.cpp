/*
 * Checks that repaint requests are collected per control and released together on a timer tick.
 * Request queues a control and starts the timer; Flush repaints what waits and stops it, unless a
 * recent pan holds everything back. Paints are counted on real widgets, and RenderLoad shows which
 * charts the flush asked for. Most of the timing runs on a hand-moved clock, and the last test
 * uses the real timer.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "VelmorinCharts.App/chart/RepaintBatcher.h"
#include "VelmorinCharts.App/diagnostics/RenderLoad.h"
#include "app/chart/ChartTestHelpers.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using Clock = RepaintBatcher::Clock;

// A batcher on a clock the test moves by hand; Flush stands for the timer's ticks.
struct ManualBatcher {
  Clock::time_point now = Clock::time_point() + 1h;
  // The lambda reads now through this, so a copy or move of the struct would leave the batcher on
  // the first object's clock.
  RepaintBatcher batcher{[this] { return now; }};
};

// A chart without requests has no map entry, which counts as 0 here.
int64_t FlushRequestsOf(const RenderLoad::Period& period, int32_t chart) {
  const auto found = period.RequestsByChart.find(chart);
  return found == period.RequestsByChart.end() ? 0 : found->second;
}

TEST(RepaintBatcherTest, RequestsBeforeATickGiveOneRepaintPerControl) {
  ManualBatcher manual;
  test::PaintCounter first;
  test::PaintCounter second;
  test::ShowAndSettle(first);
  test::ShowAndSettle(second);
  // Showing the widgets may itself be counted, so the period is restarted just before the requests
  // under test.
  RenderLoad::Take();

  manual.batcher.Request(&first, 71);
  manual.now += 10ms;
  manual.batcher.Request(&first, 71);
  manual.batcher.Request(&second, 72);
  EXPECT_TRUE(manual.batcher.TimerRunning());
  EXPECT_TRUE(manual.batcher.IsWaiting(&first));
  EXPECT_EQ(first.Paints(), 0);

  manual.now += 240ms;
  manual.batcher.Flush();
  EXPECT_FALSE(manual.batcher.TimerRunning());
  EXPECT_FALSE(manual.batcher.IsWaiting(&first));
  // The repaint reaches the widget through the event loop, so the paints have to be waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.Paints() == 1 && second.Paints() == 1; }));
  const RenderLoad::Period period = RenderLoad::Take();
  EXPECT_EQ(FlushRequestsOf(period, 71), 1);
  EXPECT_EQ(FlushRequestsOf(period, 72), 1);
  // Requests are counted when flushed, not when queued: the two for chart 71 become one, and
  // FlushOrigin is the only origin.
  ASSERT_EQ(period.RequestsByOrigin.size(), 1u);
  EXPECT_EQ(period.RequestsByOrigin[0].first, RepaintBatcher::FlushOrigin);

  // A flush with nothing waiting repaints nothing; the next request starts the timer again.
  manual.batcher.Flush();
  EXPECT_FALSE(manual.batcher.TimerRunning());
  manual.batcher.Request(&second, 72);
  EXPECT_TRUE(manual.batcher.TimerRunning());
}

TEST(RepaintBatcherTest, PanningHoldsRepaintsUntil300MsAfterTheLastPanStep) {
  ManualBatcher manual;
  test::PaintCounter control;
  test::ShowAndSettle(control);
  EXPECT_FALSE(manual.batcher.UserPannedRecently());

  manual.batcher.Request(&control, 73);
  for (int step = 0; step < 4; ++step) {  // a pan step every 100 ms across several ticks
    manual.batcher.NotePan();
    manual.now += 100ms;
    // Each tick comes 100 ms after a pan step, inside the 300 ms hold, so the control stays queued
    // and the timer must keep running to try again.
    manual.batcher.Flush();
    EXPECT_TRUE(manual.batcher.IsWaiting(&control));
    EXPECT_TRUE(manual.batcher.TimerRunning());
  }
  manual.now += 199ms;  // 299 ms after the last step
  manual.batcher.Flush();
  EXPECT_TRUE(manual.batcher.IsWaiting(&control));
  manual.now += 1ms;
  // At exactly 300 ms the hold is over.
  EXPECT_FALSE(manual.batcher.UserPannedRecently());
  manual.batcher.Flush();
  EXPECT_FALSE(manual.batcher.IsWaiting(&control));
  EXPECT_TRUE(QTest::qWaitFor([&] { return control.Paints() == 1; }));
}

TEST(RepaintBatcherTest, AControlDestroyedWhileWaitingIsSkipped) {
  ManualBatcher manual;
  auto control = std::make_unique<test::PaintCounter>();
  manual.batcher.Request(control.get(), 74);
  // The batcher still has the control queued here, so Flush must notice its destruction instead of
  // using the old pointer.
  control.reset();
  RenderLoad::Take();
  manual.batcher.Flush();
  EXPECT_EQ(FlushRequestsOf(RenderLoad::Take(), 74), 0);
}

TEST(RepaintBatcherTest, TheSharedTimerFlushesByItself) {
  test::PaintCounter control;
  test::ShowAndSettle(control);
  RepaintBatcher batcher;
  batcher.Request(&control, 75);
  // Nobody calls Flush here. The 5000 ms is only an upper limit for the wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return control.Paints() == 1; }, 5000));
  EXPECT_FALSE(batcher.TimerRunning());
}

}  // namespace
}  // namespace vc::app
