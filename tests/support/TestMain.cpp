// Default entry of every test executable: a core application so Qt timers, queued calls and
// QFuture continuations work. A test folder that needs widgets defines its own main instead.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/PendingWork.h"
#include "support/TsanSuppressions.h"

int main(int argc, char** argv) {
  // No test reaches the internet: downloads of public data stay off unless a test turns them on.
  if (!qEnvironmentVariableIsSet("VELMORINCHARTS_OFFLINE")) qputenv("VELMORINCHARTS_OFFLINE", "1");
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return vc::test::AfterAllTests(RUN_ALL_TESTS());
}
