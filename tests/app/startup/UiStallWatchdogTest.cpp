#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <string>
#include <thread>

#include "app/UiStallWatchdog.h"
#include "core/util/AppLog.h"
#include "support/LogFileReader.h"

namespace vc::app {
namespace {

int Count(const std::string& text) {
  return test::CountLinesWith(test::ReadLogLines(core::AppLog::CurrentFile()), text);
}

TEST(UiStallWatchdogTest, ABlockedUiThreadIsReportedOnceAndItsRecoveryMeasured) {
  const int stalls_before = Count(" WARNING  [vigilante-ui] Interfaz bloqueada más de 0.7 s");
  const int recoveries_before = Count("] La interfaz se recuperó tras ");
  UiStallWatchdog watchdog;
  watchdog.Start();
  QTest::qWait(250);  // a few heartbeats: a healthy UI thread gives no warning
  EXPECT_EQ(Count("Interfaz bloqueada"), stalls_before);

  // The UI thread (this one) does not run its timers for well over the threshold.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_EQ(Count(" WARNING  [vigilante-ui] Interfaz bloqueada más de 0.7 s"), stalls_before + 1);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Count("] La interfaz se recuperó tras ") == recoveries_before + 1; }, 5000));
  watchdog.Dispose();
  watchdog.Dispose();
}

}  // namespace
}  // namespace vc::app
