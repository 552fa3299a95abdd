// The program's tests run under the program's own application object, so the event-loop guard
// is the one the program uses.
#include <gtest/gtest.h>

#include "app/GuardedApplication.h"
#include "support/PendingWork.h"
#include "support/TsanSuppressions.h"

int main(int argc, char** argv) {
  // Test discovery runs the executable without the tests' environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test reaches the internet: downloads of public data stay off unless a test turns them on.
  if (!qEnvironmentVariableIsSet("VELMORINCHARTS_OFFLINE")) qputenv("VELMORINCHARTS_OFFLINE", "1");
  vc::app::GuardedApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return vc::test::AfterAllTests(RUN_ALL_TESTS());
}
