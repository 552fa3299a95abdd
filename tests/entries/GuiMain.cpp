#include <gtest/gtest.h>

#include <QGuiApplication>

#include "support/PendingWork.h"
#include "support/TsanSuppressions.h"

// The entry of the test programs that draw without widgets: fonts need a GUI application; no
// window is ever shown.
int main(int argc, char** argv) {
  // Test discovery runs this program without the test environment: stay off any display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test reaches the internet: downloads of public data stay off unless a test turns them on.
  if (!qEnvironmentVariableIsSet("VELMORINCHARTS_OFFLINE")) qputenv("VELMORINCHARTS_OFFLINE", "1");
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return vc::test::AfterAllTests(RUN_ALL_TESTS());
}
