// The application object runs under the program's own Qt application, look and log, so start-up
// failures are logged where the program logs them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "VelmorinCharts.App/Styles/Theme.h"
#include "app/GuardedApplication.h"
#include "core/util/AppLog.h"
#include "support/PendingWork.h"
#include "support/TsanSuppressions.h"

int main(int argc, char** argv) {
  // Test discovery runs this program without the test environment: stay off any display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test reaches the internet: downloads of public data stay off unless a test turns them on.
  if (!qEnvironmentVariableIsSet("VELMORINCHARTS_OFFLINE")) qputenv("VELMORINCHARTS_OFFLINE", "1");
  vc::app::GuardedApplication application(argc, argv);
  vc::app::Theme::Apply(application);
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir logs;
  vc::core::AppLog::Configure(logs.path().toStdString());
  const int result = vc::test::AfterAllTests(RUN_ALL_TESTS());
  vc::core::AppLog::Shutdown();
  return result;
}
