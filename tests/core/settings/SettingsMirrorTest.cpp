/*
 * Exercises the copying of settings files between the local data folder and a shared folder, in
 * both directions. A file travels when its source is newer than the target by more than a
 * tolerance and its content is accepted; the copy takes over the source's time, which stops it
 * from travelling back. The later tests drive the service around these copies in its order of use:
 * pull at startup, start pushing, push at exit. They also cover an absent drive and failures
 * during a push.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/settings/SettingsMirror.h"
#include "core/settings/SettingsMirrorService.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileFaults.h"
#include "support/CapturedLog.h"
#include "support/TempDataFolder.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Gives each test its own temporary root with a data folder and a path for the shared one.
// Shared() only builds the path: neither it nor its parent "drive" exists until a test creates
// them, which the mount tests rely on.
class SettingsMirrorTest : public ::testing::Test {
 protected:
  std::string Data() const { return data_.DataFolder(); }
  std::string Shared() const { return (fs::path(data_.Root()) / "drive" / "ajustes").string(); }
  static std::string In(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
  }
  // Writes the file with a last-write time `age` before a fixed instant.
  void Write(const std::string& folder, const std::string& name, const std::string& text,
             milliseconds age = milliseconds(0)) const {
    fs::create_directories(folder);
    std::ofstream(In(folder, name), std::ios::binary) << text;
    fs::last_write_time(In(folder, name), base_ - age);
  }
  static std::string Text(const std::string& path) {
    // The placeholder text makes a missing file show up as an ordinary mismatch in the comparison.
    return ReadFileIfExists(path).value_or("(sin fichero)");
  }

  test::TempDataFolder data_;
  // Lies an hour in the past, so the negative ages used below, such as -seconds(10), give a file
  // newer than the others without putting its time in the future.
  const fs::file_time_type base_ = fs::file_time_type::clock::now() - std::chrono::hours(1);
};

TEST_F(SettingsMirrorTest, PullCopiesOnlyFilesNewerByMoreThanTheTolerance) {
  // The local hotkeys are one second older than the shared ones, which is within the tolerance, so
  // they stay. The favorites are two seconds older, which is enough for a copy.
  Write(Data(), "hotkeys.json", R"({"bindings": {"a": "local"}})", seconds(1));
  Write(Shared(), "hotkeys.json", R"({"bindings": {"a": "shared"}})");
  Write(Data(), "favorites.json", R"({"favorites": ["local"]})", seconds(2));
  Write(Shared(), "favorites.json", R"({"favorites": ["shared"]})");
  Write(Data(), "drawings.json", R"({"ES": ["local"]})");
  Write(Shared(), "drawings.json", R"({"ES": ["older"]})", seconds(5));
  Write(Shared(), "indicators-side1.json", R"({"sma": {}})", seconds(9));

  // The two written files are the favorites and the indicators, which had no local file at all.
  // The shared drawings are five seconds older than the local ones and stay behind.
  EXPECT_EQ(SettingsMirror::Pull(Shared(), Data()),
            (SettingsTransferResult{.Written = 2, .Refused = {}}));
  EXPECT_EQ(Text(In(Data(), "hotkeys.json")), R"({"bindings": {"a": "local"}})");
  EXPECT_EQ(Text(In(Data(), "favorites.json")), R"({"favorites": ["shared"]})");
  EXPECT_EQ(Text(In(Data(), "favorites.json.bak-original")), R"({"favorites": ["local"]})");
  EXPECT_EQ(Text(In(Data(), "drawings.json")), R"({"ES": ["local"]})");
  EXPECT_EQ(Text(In(Data(), "indicators-side1.json")), R"({"sma": {}})");
  // A backup is made only where a local file was replaced, and here there was none.
  EXPECT_FALSE(fs::exists(In(Data(), "indicators-side1.json.bak-original")));
  EXPECT_FALSE(fs::exists(In(Data(), "favorites.json.tmp")));

  // The copy carries its source's time, so nothing travels back.
  EXPECT_EQ(fs::last_write_time(In(Data(), "favorites.json")),
            fs::last_write_time(In(Shared(), "favorites.json")));
  EXPECT_EQ(SettingsMirror::Push(Data(), Shared()),
            (SettingsTransferResult{.Written = 1, .Refused = {}}));  // only the newer drawings
  EXPECT_EQ(Text(In(Shared(), "drawings.json")), R"({"ES": ["local"]})");
  EXPECT_EQ(SettingsMirror::Push(Data(), Shared()).Written, 0);
  EXPECT_EQ(SettingsMirror::Pull(Shared(), Data()).Written, 0);

  // A later change is pulled again; the first original is never replaced.
  Write(Shared(), "favorites.json", R"({"favorites": ["again"]})", -seconds(3));
  // The shared file is now three seconds newer than the local copy, which carries the earlier
  // shared time.
  EXPECT_EQ(SettingsMirror::Pull(Shared(), Data()).Written, 1);
  EXPECT_EQ(Text(In(Data(), "favorites.json.bak-original")), R"({"favorites": ["local"]})");
}

TEST_F(SettingsMirrorTest, NeverMirrorsTheWindowLayoutOrOtherFiles) {
  for (const char* name : {"workspace.json", "workspace.net.json", "connections.json", "hedge.json",
                           "preferences.json"}) {
    Write(Shared(), name, R"({"windows": []})");
    // The prefixed names stand for unrelated files in the data folder, which must not be pushed
    // either.
    Write(Data(), std::string("local-") + name, "{}");
  }
  Write(Data(), "workspace.net.json", R"({"windows": []})");
  EXPECT_EQ(SettingsMirror::Pull(Shared(), Data()).Written, 1);  // preferences.json
  EXPECT_FALSE(fs::exists(In(Data(), "workspace.json")));
  EXPECT_FALSE(fs::exists(In(Data(), "connections.json")));
  const std::string other_shared = In(data_.Root(), "other-drive");
  // The data folder now also holds the pulled preferences, the one file here that may travel. The
  // target folder did not exist before the push.
  EXPECT_EQ(SettingsMirror::Push(Data(), other_shared).Written, 1);  // preferences.json
  EXPECT_FALSE(fs::exists(In(other_shared, "workspace.net.json")));
}

// A damaged shared file never replaces a working local one, and a damaged local file never
// replaces the shared copy the other computers read.
TEST_F(SettingsMirrorTest, LeavesOutFilesTheirReaderRefuses) {
  // Ten seconds older than the shared file, so the time alone would let the shared one win. Only
  // its cut-off JSON keeps it out.
  Write(Data(), "hotkeys.json", R"({"bindings": {}})", seconds(10));
  Write(Shared(), "hotkeys.json", R"({"bindings": {"close_a)");
  Write(Shared(), "preferences.json", "[]");
  Write(Shared(), "favorites.json", R"({"favorites": []})");
  EXPECT_EQ(
      SettingsMirror::Pull(Shared(), Data()),
      (SettingsTransferResult{.Written = 1, .Refused = {"preferences.json", "hotkeys.json"}}));
  EXPECT_EQ(Text(In(Data(), "hotkeys.json")), R"({"bindings": {}})");
  // A refused file must leave no trace, so the content has to be checked before the original is
  // backed up.
  EXPECT_FALSE(fs::exists(In(Data(), "hotkeys.json.bak-original")));

  // An empty local file, ten seconds newer than the shared one, is refused on the way out as well.
  // Without the check it would overwrite the shared copy.
  Write(Data(), "hotkeys.json", "", -seconds(10));
  EXPECT_EQ(SettingsMirror::Push(Data(), Shared()).Refused,
            (std::vector<std::string>{"hotkeys.json"}));
  EXPECT_EQ(Text(In(Shared(), "hotkeys.json")), R"({"bindings": {"close_a)");
}

TEST_F(SettingsMirrorTest, PullWithoutSharedFolderCopiesNothing) {
  Write(Data(), "hotkeys.json", R"({"bindings": {}})");
  EXPECT_EQ(SettingsMirror::Pull(Shared(), Data()), SettingsTransferResult{});
  EXPECT_FALSE(fs::exists(Shared()));
}

TEST_F(SettingsMirrorTest, TheSharedFolderCountsOnlyWhenItsDriveIsMounted) {
  EXPECT_EQ(SettingsMirror::SharedFolderIfDriveMounted(std::nullopt), std::nullopt);
  EXPECT_EQ(SettingsMirror::SharedFolderIfDriveMounted(""), std::nullopt);
  // The path is configured, but its parent folder does not exist yet, which counts as a drive that
  // is not mounted.
  EXPECT_EQ(SettingsMirror::SharedFolderIfDriveMounted(Shared()), std::nullopt);
  fs::create_directories(fs::path(Shared()).parent_path());
  // The parent alone is enough: the shared folder itself is still missing and may be created by a
  // later push.
  EXPECT_EQ(SettingsMirror::SharedFolderIfDriveMounted(Shared()), Shared());
  // For a path ending in a slash, parent_path() of the standard library gives the folder itself,
  // which does not exist here. The check has to look past the slash, yet returns the text
  // unchanged.
  EXPECT_EQ(SettingsMirror::SharedFolderIfDriveMounted(Shared() + "/"), Shared() + "/");

  qputenv(SettingsMirror::DriveFolderVariable.data(), QByteArray::fromStdString(Shared()));
  EXPECT_EQ(SettingsMirror::DriveFolder(), Shared());
  // An empty variable counts the same as an unset one. The environment belongs to the whole
  // process, so the test removes the variable at its end.
  qputenv(SettingsMirror::DriveFolderVariable.data(), "");
  EXPECT_EQ(SettingsMirror::DriveFolder(), std::nullopt);
  qunsetenv(SettingsMirror::DriveFolderVariable.data());
  EXPECT_EQ(SettingsMirror::DriveFolder(), std::nullopt);
}

TEST_F(SettingsMirrorTest, ServicePullsAtStartAndPushesAtExit) {
  fs::create_directories(fs::path(Shared()).parent_path());
  Write(Shared(), "preferences.json", R"({"cross_trading": false})");
  SettingsMirrorService service(Shared());
  service.PullAtStartup(Data());
  EXPECT_EQ(Text(In(Data(), "preferences.json")), R"({"cross_trading": false})");

  service.StartPushing(Data(), QCoreApplication::instance());
  EXPECT_TRUE(service.IsPushing());
  Write(Data(), "hotkeys.json", R"({"bindings": {}})", -seconds(1));
  // The final push copies the new hotkeys and also ends the pushing state.
  service.PushAtExit();
  EXPECT_FALSE(service.IsPushing());
  EXPECT_EQ(Text(In(Shared(), "hotkeys.json")), R"({"bindings": {}})");
}

TEST_F(SettingsMirrorTest, ServiceWithoutMountedDriveDoesNothing) {
  Write(Data(), "hotkeys.json", R"({"bindings": {}})");
  // Two ways of having no drive: no folder configured, and a configured one whose parent is
  // missing. In neither may the service create the drive folder itself.
  for (const std::optional<std::string>& drive :
       {std::optional<std::string>(), std::optional<std::string>(Shared())}) {
    SettingsMirrorService service(drive);
    service.PullAtStartup(Data());
    service.StartPushing(Data(), QCoreApplication::instance());
    EXPECT_FALSE(service.IsPushing());
    service.PushAtExit();
    EXPECT_FALSE(fs::exists(In(data_.Root(), "drive")));
  }
}

TEST_F(SettingsMirrorTest, ServicePushLogsFailuresInsteadOfThrowing) {
  Write(Data(), "hotkeys.json", R"({"bindings": {}})");
  // A regular file stands where the parent folder should be, so the target folder cannot be
  // created. Push takes its folders as arguments and is tried here without a configured drive.
  const std::string file_as_folder = In(data_.Root(), "a-file");
  Write(data_.Root(), "a-file", "x");
  SettingsMirrorService service(std::nullopt);
  EXPECT_EQ(service.Push(Data(), In(file_as_folder, "ajustes")), SettingsTransferResult{});
}

// Not only file errors: a push runs on the pool and at exit, where an escaping failure would be
// thrown again when the program ends.
TEST_F(SettingsMirrorTest, APushCatchesAndLogsFailuresOfEveryKind) {
  Write(Data(), "hotkeys.json", R"({"bindings": {}})");
  fs::create_directories(fs::path(Shared()).parent_path());  // the drive is mounted
  test::CapturedLog log;
  // A logic_error is not a file error, so a handler written only for file errors would let it
  // through.
  InjectedFileFault odd(FileOperation::Write, In(Shared(), "hotkeys.json"),
                        std::make_exception_ptr(std::logic_error("fallo inesperado")));
  SettingsMirrorService service(Shared());
  service.StartPushing(Data(), nullptr);
  ASSERT_TRUE(service.IsPushing());
  EXPECT_EQ(service.Push(Data(), Shared()), SettingsTransferResult{});
  EXPECT_NO_THROW(service.PushAtExit());
  // Two failed pushes, the direct one and the one at exit, each give one error line naming the
  // shared folder.
  EXPECT_EQ(log.Count(" ERROR    ["), 2);
  EXPECT_EQ(log.Count("] No se pudieron guardar los ajustes en " + Shared()), 2);
}

}  // namespace
}  // namespace vc::core
