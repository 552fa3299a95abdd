/*
 * Tests keeping a copy of a file whose content could not be understood. SetAsideUnreadable returns
 * the path of the copy, or nullopt if there is no file or the copy fails, and leaves the original
 * in place. The name is the preferred suffix if that is free, otherwise one built from the time
 * given. The tests run in a temporary directory, with a captured log to check the warnings.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "core/util/AtomicFile.h"
#include "core/util/FileFaults.h"
#include "core/util/SetAsideUnreadable.h"
#include "support/CapturedLog.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

const QDateTime kNow(QDate(2025, 3, 14), QTime(9, 26, 53));

class SetAsideUnreadableTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const {
    return (fs::path(dir_.path().toStdString()) / name).string();
  }
  static void Write(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string Content(const std::string& path) {
    return ReadFileIfExists(path).value_or("<none>");
  }
  size_t FileCount() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir_.path().toStdString()), fs::directory_iterator()));
  }

  QTemporaryDir dir_;
  // PathOf reads dir_, so dir_ has to stay declared before this member.
  std::string path_ = PathOf("prefs.json");
  test::CapturedLog log_;
};

TEST_F(SetAsideUnreadableTest, CopiesUnderTheSuffixOrElseUnderTheTimeAndLogsIt) {
  Write(path_, "{roto");
  EXPECT_EQ(SetAsideUnreadable(path_, ".corrupt", kNow), path_ + ".corrupt");
  EXPECT_EQ(Content(path_ + ".corrupt"), "{roto");
  EXPECT_EQ(Content(path_), "{roto");  // a copy: the store decides what becomes of the file

  Write(path_, "[otro");  // the suffix is taken by another content
  EXPECT_EQ(SetAsideUnreadable(path_, ".corrupt", kNow), path_ + ".unreadable-20250314-092653");
  Write(path_, "tercero");
  // With no suffix given and the same second already taken by "[otro", a counter is added, so no
  // earlier copy is overwritten.
  EXPECT_EQ(SetAsideUnreadable(path_, {}, kNow), path_ + ".unreadable-20250314-092653-2");
  EXPECT_EQ(Content(path_ + ".corrupt"), "{roto");
  EXPECT_EQ(Content(path_ + ".unreadable-20250314-092653"), "[otro");
  EXPECT_EQ(Content(path_ + ".unreadable-20250314-092653-2"), "tercero");
  // One warning for each of the three copies made.
  EXPECT_EQ(log_.Count(" WARNING  ["), 3);
  EXPECT_EQ(log_.Count("] El fichero " + path_ + " no se puede leer; se guarda una copia en " +
                       path_ + ".corrupt"),
            1);
}

// The content decides, not the name. The later calls pass other times, and one also a free suffix,
// yet both return the path of the first copy.
TEST_F(SetAsideUnreadableTest, TheSameContentIsKeptOnce) {
  Write(path_, "{roto");
  const std::optional<std::string> first = SetAsideUnreadable(path_, {}, kNow);
  ASSERT_TRUE(first);
  EXPECT_EQ(SetAsideUnreadable(path_, {}, kNow.addSecs(60)), first);
  EXPECT_EQ(SetAsideUnreadable(path_, ".corrupt", kNow.addSecs(120)), first);
  // The original and its single copy.
  EXPECT_EQ(FileCount(), 2u);
  // Finding an existing copy logs nothing new, so reading the same bad file again and again does
  // not fill the log.
  EXPECT_EQ(log_.Count("no se puede leer; se guarda una copia"), 1);
}

TEST_F(SetAsideUnreadableTest, NoFileGivesNothingAndAFailedCopyIsLoggedNotThrown) {
  EXPECT_EQ(SetAsideUnreadable(path_, ".corrupt", kNow), std::nullopt);
  EXPECT_EQ(FileCount(), 0u);

  Write(path_, "{roto");
  // Makes the write of the copy fail as a full disk would. The caller sees only nullopt, as for a
  // missing file; the log line is what tells the two apart.
  InjectedFileFault full(FileOperation::Write, path_ + ".corrupt", ENOSPC);
  EXPECT_EQ(SetAsideUnreadable(path_, ".corrupt", kNow), std::nullopt);
  EXPECT_EQ(log_.Count("] No se pudo guardar una copia del fichero ilegible " + path_), 1);
  EXPECT_EQ(Content(path_), "{roto");
}

}  // namespace
}  // namespace vc::core
