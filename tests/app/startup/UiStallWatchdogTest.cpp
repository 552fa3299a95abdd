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

using namespace std::chrono_literals;

constexpr auto kDeadline = 30s;

int Count(const std::string& text) {
  return test::CountLinesWith(test::ReadLogLines(core::AppLog::CurrentFile()), text);
}

TEST(UiStallWatchdogTest, ABlockedUiThreadIsReportedOnceAndItsRecoveryMeasured) {
  const std::string stall = " WARNING  [vigilante-ui] Interfaz bloqueada más de 0.7 s";
  const std::string recovery = "] La interfaz se recuperó tras ";
  const int stalls_before = Count(stall);
  const int recoveries_before = Count(recovery);
  UiStallWatchdog watchdog;
  watchdog.Start();

  // The UI thread (this one) runs no timer until the watcher has reported the stall, and then
  // for several more of its checks: however long the stall, it is reported once.
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (Count(stall) == stalls_before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(Count(stall), stalls_before + 1);
  std::this_thread::sleep_for(4 * std::chrono::milliseconds(UiStallWatchdog::WatchMs));
  EXPECT_EQ(Count(stall), stalls_before + 1);

  EXPECT_TRUE(QTest::qWaitFor([&] { return Count(recovery) == recoveries_before + 1; },
                              std::chrono::milliseconds(kDeadline).count()));
  watchdog.Dispose();
  watchdog.Dispose();
}

}  // namespace
}  // namespace vc::app
