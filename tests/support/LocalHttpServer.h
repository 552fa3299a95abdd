#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vc::test {

// A plain HTTP/1.1 server on 127.0.0.1 (port 0, so the system picks a free one) for tests of
// every HTTP peer: update server, push notices, calendar, gamma levels, tick server...
// Each test scripts the answers of its routes and reads back the requests received.
//
//   LocalHttpServer server;
//   server.Answer("/stable/latest.json", {.Body = R"({"version":"1.2.0"})"});
//   server.Answer("/big.bin", {.Body = bytes, .Framing = HttpFraming::Chunked});
//   server.Answer("/ticks", [](const HttpRequestRecord& request) {
//     return HttpAnswer{.Body = "rows for " + request.Query};
//   });
//   ... client code GETs server.Url("/stable/latest.json") ...
//   EXPECT_EQ(server.Requests().at(0).Target, "/stable/latest.json");
//
// A request without a route gets 404 with an empty body. Connections stay open between
// requests (keep-alive) unless the answer closes them; every connection has its own thread,
// so a held or delayed answer does not block the others. The destructor ends every held or
// delayed answer and joins the threads.
enum class HttpFraming {
  ContentLength,  // "Content-Length" header
  Chunked,        // "Transfer-Encoding: chunked", the body in chunks of ChunkBytes
  Close,          // no length at all: the body ends when the server closes the connection
};

struct HttpAnswer {
  int Status = 200;
  std::string Reason;  // empty: the usual phrase of the status
  // Sent as given, after the framing header; a "Content-Type" here replaces the default
  // "application/octet-stream".
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  HttpFraming Framing = HttpFraming::ContentLength;
  size_t ChunkBytes = 4096;
  // Waits this long before the status line (ended early when the server stops).
  std::chrono::milliseconds Delay{0};
  // Sends the headers and this many body bytes, then sends nothing more until the client
  // closes the connection or the server stops: a transfer that stalls half way.
  std::optional<size_t> HoldAfter;
  // Sends the headers and this many body bytes, then closes the connection: a cut transfer.
  std::optional<size_t> CloseAfter;
};

// One request as the server read it.
struct HttpRequestRecord {
  std::string Method;
  std::string Target;  // as sent: path, percent-encoding and query ("/a%20b?x=1")
  std::string Path;    // the target before "?"
  std::string Query;   // the target after "?", "" when there is none
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;  // decoded when the request was sent chunked

  // The first header with this name, ignoring letter case; none when absent.
  std::optional<std::string> Header(std::string_view name) const;
};

class LocalHttpServer {
 public:
  using Handler = std::function<HttpAnswer(const HttpRequestRecord&)>;

  // A guard against hangs in the Wait... helpers, not a timing assertion.
  static constexpr std::chrono::seconds kWaitBound{10};

  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by the path.
  std::string Url(std::string_view path = "") const;

  // Answers every later request whose path (the target before "?", still percent-encoded) is
  // exactly `path`, whatever the method; a later call for the same path replaces the route.
  void Answer(const std::string& path, HttpAnswer answer);
  void Answer(const std::string& path, Handler handler);

  std::vector<HttpRequestRecord> Requests() const;
  // Waits until `count` requests have arrived; false when they did not within kWaitBound.
  bool WaitForRequests(size_t count) const;
  // Connections accepted so far.
  int Connections() const;

 private:
  struct Connection {
    int Fd = -1;
    std::thread Thread;
  };

  void AcceptLoop();
  void Serve(int fd);
  std::optional<HttpRequestRecord> ReadRequest(int fd, std::string& pending);
  // False when the connection must close afterwards.
  bool Send(int fd, const HttpRequestRecord& request, const HttpAnswer& answer);
  // Waits for the time, or until the server stops; false when it stopped.
  bool Pause(std::chrono::milliseconds time) const;
  // Waits until the client closes the connection or the server stops.
  void HoldUntilClosed(int fd) const;
  HttpAnswer AnswerFor(const HttpRequestRecord& request) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Handler> routes_;
  std::vector<HttpRequestRecord> requests_;
  int connections_ = 0;
  std::list<Connection> clients_;

  int port_ = 0;
  int listen_fd_ = -1;
  int wake_read_fd_ = -1;  // readable once the server stops
  int wake_write_fd_ = -1;
  std::thread accept_thread_;  // last: started once everything above exists
};

}  // namespace vc::test
