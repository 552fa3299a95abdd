/*
 * Checks the functions that open the local stores: they create a missing folder, back up a file
 * that already exists, and return null instead of throwing when the file cannot be opened. A last
 * test fixes which exceptions count as storage failures.
 */
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>

#include "storage/LocalStores.h"
#include "storage/StorageFailure.h"

namespace vc::storage {
namespace {

class LocalStoresTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const {
    return QDir(dir_.path()).filePath(QString::fromUtf8(name)).toStdString();
  }
  QTemporaryDir dir_;
};

TEST_F(LocalStoresTest, OpensInANewFolderAndBacksUpAnExistingFileOnce) {
  const std::string path = PathOf("data/ticks.sqlite");
  auto first = OpenTickStore(path);
  ASSERT_TRUE(first);
  EXPECT_FALSE(std::filesystem::exists(path + ".bak-original"));  // nothing to copy yet
  first->Save("ES", std::vector<core::Tick>{core::Tick{100, 4500, 1}});

  // This open finds a file, so the backup is made now, and it holds the tick saved above although
  // the first store is still open.
  auto second = OpenTickStore(path);
  ASSERT_TRUE(second);
  EXPECT_EQ(TickStore(path + ".bak-original").Load("ES", 0, 1000).size(), 1u);

  const std::string history = PathOf("data/history.sqlite");
  // The returned cache is destroyed at the end of each statement. The first call creates the file,
  // the second finds it and copies it.
  ASSERT_TRUE(OpenHistoryCache(history));
  ASSERT_TRUE(OpenHistoryCache(history));
  EXPECT_TRUE(std::filesystem::exists(history + ".bak-original"));
}

TEST_F(LocalStoresTest, AStoreThatCannotOpenIsAbsent) {
  const std::string path = PathOf("ticks.sqlite");
  // A folder in the file's place is something SQLite cannot open, whatever the user's rights.
  std::filesystem::create_directory(path);
  EXPECT_EQ(OpenTickStore(path), nullptr);
  EXPECT_EQ(OpenHistoryCache(path), nullptr);
}

TEST(StorageFailureTest, TellsStorageFailuresFromFaults) {
  EXPECT_TRUE(IsStorageFailure(StorageIoError("x")));
  EXPECT_TRUE(IsStorageFailure(SQLite::Exception("database is locked", 5)));
  EXPECT_TRUE(IsStorageFailure(
      std::filesystem::filesystem_error("x", std::make_error_code(std::errc::permission_denied))));
  EXPECT_TRUE(IsStorageFailure(std::ios_base::failure("x")));
  // SQLite::Exception and the two standard I/O errors above also derive from std::runtime_error,
  // so a test for that base class would wrongly accept the plain one below.
  EXPECT_FALSE(IsStorageFailure(std::logic_error("x")));
  EXPECT_FALSE(IsStorageFailure(std::runtime_error("x")));
}

}  // namespace
}  // namespace vc::storage
