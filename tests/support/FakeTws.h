#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vc::test {

// The text fields of one TWS message, the message id first.
using TwsFields = std::vector<std::string>;

// One message a client sent, as the fake received it.
struct TwsRequest {
  int Id = 0;
  TwsFields Fields;   // every field after the id
  std::string Frame;  // the bytes as received: length prefix and payload
  // The API client id its connection started with (startApi included); -1 before startApi.
  int ClientId = -1;
};

// A TWS stand-in for tests: a TCP server on 127.0.0.1 (port 0) that speaks the TWS socket
// protocol. It answers the handshake at a chosen server version, records every request, answers
// requests from per-id scripts and lets the test push any message, well formed or not, at any
// time. Several clients may be connected at once, each served by a thread of its own; a script
// answers on the connection that sent the request. Pushes without a client id go to the client
// that connected last among those still connected.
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
  // Writes to the connected client that started with this API client id.
  void SendTo(int client_id, const TwsFields& message);
  void Send(const std::vector<TwsFields>& messages);
  // All messages in one write, so they reach the client together.
  void SendCoalesced(const std::vector<TwsFields>& messages);
  // One frame written in pieces cut at the given byte offsets, with a pause between pieces
  // so the client reads them separately.
  void SendSplit(const TwsFields& message, const std::vector<size_t>& cuts);
  void SendRaw(std::string_view bytes);
  // Closes every client's connection from the server side.
  void CloseClient();
  // Closes the connections that started with this API client id.
  void CloseClient(int client_id);

  // What the client sent before its first frame: "API\0", a length and the version range.
  std::string Greeting() const;
  // Every frame received from all clients, startApi included, in order.
  std::vector<TwsRequest> Requests() const;
  std::vector<TwsRequest> RequestsWithId(int id) const;
  // The requests of the connections that started with this API client id.
  std::vector<TwsRequest> RequestsOfClient(int client_id) const;
  // The index-th request with this id, waiting for it up to kWaitBound.
  std::optional<TwsRequest> WaitForRequest(int id, size_t index = 0) const;
  // Waits until count clients have connected so far / until no client is connected.
  bool WaitForClients(int count = 1) const;
  bool WaitForNoClient() const;
  int ClientsSeen() const;
  // The API client ids of the clients connected now that have started the API, in the order
  // they connected.
  std::vector<int> ConnectedClientIds() const;

  // The frame of a message: big-endian length and the NUL-terminated fields.
  static std::string Frame(const TwsFields& message);

 private:
  struct Fd {
    int Value = -1;
    ~Fd();
  };
  // One accepted connection. Its descriptor is only shut down while the fake lives, never
  // closed, so a push racing the end of the connection cannot reach a reused descriptor.
  struct Client {
    Fd Socket;
    std::mutex WriteMutex;
    int ClientId = -1;      // under mutex_
    bool Connected = true;  // under mutex_
    std::jthread Thread;    // last: joined before the descriptor is closed
  };

  void Run();
  void Serve(Client& client);
  void ServeFrames(Client& client, int fd);
  bool ReadExactly(int fd, std::string& buffer, size_t count);
  // The client pushes without a client id go to; null when none is connected.
  std::shared_ptr<Client> LatestClient() const;
  std::vector<std::shared_ptr<Client>> ClientsWithId(std::optional<int> client_id) const;
  static void Write(Client& client, std::string_view bytes);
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
  std::vector<std::shared_ptr<Client>> clients_;  // in the order they connected

  std::atomic<bool> stopping_{false};
  int port_ = 0;
  Fd listen_fd_;
  std::jthread thread_;  // last: joined before the sockets above are closed
};

}  // namespace vc::test
