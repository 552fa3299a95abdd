#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>
#include <vector>

#include "core/util/Errors.h"
#include "core/util/HttpClient.h"
#include "support/LocalHttpServer.h"

namespace vc::core {
namespace {

using test::HttpAnswer;
using test::HttpFraming;
using test::LocalHttpServer;

// A port whose connections the kernel completes but nobody ever reads: a TLS handshake sent to
// it never gets an answer, nor is the connection closed.
class SilentPort {
 public:
  SilentPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no silent port";
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  int Port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

std::string LargeBody() {
  std::string body;
  for (int i = 0; body.size() < 2'000'000; ++i) body += std::to_string(i) + ",";
  return body;
}

TEST(HttpClientTest, OnlyHttpsOrThisMachineCountsAsSecure) {
  for (const char* url :
       {"https://updates.example.com/x", "HTTPS://a.b", "http://127.0.0.1:8080/",
        "http://127.1.2.3/", "http://localhost/x", "http://LOCALHOST:1", "http://[::1]:80/"}) {
    EXPECT_TRUE(IsSecureOrLoopback(url)) << url;
  }
  for (const char* url :
       {"http://updates.example.com/", "http://128.0.0.1/", "http://[::2]/", "ftp://127.0.0.1/",
        "file:///tmp/x", "https://", "updates.example.com", "", "http://localhost.example.com/"}) {
    EXPECT_FALSE(IsSecureOrLoopback(url)) << url;
  }
}

TEST(HttpClientTest, ABodyArrivesWholeWhateverItsFramingAndTheReadersPace) {
  LocalHttpServer server;
  HttpClient client;
  const std::string body = LargeBody();
  for (HttpFraming framing :
       {HttpFraming::ContentLength, HttpFraming::Chunked, HttpFraming::Close}) {
    server.Answer("/data", {.Body = body, .Framing = framing, .ChunkBytes = 10000});
    const auto response = client.Get(server.Url("/data"));
    EXPECT_EQ(response->Status(), 200);
    EXPECT_EQ(response->ContentLength(), framing == HttpFraming::ContentLength
                                             ? std::optional<int64_t>(body.size())
                                             : std::nullopt);
    // A small buffer makes the reader lag, so the worker has to stop and resume.
    std::string received;
    char buffer[1000];
    while (const size_t count = response->Read(buffer, sizeof buffer))
      received.append(buffer, count);
    EXPECT_EQ(received.size(), body.size());
    EXPECT_TRUE(received == body);
    EXPECT_EQ(response->Read(buffer, sizeof buffer), 0u);
  }
}

TEST(HttpClientTest, ManyThreadsShareOneClient) {
  LocalHttpServer server;
  HttpClient client;
  const std::string body = LargeBody();
  server.Answer("/data", [&](const test::HttpRequestRecord& request) {
    return HttpAnswer{.Body = request.Query + body, .Framing = HttpFraming::Chunked};
  });
  std::vector<std::future<std::string>> results;
  for (int i = 0; i < 6; ++i) {
    results.push_back(std::async(std::launch::async, [&client, &server, i] {
      return client.Get(server.Url("/data?n=" + std::to_string(i)))->ReadAll();
    }));
  }
  for (int i = 0; i < 6; ++i) {
    const std::string received = results[i].get();
    EXPECT_TRUE(received == "n=" + std::to_string(i) + body) << i;
  }
}

TEST(HttpClientTest, RedirectsAreFollowedOnlyWhereTheRequestAllows) {
  LocalHttpServer server;
  HttpClient client;
  server.Answer("/moved", {.Status = 302, .Headers = {{"Location", server.Url("/here")}}});
  server.Answer("/here", {.Body = "aqui"});
  server.Answer("/away", {.Status = 301, .Headers = {{"Location", "http://example.com/x"}}});
  EXPECT_EQ(client.Get(server.Url("/moved"), {.SecureOnly = true})->ReadAll(), "aqui");
  EXPECT_THROW(client.Get(server.Url("/away"), {.SecureOnly = true}), HttpRequestError);
  EXPECT_THROW(client.Get("http://example.com/", {.SecureOnly = true}), HttpRequestError);
}

TEST(HttpClientTest, StatusesAreAnswersAndBrokenTransfersAreErrors) {
  LocalHttpServer server;
  HttpClient client;
  server.Answer("/missing", {.Status = 404, .Body = "no"});
  const auto missing = client.Get(server.Url("/missing"));
  EXPECT_EQ(missing->Status(), 404);
  EXPECT_FALSE(missing->IsSuccess());
  EXPECT_EQ(missing->ReasonPhrase(), "Not Found");
  EXPECT_EQ(missing->ReadAll(), "no");
  try {
    missing->EnsureSuccess();
    ADD_FAILURE() << "a 404 passed";
  } catch (const HttpRequestError& error) {
    EXPECT_STREQ(error.what(), "el servidor respondió 404 (Not Found)");
  }

  // Qt takes a body cut short by the server for a whole one at times, or sends the request
  // again (and then may never finish: the time limit only bounds that). With a stated length
  // the client's own count catches the first, so repeated, every cut shows.
  const std::string body = LargeBody();
  constexpr size_t kSent = 100000;
  server.Answer("/cut", {.Body = body, .CloseAfter = kSent});
  for (int i = 0; i < 10; ++i) {
    EXPECT_THROW(client.Get(server.Url("/cut"), {.Timeout = std::chrono::seconds(20)})->ReadAll(),
                 HttpRequestError);
  }
  // A chunked body has no such count (see HttpResponse): a cut Qt misses gives back what the
  // server sent, never more or other bytes.
  server.Answer("/cut", {.Body = body, .Framing = HttpFraming::Chunked, .CloseAfter = kSent});
  for (int i = 0; i < 10; ++i) {
    try {
      const std::string received =
          client.Get(server.Url("/cut"), {.Timeout = std::chrono::seconds(20)})->ReadAll();
      EXPECT_TRUE(received == body.substr(0, kSent)) << received.size() << " bytes";
    } catch (const HttpRequestError&) {
      // Noticed, as it mostly is.
    }
  }
}

TEST(HttpClientTest, RequestsCarryTheirHeadersAndBodiesStayWithinTheirLimit) {
  LocalHttpServer server;
  HttpClient client;
  server.Answer("/data", {.Body = LargeBody(), .Framing = HttpFraming::Chunked});
  const auto response = client.Get(
      server.Url("/data"), {.Headers = {{"User-Agent", "Probe/1.0"}, {"Accept", "text/csv"}}});
  ASSERT_TRUE(server.WaitForRequests(1));
  const test::HttpRequestRecord request = server.Requests().at(0);
  EXPECT_EQ(request.Header("user-agent"), "Probe/1.0");
  EXPECT_EQ(request.Header("accept"), "text/csv");
  EXPECT_THROW(response->ReadAll(1'000'000), HttpRequestError);
  EXPECT_EQ(client.Get(server.Url("/data"))->ReadText(LargeBody().size()), LargeBody());
}

TEST(HttpClientTest, WaitsEndAtTheTimeLimitOrWhenCancelled) {
  LocalHttpServer server;
  HttpClient client;
  server.Answer("/slow", {.Body = "tarde", .Delay = std::chrono::minutes(5)});
  EXPECT_THROW(client.Get(server.Url("/slow"), {.Timeout = std::chrono::milliseconds(100)}),
               HttpTimeoutError);

  server.Answer("/stalled", {.Body = LargeBody(), .HoldAfter = 1000});
  std::stop_source stop;
  auto reading = std::async(std::launch::async, [&] {
    const auto response = client.Get(server.Url("/stalled"), {}, stop.get_token());
    response->ReadAll();
  });
  ASSERT_TRUE(server.WaitForRequests(2));
  stop.request_stop();
  EXPECT_THROW(reading.get(), OperationCanceledError);
}

TEST(HttpClientTest, TheConnectLimitCoversReachingTheServerNotItsAnswer) {
  using std::chrono::milliseconds;
  LocalHttpServer server;
  HttpClient client;
  // The limit leaves room for a slow, loaded machine to connect (the first request also sets up
  // the client's network thread, so one goes first); the answer comes well after the limit.
  server.Answer("/first", {.Body = "ya"});
  server.Answer("/slow", {.Body = "tarde", .Delay = milliseconds(2500)});
  EXPECT_EQ(client.Get(server.Url("/first"))->ReadAll(), "ya");
  EXPECT_EQ(client.Get(server.Url("/slow"), {.ConnectTimeout = milliseconds(1500)})->ReadAll(),
            "tarde");

  // A peer that takes the connection but never completes the TLS handshake: the request is
  // never sent.
  const SilentPort silent;
  const std::string tls_url = "https://127.0.0.1:" + std::to_string(silent.Port()) + "/x";
  EXPECT_THROW(client.Get(tls_url, {.Timeout = std::chrono::minutes(5),
                                    .ConnectTimeout = milliseconds(200)}),
               HttpTimeoutError);
}

}  // namespace
}  // namespace vc::core
