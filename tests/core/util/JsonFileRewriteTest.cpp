/*
 * Tests reading a JSON object that is about to be rewritten, using real files in a temporary
 * directory. Each test puts text at path_, calls ReadJsonObjectToRewrite with a fixed time, then
 * checks the returned object, the file itself and the copies kept beside it. The time is fixed
 * because a copy's name is built from it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>

#include "core/util/AtomicFile.h"
#include "core/util/FileFaults.h"
#include "core/util/JsonFileRewrite.h"
#include "support/UnreadableCopies.h"

namespace vc::core {
namespace {

const QDateTime kNow(QDate(2025, 3, 14), QTime(9, 26, 53));

class JsonFileRewriteTest : public testing::Test {
 protected:
  std::string Text() const { return ReadFileIfExists(path_).value_or("<none>"); }

  QTemporaryDir dir_;
  // Built from dir_, so it has to stay declared after it.
  std::string path_ = (std::filesystem::path(dir_.path().toStdString()) / "drawings.json").string();
};

TEST_F(JsonFileRewriteTest, AMissingFileReadsAsEmptyAndAnObjectAsItIs) {
  EXPECT_EQ(ReadJsonObjectToRewrite(path_, kNow), Json::object());
  WriteFileAtomically(path_, R"({"ES": [1], "NQ": 1e400})");
  // 1e400 does not fit a double, and here it reads as null instead of failing the whole object.
  EXPECT_EQ(ReadJsonObjectToRewrite(path_, kNow), ParseJson(R"({"ES": [1], "NQ": null})"));
  EXPECT_TRUE(test::UnreadableCopiesOf(path_).empty());
}

TEST_F(JsonFileRewriteTest, AFileThatDoesNotHoldAnObjectIsKeptAsideAndReadsAsEmpty) {
  for (const char* text : {"{\"ES\": [1", "[{\"ES\": []}]", "\"ES\"", ""}) {
    WriteFileAtomically(path_, text);
    EXPECT_EQ(ReadJsonObjectToRewrite(path_, kNow), Json::object()) << text;
    EXPECT_EQ(Text(), text);  // the file is the save's to replace
  }
  // All four copies are made at the same kNow, so none may overwrite another. The list is in byte
  // order of the contents, not in the order they were written.
  EXPECT_EQ(test::UnreadableCopiesOf(path_),
            (std::vector<std::string>{"", "\"ES\"", "[{\"ES\": []}]", "{\"ES\": [1"}));
}

TEST_F(JsonFileRewriteTest, AFileThatCannotBeReadOrKeptAsideFailsTheRead) {
  WriteFileAtomically(path_, R"({"ES": [1]})");
  {
    InjectedFileFault fault(FileOperation::Read, path_, EACCES);
    try {
      ReadJsonObjectToRewrite(path_, kNow);
      FAIL() << "no error";
    } catch (const FileError& error) {
      EXPECT_TRUE(IsAccessDenied(error));
    }
  }
  WriteFileAtomically(path_, "{roto");
  {
    // The fault is tied to this exact path, so the copy has to get this name: 2025-03-14 09:26:53
    // becomes 20250314-092653.
    InjectedFileFault fault(FileOperation::Write, path_ + ".unreadable-20250314-092653", ENOSPC);
    EXPECT_THROW(ReadJsonObjectToRewrite(path_, kNow), FileError);
  }
  EXPECT_TRUE(test::UnreadableCopiesOf(path_).empty());
  EXPECT_EQ(Text(), "{roto");
}

}  // namespace
}  // namespace vc::core
