#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vc::test {

// The text fields of one TWS message, the message id first.
using TwsFields = std::vector<std::string>;

// One message the client sent, as the fake received it.
struct TwsRequest {
  int Id = 0;
  TwsFields Fields;   // every field after the id
  std::string Frame;  // the bytes as received: length prefix and payload
};

// A TWS stand-in for tests: a TCP server on 127.0.0.1 (port 0) with its own thread that
// speaks the TWS socket protocol. It answers the handshake at a chosen server version,
// records every request, answers requests from per-id scripts and lets the test push any
// message, well formed or not, at any time. One client at a time; a new one may connect
// after the previous one left.
class FakeTws {
 public:
  using Script = std::function<std::vector<TwsFields>(const TwsRequest&)>;

  // How long the Wait... helpers wait before giving up (a guard against hangs, not a timing
  // assertion).
  static constexpr std::chrono::seconds kWaitBound{5};

  explicit FakeTws(int server_version = 200);
  ~FakeTws();
  FakeTws(const FakeTws&) = delete;
  FakeTws& operator=(const FakeTws&) = delete;

  int Port() const { return port_; }

  // Handshake behaviour, for the next client.
  void SetServerVersion(int version);
  void SetConnectionTime(std::string time);
  // Reads the client's greeting and never answers it.
  void SetHandshakeSilent(bool silent);
  // Messages sent right after startApi; by default managedAccounts "DU123456" then
  // nextValidId 1.
  void SetWelcome(std::vector<TwsFields> messages);

  // Answers every later request with this id by the script's messages, each its own frame.
  // A request without a script gets no answer.
  void OnRequest(int id, Script script);

  // Writes to the connected client; each call is written whole before another starts.
  void Send(const TwsFields& message);
  void Send(const std::vector<TwsFields>& messages);
  // All messages in one write, so they reach the client together.
  void SendCoalesced(const std::vector<TwsFields>& messages);
  // One frame written in pieces cut at the given byte offsets, with a pause between pieces
  // so the client reads them separately.
  void SendSplit(const TwsFields& message, const std::vector<size_t>& cuts);
  void SendRaw(std::string_view bytes);
  // Closes the client's connection from the server side.
  void CloseClient();

  // What the client sent before its first frame: "API\0", a length and the version range.
  std::string Greeting() const;
  // Every frame received from all clients, startApi included, in order.
  std::vector<TwsRequest> Requests() const;
  std::vector<TwsRequest> RequestsWithId(int id) const;
  // The index-th request with this id, waiting for it up to kWaitBound.
  std::optional<TwsRequest> WaitForRequest(int id, size_t index = 0) const;
  // Waits until the client has connected (count clients so far) / until no client is connected.
  bool WaitForClients(int count = 1) const;
  bool WaitForNoClient() const;

  // The frame of a message: big-endian length and the NUL-terminated fields.
  static std::string Frame(const TwsFields& message);

 private:
  struct Fd {
    int Value = -1;
    ~Fd();
  };

  void Run();
  void Serve(int fd);
  bool ReadExactly(int fd, std::string& buffer, size_t count);
  void Write(std::string_view bytes);
  void Record(TwsRequest request);
  template <typename Predicate>
  bool WaitUntil(Predicate predicate) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int server_version_;
  std::string connection_time_ = "20240102 15:30:00 CET";
  bool handshake_silent_ = false;
  std::vector<TwsFields> welcome_;
  std::map<int, Script> scripts_;
  std::string greeting_;
  std::vector<TwsRequest> requests_;
  int clients_seen_ = 0;
  bool client_connected_ = false;

  std::mutex write_mutex_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
  Fd listen_fd_;
  Fd client_fd_;
  std::jthread thread_;  // last: joined before the sockets above are closed
};

}  // namespace vc::test
