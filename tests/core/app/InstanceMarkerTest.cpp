#include <gtest/gtest.h>

#include <QFile>
#include <QLockFile>

#include "core/app/InstanceMarker.h"
#include "core/util/AppLog.h"
#include "core/util/DataFolder.h"
#include "core/util/RunLogFiles.h"
#include "support/LogFileReader.h"
#include "support/TempDataFolder.h"

namespace vc::core {
namespace {

using vc::test::CountLinesWith;
using vc::test::ReadLogLines;

class InstanceMarkerTest : public ::testing::Test {
 protected:
  void SetUp() override { log_ = AppLog::Configure(RunLogFiles::FolderIn(DataFolder())); }
  void TearDown() override {
    InstanceMarker::Release();
    AppLog::Shutdown();
  }

  static bool MarkerFileExists() {
    return QFile::exists(QString::fromStdString(InstanceMarker::Path()));
  }

  vc::test::TempDataFolder data_;
  std::string log_;
};

TEST_F(InstanceMarkerTest, HoldsAFileInTheDataFolderUntilReleased) {
  EXPECT_EQ(InstanceMarker::Path(), DataFile("VelmorinCharts.Instance.lock"));
  EXPECT_FALSE(InstanceMarker::IsHeld());
  InstanceMarker::Hold();
  EXPECT_TRUE(InstanceMarker::IsHeld());
  EXPECT_TRUE(MarkerFileExists());
  InstanceMarker::Release();
  EXPECT_FALSE(InstanceMarker::IsHeld());
  EXPECT_FALSE(MarkerFileExists());
  InstanceMarker::Release();  // again: nothing happens
  EXPECT_EQ(CountLinesWith(ReadLogLines(log_), " WARNING "), 0);
}

TEST_F(InstanceMarkerTest, ASecondInstanceIsNotRefusedButWarned) {
  QLockFile other(QString::fromStdString(InstanceMarker::Path()));
  ASSERT_TRUE(other.tryLock(0));
  InstanceMarker::Hold();
  EXPECT_FALSE(InstanceMarker::IsHeld());
  const auto lines = ReadLogLines(log_);
  EXPECT_EQ(CountLinesWith(lines, " WARNING  ["), 1);
  EXPECT_EQ(CountLinesWith(lines, "] Otra instancia de VelmorinCharts está en marcha"), 1);
  InstanceMarker::Release();
  EXPECT_TRUE(MarkerFileExists());  // the other instance's mark stays
}

TEST_F(InstanceMarkerTest, AMarkLeftByADeadProcessIsTakenOver) {
  QFile stale(QString::fromStdString(InstanceMarker::Path()));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write("2147483000\nvelmorincharts\n\n");  // a process id that does not run
  stale.close();
  InstanceMarker::Hold();
  EXPECT_TRUE(InstanceMarker::IsHeld());
  EXPECT_EQ(CountLinesWith(ReadLogLines(log_), " WARNING "), 0);
}

}  // namespace
}  // namespace vc::core
