/*
 * Drives the download client against a local HTTP server, with a temporary data folder holding the
 * key file and a clock that the tests move by hand. The client posts a symbol with the key, shares
 * one answer per address and symbol for a limited time, and refuses some requests before sending
 * them. The number of requests the server recorded tells a shared answer from a fresh one. The
 * final test gathers failures from several routes and searches their texts and the log for the
 * key.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <exception>
#include <string>
#include <vector>

#include "core/options/RuvuroClient.h"
#include "core/options/RuvuroLevels.h"
#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "core/util/FileFaults.h"
#include "core/util/OfflineSwitch.h"
#include "support/FutureWait.h"
#include "support/LocalHttpServer.h"
#include "support/LogFileReader.h"
#include "support/TempDataFolder.h"

namespace vc::core {
namespace {

using test::HttpAnswer;
using test::HttpRequestRecord;

// Written to the key file by the fixture and later searched for in failure texts and log lines.
constexpr const char* kKey = "sk-ruvuro-7Hq2x9";

// Sets or clears the offline switch for the life of the object.
class OfflineGuard {
 public:
  // The switch is an environment variable, so it affects the whole process. The destructor removes
  // it instead of restoring an earlier value, so guards must not be nested.
  explicit OfflineGuard(const char* value) { qputenv(OfflineSwitch::Variable, value); }
  ~OfflineGuard() { qunsetenv(OfflineSwitch::Variable); }
  OfflineGuard(const OfflineGuard&) = delete;
  OfflineGuard& operator=(const OfflineGuard&) = delete;
};

// The failure of a future, kept whole; null when it succeeded.
std::exception_ptr ErrorOf(const QFuture<std::string>& future) {
  // A future that does not finish in time becomes an error of an unrelated type, so a hang fails
  // the caller's type check instead of blocking the run.
  if (!test::WaitFinished(future)) return std::make_exception_ptr(std::runtime_error("sin fin"));
  try {
    // waitForFinished rethrows the stored exception with its own type; the copy refers to the same
    // computation.
    QFuture<std::string>(future).waitForFinished();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Gives each test its own data folder, server, clock and client, with a key file already in place.
class RuvuroClientTest : public ::testing::Test {
 protected:
  RuvuroClientTest() {
    qunsetenv(OfflineSwitch::Variable);
    QDir().mkpath(QString::fromStdString(data_.DataFolder()));
    // The blanks and line ending around the key are deliberate: the request must carry it trimmed.
    // The folder has to exist before this write.
    WriteFileAtomically(RuvuroLevels::KeyPath(), std::string("  ") + kKey + "  \t\r\n");
    // Numbers its answers, so getting "answer 1" twice proves sharing, while a higher number
    // proves a new request.
    server_.Answer("/primary", [this](const HttpRequestRecord&) {
      return HttpAnswer{.Body = "answer " + std::to_string(++answers_)};
    });
    server_.Answer("/secondary", HttpAnswer{.Body = "secondary"});
  }

  QFuture<std::string> Download(const std::string& path = "/primary",
                                const std::string& symbol = "SPX") {
    return client_.SharedDownload(server_.Url(path), symbol);
  }

  std::string ResultOf(const QFuture<std::string>& future) {
    EXPECT_EQ(test::FailureOf(future), "");
    // Checks for a result first, because asking a failed future for one would throw; the
    // expectation above has already recorded the failure.
    return future.isFinished() && future.resultCount() > 0 ? future.result() : std::string();
  }

  test::TempDataFolder data_;
  test::LocalHttpServer server_;
  std::atomic<int> answers_ = 0;
  // Time in seconds, advanced by the tests so that expiry needs no real waiting.
  std::atomic<double> now_ = 1'000'000;
  // Declared last, so it is destroyed first, while the clock value its lambda reads and the server
  // are still alive.
  RuvuroClient client_{{.Clock = [this] { return now_.load(); }}};
};

TEST_F(RuvuroClientTest, PostsTheSymbolWithTheTrimmedKey) {
  EXPECT_EQ(ResultOf(Download()), "answer 1");
  ASSERT_EQ(server_.Requests().size(), 1u);
  const HttpRequestRecord request = server_.Requests()[0];
  EXPECT_EQ(request.Method, "POST");
  EXPECT_EQ(request.Header("Authorization"), std::string("Bearer ") + kKey);
  EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(request.Body, R"({"symbol":"SPX"})");
  EXPECT_EQ(request.Header("Accept"), std::nullopt);
}

TEST_F(RuvuroClientTest, OneRequestPerAddressAndSymbolForThirtySeconds) {
  EXPECT_EQ(ResultOf(Download()), "answer 1");
  now_ = now_ + 5;
  EXPECT_EQ(ResultOf(Download()), "answer 1");
  EXPECT_EQ(server_.Requests().size(), 1u);

  // Another address or another symbol is a separate entry. The second address has a fixed answer
  // and does not move the counter, so the NDX request gets "answer 2".
  EXPECT_EQ(ResultOf(Download("/secondary")), "secondary");
  EXPECT_EQ(ResultOf(Download("/primary", "NDX")), "answer 2");
  EXPECT_EQ(server_.Requests().size(), 3u);
  EXPECT_EQ(server_.Requests()[2].Body, R"({"symbol":"NDX"})");

  now_ = now_ + 25;  // 30 s after the first request
  // The limit itself counts as expired: 5 + 25 makes exactly 30 seconds, and a new request goes
  // out.
  EXPECT_EQ(ResultOf(Download()), "answer 3");
  EXPECT_EQ(server_.Requests().size(), 4u);
}

TEST_F(RuvuroClientTest, CallersWaitingTogetherShareOneRequest) {
  server_.Answer("/slow", HttpAnswer{.Body = "slow", .Delay = std::chrono::milliseconds(300)});
  std::vector<QFuture<std::string>> waiting;
  // The delay keeps the first request open while the other two calls arrive, so they have to join
  // it instead of finding a finished answer.
  for (int i = 0; i < 3; ++i) waiting.push_back(Download("/slow"));
  for (const auto& future : waiting) EXPECT_EQ(ResultOf(future), "slow");
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(RuvuroClientTest, AFailedRequestIsNotHandedOutAgain) {
  server_.Answer("/primary", HttpAnswer{.Status = 500});
  EXPECT_EQ(test::FailureOf(Download()), "el servidor respondió 500 (Internal Server Error)");
  // The clock has not moved, so a stored failure would still be fresh here; the second request
  // shows that it was dropped.
  server_.Answer("/primary", HttpAnswer{.Body = "again"});
  EXPECT_EQ(ResultOf(Download()), "again");
  EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(RuvuroClientTest, ANoAnswerPastTheLimitFailsAsATimeOut) {
  // The server answers after 30 seconds, far past this 200 ms limit, and the failure must have the
  // time-out type rather than a general request error.
  RuvuroClient quick({.Timeout = std::chrono::milliseconds(200)});
  server_.Answer("/stuck", HttpAnswer{.Body = "late", .Delay = std::chrono::seconds(30)});
  const std::exception_ptr error = ErrorOf(quick.SharedDownload(server_.Url("/stuck"), "SPX"));
  EXPECT_THROW(std::rethrow_exception(error), HttpTimeoutError);
}

TEST_F(RuvuroClientTest, RefusalsComeBeforeTheTableAndSendNothing) {
  EXPECT_EQ(ResultOf(Download()), "answer 1");
  {
    // "answer 1" is still fresh at this point, so being refused shows that the switch is checked
    // before the shared answers.
    const OfflineGuard offline("1");
    const std::exception_ptr error = ErrorOf(Download());
    EXPECT_THROW(std::rethrow_exception(error), InvalidOperationError);
    EXPECT_EQ(test::FailureOf(Download()), "descargas desactivadas");
  }
  {
    // A variable that is set but empty does not switch downloads off.
    const OfflineGuard empty("");
    EXPECT_EQ(ResultOf(Download()), "answer 1");  // still shared
  }
  // Without a key file even a fresh shared answer is withheld, and the request count below stays
  // at 1.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(RuvuroLevels::KeyPath())));
  const std::exception_ptr error = ErrorOf(Download());
  EXPECT_THROW(std::rethrow_exception(error), InvalidOperationError);
  EXPECT_EQ(test::FailureOf(Download()), "falta la clave en " + RuvuroLevels::KeyPath());
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(RuvuroClientTest, TheKeyGoesOnlyOverHttpsOrToThisMachine) {
  // The host lies in a range reserved for documentation and the scheme is plain HTTP, so the
  // client must refuse before the key leaves the machine.
  const std::string outside = "http://192.0.2.10:" + std::to_string(server_.Port()) + "/primary";
  const std::exception_ptr error = ErrorOf(client_.SharedDownload(outside, "SPX"));
  EXPECT_THROW(std::rethrow_exception(error), HttpRequestError);
  EXPECT_EQ(server_.Requests().size(), 0u);
}

TEST_F(RuvuroClientTest, TheKeyIsReadAnewForEveryRequest) {
  EXPECT_EQ(ResultOf(Download()), "answer 1");
  WriteFileAtomically(RuvuroLevels::KeyPath(), "new-key");
  // Asks for another symbol because SPX would be served from the shared answer without reading the
  // key again.
  EXPECT_EQ(ResultOf(Download("/primary", "NDX")), "answer 2");
  EXPECT_EQ(server_.Requests()[1].Header("Authorization"), "Bearer new-key");
}

TEST_F(RuvuroClientTest, TheKeyReachesNoFailureTextAndNoLog) {
  QTemporaryDir logs;
  const std::string log_file = AppLog::Configure(logs.filePath("logs").toStdString());
  // A server that echoes the request back in its error page.
  server_.Answer("/echo", [](const HttpRequestRecord& request) {
    return HttpAnswer{.Status = 500, .Body = request.Header("Authorization").value_or("")};
  });
  server_.Answer("/stuck", HttpAnswer{.Body = "late", .Delay = std::chrono::seconds(30)});
  RuvuroClient quick({.Timeout = std::chrono::milliseconds(200)});

  // Collects one failure per route: an echoed error page, a time-out, a refused address, an
  // unreadable key file, the offline switch, a malformed key and a missing key.
  std::vector<std::exception_ptr> failures;
  failures.push_back(ErrorOf(Download("/echo")));
  failures.push_back(ErrorOf(quick.SharedDownload(server_.Url("/stuck"), "SPX")));
  failures.push_back(ErrorOf(client_.SharedDownload("http://192.0.2.10/primary", "SPX")));
  {
    // Reading the key file fails with a permission error until the block ends; that error must not
    // quote the file's content.
    const InjectedFileFault unreadable(FileOperation::Read, RuvuroLevels::KeyPath(), EACCES);
    failures.push_back(ErrorOf(Download("/primary", "NDX")));
  }
  {
    const OfflineGuard offline("1");
    failures.push_back(ErrorOf(Download("/primary", "GC")));
  }
  // A line break inside the key would split the Authorization header in two. Trimming does not
  // remove it, so the request has to fail.
  WriteFileAtomically(RuvuroLevels::KeyPath(), std::string(kKey) + "\nSecond: header");
  failures.push_back(ErrorOf(Download("/primary", "BTC")));
  ASSERT_TRUE(QFile::remove(QString::fromStdString(RuvuroLevels::KeyPath())));
  failures.push_back(ErrorOf(Download("/primary", "QQQ")));

  for (const std::exception_ptr& failure : failures) {
    // Every route must really have failed, or there would be no text to search.
    ASSERT_NE(failure, nullptr);
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()).find(kKey), std::string::npos) << error.what();
    }
    AppLog::Warning("No se pudo descargar de Ruvuro", failure);
  }
  // Closes the log before it is read back, so that the lines written above are in the file.
  AppLog::Shutdown();
  const std::vector<std::string> lines = test::ReadLogLines(log_file);
  // At least one line per failure must be present, otherwise finding no key would prove nothing.
  EXPECT_GE(lines.size(), failures.size());
  EXPECT_EQ(test::CountLinesWith(lines, kKey), 0);
  // Searches for the beginning of the key as well, which catches a shortened copy that the full
  // search would miss.
  EXPECT_EQ(test::CountLinesWith(lines, "sk-ruvuro"), 0);
}

}  // namespace
}  // namespace vc::core
