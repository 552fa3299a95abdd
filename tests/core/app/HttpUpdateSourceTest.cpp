#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <future>
#include <thread>

#include "core/app/HttpUpdateSource.h"
#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "support/LocalHttpServer.h"
#include "support/LogFileReader.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;
using test::HttpAnswer;
using test::HttpFraming;
using test::LocalHttpServer;

// A made-up installer a few blocks long, so a download takes several reads.
std::string InstallerBytes() {
  std::string bytes;
  for (int i = 0; bytes.size() < 300000; ++i) bytes += "bloque " + std::to_string(i) + "\n";
  return bytes;
}

std::string Sha256OfText(const std::string& text, const fs::path& scratch) {
  WriteFileAtomically(scratch.string(), text);
  return UpdateManifest::Sha256Of(scratch.string());
}

class HttpUpdateSourceTest : public ::testing::Test {
 protected:
  HttpUpdateSource Source(std::string_view channel = "stable") {
    return HttpUpdateSource(client_, server_.Url("/updates/"), channel);
  }
  UpdateManifest Manifest(const std::string& name, const std::string& body) {
    return {"1.2.0", name, Sha256OfText(body, fs::path(dir_.path().toStdString()) / name), ""};
  }
  fs::path Staging() const { return fs::path(dir_.path().toStdString()) / "staging"; }

  // The message of the InstallerCopyException StageInstaller throws.
  std::string StageError(const HttpUpdateSource& source, const UpdateManifest& manifest) {
    try {
      source.StageInstaller(manifest, Staging().string(), nullptr, {});
      return "(no error)";
    } catch (const InstallerCopyException& error) {
      return error.what();
    }
  }

  QTemporaryDir dir_;
  LocalHttpServer server_;
  std::shared_ptr<HttpClient> client_ = std::make_shared<HttpClient>();
};

TEST_F(HttpUpdateSourceTest, ReadsTheManifestOfItsChannelInThisPlatformsFolder) {
  server_.Answer(
      "/updates/linux/beta/latest.json",
      {.Headers = {{"Content-Type", "application/json; charset=utf-8"}},
       .Body = R"({"version":"1.3.0-beta.1","installer":"VelmorinCharts-Setup-1.3.0.exe",)"
               R"("sha256":"ABCD","notes":"Órdenes nuevas"})"});
  const HttpUpdateSource source = Source(" Beta ");
  EXPECT_EQ(source.Channel(), "beta");
  EXPECT_EQ(source.BaseUrl(), server_.Url("/updates/linux"));
  EXPECT_EQ(source.ReadManifest(), (UpdateManifest{"1.3.0-beta.1", "VelmorinCharts-Setup-1.3.0.exe",
                                                   "abcd", "Órdenes nuevas"}));
  ASSERT_FALSE(server_.Requests().empty());
  EXPECT_EQ(server_.Requests().back().Method, "GET");
  EXPECT_EQ(server_.Requests().back().Target, "/updates/linux/beta/latest.json");

  // The character set the server names decides how the text is read.
  server_.Answer("/updates/linux/beta/latest.json",
                 {.Headers = {{"Content-Type", "application/json; charset=ISO-8859-1"}},
                  .Body = "{\"version\":\"1.3.0\",\"installer\":\"a.exe\",\"sha256\":\"x\","
                          "\"notes\":\"\xD3rdenes\"}"});
  EXPECT_EQ(source.ReadManifest()->Notes, "Órdenes");
}

TEST_F(HttpUpdateSourceTest, AnythingButAValidManifestGivesNone) {
  const std::string valid = R"({"version":"1.2.0","installer":"a.exe","sha256":"x"})";
  const HttpAnswer answers[] = {
      {.Status = 404, .Body = valid},
      {.Status = 500},
      {.Body = R"({"version":"1.2.0","installer":"a.exe"})"},
      {.Body = "<html>portal cautivo</html>"},
      {.Body = R"({"version":"1.2.0","installer":"../a.exe","sha256":"x"})"},
      {.Status = 302, .Headers = {{"Location", "http://updates.example.com/latest.json"}}},
  };
  const HttpUpdateSource source = Source();
  for (const HttpAnswer& answer : answers) {
    server_.Answer("/updates/linux/stable/latest.json", answer);
    EXPECT_EQ(source.ReadManifest(), std::nullopt) << answer.Status << " " << answer.Body;
  }
  server_.Answer("/updates/linux/stable/latest.json", {.Body = valid});
  EXPECT_NE(source.ReadManifest(), std::nullopt);
}

