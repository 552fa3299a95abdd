/*
 * Checks where updates come from and how an installer reaches the staging folder. The fixture
 * publishes a real installer and manifest into a temporary shared folder, which the folder source
 * then reads, copies and verifies. Further tests set environment variables to see whether the
 * folder or the HTTP source is selected, using a local server to observe requests. The last test
 * covers the small file that remembers a skipped version.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

#include "core/app/HttpUpdateSource.h"
#include "core/app/SkippedVersionStore.h"
#include "core/app/UpdatePlatforms.h"
#include "core/app/UpdateSource.h"
#include "core/app/UpdateSourceSelection.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "support/LocalHttpServer.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for the life of the object.
class EnvironmentVariable {
 public:
  // The pointer to the name is kept as it is, so the name must outlive the object. The old value
  // is copied before the change, because setenv may invalidate what getenv returned.
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* previous = std::getenv(name)) previous_ = previous;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Nested objects for the same variable unwind in reverse order, so each one puts back the value
  // it found.
  ~EnvironmentVariable() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty when the variable did not exist, so that the destructor removes it instead of leaving it
  // set to an empty text.
  std::optional<std::string> previous_;
};

class UpdateSourceTest : public ::testing::Test {
 protected:
  fs::path Root() const { return dir_.path().toStdString(); }
  fs::path Share() const { return Root() / "G" / "updates"; }
  fs::path Staging() const { return Root() / "staging"; }

  // Publishes an installer with the given bytes into the shared folder.
  UpdateManifest Publish(const std::string& name, const std::string& bytes) {
    const fs::path built = Root() / "build" / name;
    fs::create_directories(built.parent_path());
    WriteFileAtomically(built.string(), bytes);
    // The digest is taken from the built file, so the manifest matches the published bytes until a
    // test changes them.
    const UpdateManifest manifest{"1.4.0", name, UpdateManifest::Sha256Of(built.string()),
                                  "Notas de la versión"};
    manifest.Publish(built.string(), Share().string());
    return manifest;
  }

  // Returns the message of a failed copy. Only InstallerCopyException is caught, so a failure of
  // another type fails the test. The call passes no progress callback and a token that is never
  // stopped.
  std::string StageError(const UpdateManifest& manifest) {
    try {
      UpdateSource(Share().string()).StageInstaller(manifest, Staging().string(), nullptr, {});
      return "(no error)";
    } catch (const InstallerCopyException& error) {
      return error.what();
    }
  }

  // Each test gets its own directory, deleted with its contents when the fixture is destroyed.
  QTemporaryDir dir_;
};

TEST_F(UpdateSourceTest, ReadsWhatPublishWrote) {
  const UpdateSource source(Share().string());
  EXPECT_EQ(source.ReadManifest(), std::nullopt);  // no folder yet
  const UpdateManifest manifest = Publish("VelmorinCharts-Setup-1.4.0.exe", "instalador");
  EXPECT_EQ(source.ReadManifest(), manifest);

  const std::string path = (Share() / "latest.json").string();
  // A byte order mark in front of the JSON must not hide the manifest.
  WriteFileAtomically(path, "\xEF\xBB\xBF" + manifest.ToJson());
  EXPECT_EQ(source.ReadManifest(), manifest);
  // This is valid JSON, but the installer is not a bare file name. The source answers with no
  // manifest instead of passing on the parse error.
  WriteFileAtomically(path, R"({"version":"1.4.0","installer":"C:a.exe","sha256":"x"})");
  EXPECT_EQ(source.ReadManifest(), std::nullopt);
  fs::remove(path);
  fs::create_directory(path);  // unreadable as a file
  EXPECT_EQ(source.ReadManifest(), std::nullopt);
  EXPECT_EQ(source.UnavailableMessage(),
            "No se pudo leer la carpeta de actualizaciones (Drive). Comprueba que G: está "
            "disponible.");
}

TEST_F(UpdateSourceTest, StagesACheckedCopyWithProgress) {
  const std::string bytes(2'500'000, 'v');
  const UpdateManifest manifest = Publish("VelmorinCharts-Setup-1.4.0.exe", bytes);
  std::vector<std::pair<int64_t, int64_t>> progress;
  const std::string path =
      UpdateSource(Share().string())
          .StageInstaller(
              manifest, Staging().string(),
              [&](int64_t copied, int64_t total) { progress.emplace_back(copied, total); }, {});
  EXPECT_EQ(path, (Staging() / "VelmorinCharts-Setup-1.4.0.exe").string());
  EXPECT_EQ(ReadFileIfExists(path), bytes);
  const int64_t size = static_cast<int64_t>(bytes.size());
  // 2,500,000 bytes take two full buffers of 1,048,576 and a rest of 402,848. Progress is
  // cumulative and its last call reports the full size.
  EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{
                          {1048576, size}, {2097152, size}, {size, size}}));
}

TEST_F(UpdateSourceTest, ACancelledCopyKeepsItsPartialFile) {
  const UpdateManifest manifest = Publish("a.exe", std::string(2'500'000, 'v'));
  std::stop_source stop;
  EXPECT_THROW(UpdateSource(Share().string())
                   .StageInstaller(
                       manifest, Staging().string(), [&](int64_t, int64_t) { stop.request_stop(); },
                       stop.get_token()),
               OperationCanceledError);
  // The callback asks to stop at its first call, after one buffer is written, so the file holds
  // exactly that much.
  EXPECT_EQ(fs::file_size(Staging() / "a.exe"), UpdateSource::CopyBufferBytes);
}

TEST_F(UpdateSourceTest, AFailedCopySaysWhy) {
  UpdateManifest manifest = Publish("a.exe", "instalador");
  // Replaces the published bytes but not the manifest, so the copy succeeds and then fails the
  // digest check.
  WriteFileAtomically((Share() / "a.exe").string(), "otro instalador");
  EXPECT_EQ(StageError(manifest),
            "El instalador copiado no coincide con el publicado (Drive aun puede estar "
            "sincronizando). Reintenta en unos minutos.");
  // A copy that fails the check is removed, unlike the partial file of a cancelled one.
  EXPECT_FALSE(fs::exists(Staging() / "a.exe"));

  manifest.InstallerFileName = "b.exe";
  const std::string error = StageError(manifest);
  // Only the start is compared, because the rest of the message is the cause of the failed copy.
  // No b.exe was ever published.
  EXPECT_EQ(error.rfind("No se pudo copiar el instalador: ", 0), 0u) << error;
}

TEST_F(UpdateSourceTest, TheFolderOverridesTheServer) {
  const UpdateManifest manifest = Publish("a.exe", "instalador");
  test::LocalHttpServer server;
  const EnvironmentVariable folder(UpdateSourceSelection::FolderVariable, Share().c_str());
  const EnvironmentVariable url(UpdateSourceSelection::UrlVariable, server.Url().c_str());
  const auto source = UpdateSourceSelection::Select(UpdateSourceSelection::FolderFromEnvironment(),
                                                    "beta", std::make_shared<HttpClient>());
  ASSERT_NE(dynamic_cast<UpdateSource*>(source.get()), nullptr);
  EXPECT_EQ(source->ReadManifest(), manifest);
  // With both variables set, the server must not even be contacted.
  EXPECT_TRUE(server.Requests().empty());

  // An empty folder value does not count.
  const EnvironmentVariable empty(UpdateSourceSelection::FolderVariable, "");
  EXPECT_NE(dynamic_cast<HttpUpdateSource*>(
                UpdateSourceSelection::Select(UpdateSourceSelection::FolderFromEnvironment(),
                                              "beta", nullptr)
                    .get()),
            nullptr);
}

TEST_F(UpdateSourceTest, TheServerAddressComesFromTheEnvironmentOrTheBuild) {
  const std::string default_url =
      UpdatePlatforms::UrlIn(HttpUpdateSource::DefaultBaseUrl(), UpdatePlatforms::CurrentFolder);
  auto base_url_with = [](const char* value) {
    // The variable is set only while the lambda runs, so Select has to read it during the call.
    // The address is returned by value and outlives the source.
    const EnvironmentVariable url(UpdateSourceSelection::UrlVariable, value);
    const auto source = UpdateSourceSelection::Select(std::nullopt, "stable", nullptr);
    // Casting to a reference throws std::bad_cast if another kind of source was selected, so a
    // wrong choice fails the test.
    return dynamic_cast<HttpUpdateSource&>(*source).BaseUrl();
  };
  // Unset, empty and blank values all fall back to the built-in address.
  EXPECT_EQ(base_url_with(nullptr), default_url);
  EXPECT_EQ(base_url_with(""), default_url);
  EXPECT_EQ(base_url_with(" \t "), default_url);
  EXPECT_EQ(base_url_with("https://espejo.example.com/vc///"),
            "https://espejo.example.com/vc/linux");

  test::LocalHttpServer server;
  // The path is the base without its extra slashes, then the platform folder, then the channel in
  // lower case, then the manifest name.
  server.Answer("/vc/linux/beta/latest.json",
                {.Body = R"({"version":"2.0.0","installer":"a.exe","sha256":"x"})"});
  const EnvironmentVariable url(UpdateSourceSelection::UrlVariable, (server.Url("/vc//")).c_str());
  const auto source =
      UpdateSourceSelection::Select(std::nullopt, "BETA", UpdateSourceSelection::SharedClient());
  EXPECT_EQ(source->Channel(), "beta");
  EXPECT_EQ(source->ReadManifest()->Version, "2.0.0");
}

TEST(SkippedVersionStoreTest, RemembersOneVersion) {
  QTemporaryDir dir;
  const fs::path data = fs::path(dir.path().toStdString()) / "VelmorinCharts";
  const SkippedVersionStore store(data.string());
  // The data folder does not exist yet. Reading gives an empty text, and the first Skip creates
  // the folder.
  EXPECT_EQ(store.Read(), "");
  store.Skip("1.4.0");
  EXPECT_EQ(ReadFileIfExists((data / "skipped_update.txt").string()), "1.4.0");
  EXPECT_EQ(store.Read(), "1.4.0");
  store.Skip("1.5.0-beta.1");
  EXPECT_EQ(store.Read(), "1.5.0-beta.1");

  // The byte order mark, the leading space and the line break are all stripped on reading.
  WriteFileAtomically((data / "skipped_update.txt").string(), "\xEF\xBB\xBF 1.4.0\r\n");
  EXPECT_EQ(store.Read(), "1.4.0");
  fs::remove(data / "skipped_update.txt");
  fs::create_directory(data / "skipped_update.txt");
  EXPECT_EQ(store.Read(), "");
  // With a directory in place of the file, reading falls back to an empty text, but Skip must
  // report that nothing was saved.
  EXPECT_THROW(store.Skip("1.6.0"), FileError);
}

}  // namespace
}  // namespace vc::core
