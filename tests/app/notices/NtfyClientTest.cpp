/*
 * Sends notices through NtfyClient to a local HTTP server and checks which requests reach it.
 * Sending is asynchronous, so the tests run Qt events until the server has recorded a request or
 * the returned future has finished, and assert afterwards. The failure tests also direct the
 * application log to a temporary folder and compare line counts, because a notice that cannot be
 * delivered must end its future without logging.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <string>
#include <vector>

#include "VelmorinCharts.App/notices/NtfyClient.h"
#include "core/util/AppLog.h"
#include "support/FutureWait.h"
#include "support/LocalHttpServer.h"
#include "support/LogFileReader.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;

bool RunUntilRequests(const test::LocalHttpServer& server, size_t count) {
  return test::RunEventsUntil([&] { return server.Requests().size() >= count; });
}

// Runs the future's exchange to its end on this (the manager's) thread.
bool RunUntilFinished(const QFuture<void>& future) {
  return test::RunEventsUntil([&] { return future.isFinished(); });
}

TEST(NtfyClientTest, PostsTheNoticeAsCompactEscapedJson) {
  test::LocalHttpServer server;
  server.Answer("/push", test::HttpAnswer{});
  NtfyClient::Send("alertas", server.Url("/push///"), "VelmorinCharts: orden ejecutada",
                   "Compra 1 MES @ 5012.25 · Cuenta <demo> & 'á'");
  ASSERT_TRUE(RunUntilRequests(server, 1));

  const test::HttpRequestRecord request = server.Requests().at(0);
  EXPECT_EQ(request.Method, "POST");
  EXPECT_EQ(request.Target, "/push");
  EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(request.Body,
            R"({"topic":"alertas","title":"VelmorinCharts: orden ejecutada",)"
            R"("message":"Compra 1 MES @ 5012.25 \u00B7 Cuenta \u003Cdemo\u003E \u0026 )"
            R"(\u0027\u00E1\u0027","priority":5,"tags":["rotating_light"]})");
}

TEST(NtfyClientTest, ABlankTopicSendsNothing) {
  test::LocalHttpServer server;
  server.Answer("/", test::HttpAnswer{});
  NtfyClient::Send(" \t", server.Url("/"), "Alarma", "ES cruzó 5000");
  NtfyClient::Send("", server.Url("/"), "Alarma", "ES cruzó 5000");
  // The blank notices leave nothing to wait for, so this one with a real topic serves as a marker:
  // once it has arrived, a single recorded request shows that nothing was sent ahead of it.
  NtfyClient::Send("b", server.Url("/"), "Alarma", "ES cruzó 5000");
  ASSERT_TRUE(RunUntilRequests(server, 1));
  const std::vector<test::HttpRequestRecord> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests.at(0).Body.find(R"("topic":"b")"), std::string::npos);
}

class NtfyClientFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    log_ = core::AppLog::Configure(folder_.path().toStdString());
    // Counted after Configure, so lines written while the log is set up do not count against a
    // test.
    logged_at_start_ = test::ReadLogLines(log_).size();
  }
  // Runs before the fixture's members are destroyed, so the log is shut down while its folder
  // still exists.
  void TearDown() override { core::AppLog::Shutdown(); }

  size_t LinesLoggedSinceStart() const {
    return test::ReadLogLines(log_).size() - logged_at_start_;
  }

  QTemporaryDir folder_;
  std::string log_;
  size_t logged_at_start_ = 0;
};

TEST_F(NtfyClientFailureTest, RefusalsEndSilently) {
  test::LocalHttpServer server;
  server.Answer("/broken", test::HttpAnswer{.Status = 500, .Body = "fallo"});
  for (const std::string path : {"/broken", "/missing"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(RunUntilFinished(NtfyClient::SendAsync("t", server.Url(path), "T", "M")));
  }
  EXPECT_EQ(server.Requests().size(), 2u);

  // In turn: no scheme, no host, a scheme other than HTTP, and an unclosed IPv6 bracket. No events
  // are run here, so the future must already be finished when SendAsync returns.
  for (const std::string address : {"ntfy.sh", "http://", "ftp://127.0.0.1/x", "http://[::1"}) {
    SCOPED_TRACE(address);
    EXPECT_TRUE(NtfyClient::SendAsync("t", address, "T", "M").isFinished());
  }
  EXPECT_EQ(LinesLoggedSinceStart(), 0u);
}

TEST_F(NtfyClientFailureTest, AServerThatNeverAnswersIsGivenUp) {
  test::LocalHttpServer server;
  // Ended when the server stops, long after the notice gave up.
  server.Answer("/lento", test::HttpAnswer{.Delay = std::chrono::minutes(10)});
  // A first notice (refused at once) sets the client up, so that on a loaded machine the one
  // given up on is sent well within its second.
  ASSERT_TRUE(RunUntilFinished(NtfyClient::SendAsync("t", server.Url("/listo"), "T", "M")));
  const QFuture<void> future = NtfyClient::SendAsync("t", server.Url("/lento"), "T", "M", 1s);
  ASSERT_TRUE(RunUntilFinished(future));
  // The future ends on the client's side, which does not prove that the server has recorded the
  // request yet. Two are expected: the set-up notice and the abandoned one.
  EXPECT_TRUE(server.WaitForRequests(2));
  EXPECT_EQ(server.Requests().back().Target, "/lento");
  EXPECT_EQ(LinesLoggedSinceStart(), 0u);
}

}  // namespace
}  // namespace vc::app