TEST_F(HttpUpdateSourceTest, AServerThatDoesNotAnswerInTimeGivesNone) {
  server_.Answer("/updates/linux/stable/latest.json",
                 {.Body = "{}", .Delay = std::chrono::minutes(5)});
  const HttpUpdateSource source(client_, server_.Url("/updates"), "stable", std::nullopt,
                                std::chrono::milliseconds(200));
  EXPECT_EQ(source.ReadManifest(), std::nullopt);

  // Nobody listening at all.
  int closed_port = 0;
  {
    LocalHttpServer gone;
    closed_port = gone.Port();
  }
  const HttpUpdateSource unreachable(client_, "http://127.0.0.1:" + std::to_string(closed_port),
                                     "stable");
  EXPECT_EQ(unreachable.ReadManifest(), std::nullopt);
}

TEST_F(HttpUpdateSourceTest, AnAddressWithoutHttpsIsNotUsed) {
  const std::string log =
      AppLog::Configure((fs::path(dir_.path().toStdString()) / "logs").string());
  const HttpUpdateSource plain(client_, "http://user:secret@updates.example.com/", "stable");
  const HttpUpdateSource other(client_, "ftp://127.0.0.1/", "stable");
  EXPECT_EQ(plain.ReadManifest(), std::nullopt);
  EXPECT_EQ(plain.ReadManifest(), std::nullopt);
  EXPECT_EQ(other.ReadManifest(), std::nullopt);
  EXPECT_EQ(plain.UnavailableMessage(),
            "No se pudo leer el servidor de actualizaciones. Comprueba la conexión a internet.");
  const std::string error = StageError(plain, {"1.2.0", "a.exe", "x", ""});
  EXPECT_EQ(error.rfind("No se pudo descargar el instalador: ", 0), 0u) << error;
  AppLog::Shutdown();

  const std::vector<std::string> lines = test::ReadLogLines(log);
  EXPECT_EQ(test::CountLinesWith(lines, "la direccion debe ser https: "), 2);
  EXPECT_EQ(test::CountLinesWith(lines, "http://updates.example.com/linux"), 1);
  EXPECT_EQ(test::CountLinesWith(lines, "secret"), 0);
  EXPECT_EQ(HttpUpdateSource::DefaultBaseUrl().rfind("https://", 0), 0u);
}

TEST_F(HttpUpdateSourceTest, StagesTheInstallerWithItsNameEscaped) {
  const std::string body = InstallerBytes();
  server_.Answer("/updates/linux/releases/VelmorinCharts%20Setup%20%C3%B1%2B1.exe", {.Body = body});
  const UpdateManifest manifest = Manifest("VelmorinCharts Setup ñ+1.exe", body);
  std::vector<std::pair<int64_t, int64_t>> progress;
  const std::string path = Source().StageInstaller(
      manifest, Staging().string(),
      [&](int64_t copied, int64_t total) { progress.emplace_back(copied, total); }, {});

  EXPECT_EQ(server_.Requests().back().Target,
            "/updates/linux/releases/VelmorinCharts%20Setup%20%C3%B1%2B1.exe");
  EXPECT_EQ(path, (Staging() / "VelmorinCharts Setup ñ+1.exe").string());
  EXPECT_EQ(ReadFileIfExists(path), body);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), (std::pair<int64_t, int64_t>(body.size(), body.size())));
  for (size_t i = 1; i < progress.size(); ++i) {
    EXPECT_LT(progress[i - 1].first, progress[i].first);
    EXPECT_LE(progress[i].first - progress[i - 1].first,
              static_cast<int64_t>(HttpUpdateSource::BlockBytes));
  }
}

