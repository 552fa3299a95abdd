/*
 * Exercises the file helpers on a real Linux file system. New content goes to a temporary sibling
 * that is then renamed over the target, so a write that fails leaves the old target whole.
 * Failures come from real causes, such as a link to /dev/full, a file size limit or a folder in
 * the target's place, and from injected faults tied to a path and an operation. Further tests
 * cover the lock that makes two writers of one sibling take turns, and the backup that is made
 * once.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/FileFaults.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each gets its own folder and the same file
// names can be used again without clashes. QTemporaryDir removes the folder when the fixture is
// destroyed.
class AtomicFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const {
    return (fs::path(dir_.path().toStdString()) / name).string();
  }
  static void WriteRaw(const std::string& path, const std::string& content) {
    // The unnamed stream closes at the end of the statement, so the content is in the file before
    // the method returns.
    std::ofstream(path, std::ios::binary) << content;
  }
  // A missing file gives nullopt, and value() then throws, so it fails the test and cannot pass
  // for an empty file.
  static std::string Content(const std::string& path) { return ReadFileIfExists(path).value(); }

  QTemporaryDir dir_;
};

TEST_F(AtomicFileTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  const std::string path = PathOf("prefs.json");
  EXPECT_EQ(ReadFileIfExists(path), std::nullopt);
  WriteFileAtomically(path, "first");
  EXPECT_EQ(Content(path), "first");
  WriteFileAtomically(path, std::string(200000, 'x'));
  EXPECT_EQ(Content(path), std::string(200000, 'x'));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(AtomicFileTest, AReplacementKeepsTheAccessRightsOfTheFileItReplaces) {
  const std::string path = PathOf("connections.json");
  WriteRaw(path, "old");
  // Under a usual umask of 022 a new file would get 0644, so 0600 on the result can only come from
  // the replaced file.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  WriteFileAtomically(path, "new");
  EXPECT_EQ(Content(path), "new");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicFileTest, TemporarySiblingNames) {
  EXPECT_EQ(TempSiblingPath("/d/preferences.json"), "/d/preferences.json.tmp");
  // Here the extension is replaced, not added to: hedge.json gives hedge.tmp, where
  // TempSiblingPath would give hedge.json.tmp. A name without an extension simply gains .tmp.
  EXPECT_EQ(TempSiblingReplacingExtension("/d/hedge.json"), "/d/hedge.tmp");
  EXPECT_EQ(TempSiblingReplacingExtension("/d/strategies_main.json"), "/d/strategies_main.tmp");
  EXPECT_EQ(TempSiblingReplacingExtension("/d/noext"), "/d/noext.tmp");
  const std::string path = PathOf("hedge.json");
  WriteFileAtomically(path, "{}", TempSiblingReplacingExtension(path));
  EXPECT_EQ(Content(path), "{}");
  EXPECT_FALSE(fs::exists(PathOf("hedge.tmp")));
}

TEST_F(AtomicFileTest, AReplacementCanKeepTheLastWriteTimeOfItsSource) {
  const std::string path = PathOf("favorites.json");
  WriteRaw(path, "old");
  // Going back about 30 hours keeps the expected time well apart from the one the write itself
  // would leave.
  const fs::file_time_type source_time =
      fs::last_write_time(path) - std::chrono::hours(30) + std::chrono::milliseconds(250);
  WriteFileAtomically(path, "copied", TempSiblingPath(path), source_time);
  EXPECT_EQ(Content(path), "copied");
  EXPECT_EQ(fs::last_write_time(path), source_time);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(AtomicFileTest, AFullDeviceIsReportedAndTheTargetIsUntouched) {
  const std::string path = PathOf("prefs.json");
  WriteRaw(path, "old");
  // Every write to /dev/full fails as on a full disk.
  fs::create_symlink("/dev/full", path + ".tmp");
  EXPECT_THROW(WriteFileAtomically(path, "new content"), FileError);
  EXPECT_EQ(Content(path), "old");
}

TEST_F(AtomicFileTest, AShortWriteIsNeverReportedAsSuccess) {
  const std::string path = PathOf("prefs.json");
  WriteRaw(path, "old");
  // The file size limit makes the kernel accept only part of the write, then refuse the rest.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process. When it is ignored, a write past the limit fails with
    // EFBIG, which the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Of the 100 bytes, 10 fit and the rest are refused. The limit is set in the child only, so
    // the test process can go on writing files.
    const rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    bool threw = false;
    try {
      WriteFileAtomically(path, std::string(100, 'n'));
    } catch (const FileError&) {
      threw = true;
    }
    // _exit runs no destructors or exit handlers, so the child does not delete the temporary
    // folder that the parent still checks. The exit status carries the result, since a failed
    // expectation in the child would not reach the parent.
    _exit(threw ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write was reported as a success";
  EXPECT_EQ(Content(path), "old");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(AtomicFileTest, AnInjectedFaultFailsLikeTheSystemAndTouchesNothing) {
  const std::string path = PathOf("prefs.json");
  WriteRaw(path, "old");
  {
    // The fault lasts as long as this object, which is why it sits in a block of its own.
    InjectedFileFault denied(FileOperation::Write, path, EACCES);
    try {
      WriteFileAtomically(path, "new");
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_TRUE(IsAccessDenied(error));
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
    }
    EXPECT_EQ(Content(path), "old");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    // Reads and other files are not affected.
    EXPECT_EQ(Content(path), "old");
    WriteFileAtomically(PathOf("other.json"), "x");
  }
  // The fault ended with the block, so the same write to the same path now goes through.
  WriteFileAtomically(path, "new");
  EXPECT_EQ(Content(path), "new");
}

TEST_F(AtomicFileTest, AnInjectedFaultReachesEveryThreadAndMayBeOfAnyType) {
  const std::string path = PathOf("a/../prefs.json");  // the same file, named otherwise
  WriteRaw(PathOf("prefs.json"), "old");
  InjectedFileFault io(FileOperation::Read, PathOf("prefs.json"), EIO);
  // Both faults cover the same read. The reader expects logic_error and not the EIO failure, so
  // the fault made last takes precedence.
  InjectedFileFault odd(FileOperation::Read, PathOf("prefs.json"),
                        std::make_exception_ptr(std::logic_error("otro fallo")));
  std::thread reader([&] { EXPECT_THROW(ReadFileIfExists(path), std::logic_error); });
  reader.join();
}

TEST_F(AtomicFileTest, AFailedRenameLeavesTheTemporaryFileBesideTheTarget) {
  const std::string path = PathOf("target");
  // A regular file cannot be renamed over a folder, so the temporary file is written in full and
  // only the last step fails.
  fs::create_directories(path + "/inside");
  EXPECT_THROW(WriteFileAtomically(path, "new"), FileError);
  EXPECT_EQ(Content(path + ".tmp"), "new");
}

// Whether some process waits for a lock on the file: Linux lists waiters in /proc/locks, "->"
// before the kind of lock, the file as "major:minor:inode".
bool SomeoneWaitsToLock(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  // The colon and the space mark the ends of the number: inode 12 becomes ":12 ", which matches
  // neither ":123 " nor ":512 ".
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  }
  return false;
}

TEST_F(AtomicFileTest,
       AWriterWaitsForAnotherProcessOnTheTemporarySiblingAndNeverWritesIntoItsFile) {
  const std::string path = PathOf("preferences.json");
  const std::string sibling = path + ".tmp";
  WriteRaw(path, "old");
  // Another writer has written the sibling and holds it.
  const int other = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::write(other, "theirs", 6), 6);
  // A flock lock belongs to the open file description, not to the process. The writer thread opens
  // the sibling for itself, so it blocks on this lock just as another process would.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  // Until join, use EXPECT and not ASSERT: an early return would destroy a joinable std::thread,
  // which terminates the program.
  std::thread writer([&] { EXPECT_NO_THROW(WriteFileAtomically(path, "mine")); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool waited = false;
  // The assignment is intended: it keeps the last answer for the check after the join. The
  // deadline stops the loop from hanging if the writer never waits for the lock.
  while (!(waited = SomeoneWaitsToLock(sibling)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The other writer finishes: its file becomes the target, then it lets go.
  ::rename(sibling.c_str(), path.c_str());
  // Read while the lock is still held, so the writer cannot have replaced the target yet. Closing
  // the descriptor afterwards releases the lock.
  const std::string between = Content(path);
  ::close(other);
  // The file the writer waited on has become the target by now. Writing into it would alter the
  // target in place and leave no sibling to rename, so the writer has to start again with a new
  // one.
  writer.join();
  EXPECT_TRUE(waited);
  EXPECT_EQ(between, "theirs");
  EXPECT_EQ(Content(path), "mine");
  EXPECT_FALSE(fs::exists(sibling));
}

TEST_F(AtomicFileTest, ReadingAFolderIsAnError) {
  // Only a missing file, or one in a missing folder, reads as nullopt. Something that exists but
  // cannot be read as a file throws.
  EXPECT_THROW(ReadFileIfExists(dir_.path().toStdString()), FileError);
  EXPECT_EQ(ReadFileIfExists(PathOf("missing/inner.json")), std::nullopt);
}

TEST_F(AtomicFileTest, CreatesParentFolders) {
  const std::string path = PathOf("a/b/c.json");
  CreateParentFolders(path);
  EXPECT_TRUE(fs::is_directory(PathOf("a/b")));
}

TEST_F(AtomicFileTest, TheOriginalIsBackedUpOnceAndNeverReplaced) {
  const std::string path = PathOf("prefs.json");
  // With no original there is nothing to copy: the result is false and no empty backup appears,
  // which would block the real one later.
  EXPECT_FALSE(BackupOriginalOnce(path));
  EXPECT_FALSE(fs::exists(BackupOriginalPath(path)));

  WriteRaw(path, "hand made");
  EXPECT_TRUE(BackupOriginalOnce(path));
  EXPECT_EQ(Content(path + ".bak-original"), "hand made");

  WriteRaw(path, "program made");
  // False here means that a backup already exists. The first copy stays, even though the file has
  // changed since.
  EXPECT_FALSE(BackupOriginalOnce(path));
  EXPECT_EQ(Content(path + ".bak-original"), "hand made");
}

TEST_F(AtomicFileTest, AFailedBackupLeavesNoPartialCopy) {
  const std::string path = PathOf("prefs.json");
  WriteRaw(path, "hand made");
  fs::create_symlink("/dev/full", BackupOriginalPath(path) + ".tmp");
  EXPECT_THROW(BackupOriginalOnce(path), FileError);
  EXPECT_FALSE(fs::exists(BackupOriginalPath(path)));
  // The link to /dev/full must no longer be in the way at the temporary name, or this second
  // attempt would fail like the first.
  EXPECT_TRUE(BackupOriginalOnce(path));
  EXPECT_EQ(Content(BackupOriginalPath(path)), "hand made");
}

}  // namespace
}  // namespace vc::core
