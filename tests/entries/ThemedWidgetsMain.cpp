#include <gtest/gtest.h>

#include <QApplication>

#include "VelmorinCharts.App/Styles/Theme.h"
#include "support/PendingWork.h"
#include "support/TsanSuppressions.h"

// The entry of the widget test programs: widgets need an application, and the theme is applied so
// dialogs and windows look as they do in use.
int main(int argc, char** argv) {
  // Test discovery runs this program without the test environment: stay off any display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test reaches the internet: downloads of public data stay off unless a test turns them on.
  if (!qEnvironmentVariableIsSet("VELMORINCHARTS_OFFLINE")) qputenv("VELMORINCHARTS_OFFLINE", "1");
  QApplication application(argc, argv);
  vc::app::Theme::Apply(application);
  ::testing::InitGoogleTest(&argc, argv);
  return vc::test::AfterAllTests(RUN_ALL_TESTS());
}