TEST_F(HttpUpdateSourceTest, AnAnswerWithoutLengthReportsTotalZero) {
  const std::string body = InstallerBytes();
  for (HttpFraming framing : {HttpFraming::Chunked, HttpFraming::Close}) {
    server_.Answer("/updates/linux/releases/a.exe",
                   {.Body = body, .Framing = framing, .ChunkBytes = 7000});
    std::vector<int64_t> totals;
    int64_t copied = 0;
    const std::string path = Source().StageInstaller(Manifest("a.exe", body), Staging().string(),
                                                     [&](int64_t count, int64_t total) {
                                                       copied = count;
                                                       totals.push_back(total);
                                                     },
                                                     {});
    EXPECT_EQ(ReadFileIfExists(path), body);
    EXPECT_EQ(copied, static_cast<int64_t>(body.size()));
    EXPECT_EQ(totals, std::vector<int64_t>(totals.size(), 0));
  }
}

TEST_F(HttpUpdateSourceTest, AnUpperCaseDigestMatches) {
  const std::string body = "instalador";
  server_.Answer("/updates/linux/releases/a.exe", {.Body = body});
  UpdateManifest manifest = Manifest("a.exe", body);
  std::transform(manifest.InstallerSha256.begin(), manifest.InstallerSha256.end(),
                 manifest.InstallerSha256.begin(), [](char c) { return std::toupper(c); });
  EXPECT_EQ(ReadFileIfExists(Source().StageInstaller(manifest, Staging().string(), nullptr, {})),
            body);
}

TEST_F(HttpUpdateSourceTest, AFailedDownloadDeletesThePartialFile) {
  const std::string body = InstallerBytes();
  const UpdateManifest manifest = Manifest("a.exe", body);
  const fs::path target = Staging() / "a.exe";
  fs::create_directories(Staging());
  struct Case {
    HttpAnswer answer;
    std::string expected;  // the start of the message
  };
  const Case cases[] = {
      {{.Body = body + "x"},
       "El instalador descargado no coincide con el publicado. Reintenta en unos minutos."},
      {{.Status = 404},
       "No se pudo descargar el instalador: el servidor respondió 404 (Not Found)"},
  };
  for (const Case& c : cases) {
    server_.Answer("/updates/linux/releases/a.exe", c.answer);
    WriteFileAtomically(target.string(), "copia anterior");
    const std::string error = StageError(Source(), manifest);
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    EXPECT_FALSE(fs::exists(target)) << c.expected;
  }

  // Nobody listening: the request itself fails.
  int closed_port = 0;
  {
    LocalHttpServer gone;
    closed_port = gone.Port();
  }
  const HttpUpdateSource unreachable(client_, "http://127.0.0.1:" + std::to_string(closed_port),
                                     "stable");
  WriteFileAtomically(target.string(), "copia anterior");
  const std::string error = StageError(unreachable, manifest);
  EXPECT_EQ(error.rfind("No se pudo descargar el instalador: ", 0), 0u) << error;
  EXPECT_GT(error.size(), std::string("No se pudo descargar el instalador: ").size());
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(HttpUpdateSourceTest, ACancelledDownloadDeletesThePartialFile) {
  const std::string body = InstallerBytes();
  server_.Answer("/updates/linux/releases/a.exe", {.Body = body, .HoldAfter = 100000});
  std::stop_source stop;
  std::promise<void> started;
  std::atomic<bool> first = true;
  const HttpUpdateSource source = Source();
  auto staging = std::async(std::launch::async, [&] {
    return source.StageInstaller(
        Manifest("a.exe", body), Staging().string(),
        [&](int64_t, int64_t) {
          if (first.exchange(false)) started.set_value();
        },
        stop.get_token());
  });
  started.get_future().wait();
  EXPECT_TRUE(fs::exists(Staging() / "a.exe"));
  stop.request_stop();
  EXPECT_THROW(staging.get(), OperationCanceledError);
  EXPECT_FALSE(fs::exists(Staging() / "a.exe"));
}

}  // namespace
}  // namespace vc::core
