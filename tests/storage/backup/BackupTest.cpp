/*
 * Checks the one-time copy of a SQLite database to a backup path. CreateBackupOnce returns true
 * only when it made the copy, returns false when there is no source or something already holds the
 * destination, and throws when the source stays locked. The tests build small databases in a
 * temporary folder, run the backup, then look at the row in the copy and at any temporary files
 * left beside it. Its optional callback runs between attempts, which lets a test release a lock at
 * a chosen moment without sleeping.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "storage/DatabaseBackup.h"
#include "storage/TickStore.h"

namespace vc::storage {
namespace {

class BackupTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const {
    return QDir(dir_.path()).filePath(QString::fromUtf8(name)).toStdString();
  }
  // A rollback-journal database with one row holding `value`.
  void MakeSource(int value) {
    // The connection closes on return, so no lock is left on the source. Calling again replaces
    // the row, which is how a test changes the source after a backup.
    SQLite::Database db(source_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE IF NOT EXISTS t (v INTEGER)");
    db.exec("DELETE FROM t");
    db.exec("INSERT INTO t VALUES (" + std::to_string(value) + ")");
  }
  // SQLiteCpp opens read-only by default, so a missing file throws here instead of being created
  // empty.
  int ValueIn(const std::string& path) const {
    SQLite::Database db(path);
    return db.execAndGet("SELECT v FROM t").getInt();
  }

  bool NoTemporaryFiles() const {
    return QDir(dir_.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty();
  }

  // The order matters: source_ is built by PathOf, which reads dir_, and backup_ is built from
  // source_.
  QTemporaryDir dir_;
  std::string source_ = PathOf("history.sqlite");
  std::string backup_ = source_ + ".bak-original";
};

TEST_F(BackupTest, MissingSourceMakesNoCopy) {
  EXPECT_FALSE(CreateBackupOnce(source_, backup_));
  EXPECT_FALSE(std::filesystem::exists(backup_));
  EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(BackupTest, CopiesOnceAndNeverOverwrites) {
  MakeSource(1);
  EXPECT_TRUE(CreateBackupOnce(source_, backup_));
  EXPECT_EQ(ValueIn(backup_), 1);
  EXPECT_TRUE(NoTemporaryFiles());

  // The source now holds 2, so a backup still reading 1 proves that no second copy was made.
  MakeSource(2);
  EXPECT_FALSE(CreateBackupOnce(source_, backup_));
  EXPECT_EQ(ValueIn(backup_), 1);
}

TEST_F(BackupTest, CopiesLeftBehindByEarlierRunsDoNotGetInTheWay) {
  MakeSource(3);
  // The leftovers sit at the backup path plus ".tmp" and ".4242.tmp" and hold junk. The copy must
  // neither fail on them nor take their content. Whether they are removed is left open.
  for (const char* leftover : {".tmp", ".4242.tmp"}) {
    QFile junk(QString::fromStdString(backup_ + leftover));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
  }
  EXPECT_TRUE(CreateBackupOnce(source_, backup_));
  EXPECT_EQ(ValueIn(backup_), 3);
}

TEST_F(BackupTest, ABackupThatAppearsWhileCopyingIsKeptAndTheCopyDropped) {
  MakeSource(1);
  // A link to nowhere: absent when the copy starts, yet in the way of its final move, as a
  // backup made meanwhile by a second instance would be.
  const std::string target = PathOf("elsewhere");
  std::filesystem::create_symlink(target, backup_);
  EXPECT_FALSE(CreateBackupOnce(source_, backup_));
  // The link must still be a link, and its target still absent: the final move neither replaced it
  // nor wrote through it.
  EXPECT_TRUE(std::filesystem::is_symlink(backup_));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_TRUE(NoTemporaryFiles());
}

// Any file in the way counts, even one that is no database; its content is not judged.
TEST_F(BackupTest, AnExistingFileAtTheDestinationIsKeptAsItIs) {
  MakeSource(1);
  {
    QFile file(QString::fromStdString(backup_));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not mine to replace");
  }
  EXPECT_FALSE(CreateBackupOnce(source_, backup_));
  QFile file(QString::fromStdString(backup_));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("not mine to replace"));
}

TEST_F(BackupTest, CopiesATickDatabaseInTheWriteAheadJournal) {
  const std::string ticks = PathOf("ticks.sqlite");
  // The store stays open during the backup. In write-ahead mode a committed row may still be in
  // the separate journal file, so copying the main file alone could miss it.
  TickStore store(ticks);
  store.Save("ES", std::vector<core::Tick>{core::Tick{100, 4500, 1}});
  EXPECT_TRUE(CreateBackupOnce(ticks, ticks + ".bak-original"));
  EXPECT_EQ(TickStore(ticks + ".bak-original").Load("ES", 0, 1000),
            (std::vector<core::Tick>{core::Tick{100, 4500, 1}}));
}

TEST_F(BackupTest, ABusySourceIsRetried) {
  MakeSource(7);
  SQLite::Database writer(source_, SQLite::OPEN_READWRITE);
  writer.exec("BEGIN EXCLUSIVE");  // readers of a rollback-journal file now get "busy"
  // Attempt 1 is busy, pause 1; attempt 2 is busy, pause 2 commits; attempt 3 copies. Hence two
  // pauses.
  int pauses = 0;
  const bool copied = CreateBackupOnce(source_, backup_, [&] {
    if (++pauses == 2) writer.exec("COMMIT");  // the writer is done after the second attempt
  });
  EXPECT_TRUE(copied);
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(ValueIn(backup_), 7);
}

TEST_F(BackupTest, ASourceBusyForEightAttemptsFails) {
  MakeSource(7);
  SQLite::Database writer(source_, SQLite::OPEN_READWRITE);
  writer.exec("BEGIN EXCLUSIVE");
  int pauses = 0;
  try {
    CreateBackupOnce(source_, backup_, [&] { ++pauses; });
    FAIL() << "the backup should have given up";
  } catch (const SQLite::Exception& error) {
    EXPECT_EQ(error.getErrorCode(), SQLITE_BUSY);
  }
  // Pauses fall between attempts and none follows the last: 8 attempts give 7.
  EXPECT_EQ(pauses, kBackupAttempts - 1);
  EXPECT_FALSE(std::filesystem::exists(backup_));
  writer.exec("COMMIT");
}

}  // namespace
}  // namespace vc::storage
