/*
 * Runs the latency probe against a plain QObject and counts the calls queued to it, pumping the
 * event loop by hand. Samples must arrive between Start and Stop, and a later Stop must return the
 * same list.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <chrono>
#include <thread>

#include "VelmorinCharts.App/diagnostics/UiLatencyProbe.h"
#include "support/Polling.h"

namespace vc::app {
namespace {

// Counts the jobs delivered to the object it watches.
class JobCounter : public QObject {
 public:
  int Jobs = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Queued calls reach their receiver as MetaCall events. Returning false lets the event
    // through, so the probe's job still runs after it is counted.
    if (event->type() == QEvent::MetaCall) ++Jobs;
    return false;
  }
};

TEST(UiLatencyProbeTest, CollectsSamplesWhileRunningAndNoneAfterStop) {
  QObject ui;
  JobCounter counter;
  ui.installEventFilter(&counter);
  UiLatencyProbe probe(&ui);
  probe.Start();
  ASSERT_TRUE(test::Eventually([&] {
    QCoreApplication::processEvents();
    return counter.Jobs >= 3;
  }));
  const std::vector<double> samples = probe.Stop();
  ASSERT_GE(samples.size(), 3u);
  for (const double milliseconds : samples) EXPECT_GE(milliseconds, 0);

  // Jobs still queued at Stop add nothing later.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  QCoreApplication::processEvents();
  EXPECT_EQ(probe.Stop(), samples);
}

}  // namespace
}  // namespace vc::app
