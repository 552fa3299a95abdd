#pragma once

#include <google/protobuf/message.h>

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rithmic/protocol/RithmicMessage.h"

class QThread;

namespace vc::test {

// The certificate the fake gateway presents; all are checked in with the tests.
enum class FakeCertificate {
  Trusted,     // for localhost and 127.0.0.1, signed by the test CA
  WrongName,   // signed by the test CA for another host name
  SelfSigned,  // for localhost and 127.0.0.1, signed by itself
};

// One frame the fake received.
struct FakeRithmicReceived {
  int Connection = 0;  // 1 for the first connection accepted, 2 for the next ...
  int Plant = 0;       // the infra_type its connection logged in with; 0 before the login
  int TemplateId = 0;  // 0 when the frame could not be decoded
  rithmic::RithmicMessage Message;  // null when the frame could not be decoded
  QByteArray Frame;
};

// One trade route of a FakeTradingUser.
struct FakeTradeRoute {
  std::string Exchange;
  std::string Route;
  std::string Status;
  bool IsDefault = false;
};

// A trading user as the fake's order plant describes it.
struct FakeTradingUser {
  bool HasLoginInfo = true;  // false: the login-info request is answered empty
  std::string FcmId = "FCM1";
  std::string IbId = "IB1";
  std::optional<int> UserType = 3;
  std::vector<std::string> AccountIds = {"ACC-1"};  // one account-list row each, in order
  std::vector<FakeTradeRoute> Routes = {{"CME", "Rithmic-SIM", "enabled", true}};
};

// A Rithmic gateway for tests: a TLS WebSocket server on 127.0.0.1 (a port the system picks) on
// a thread of its own, speaking the real framing both ways. It answers logins, logouts and
// heartbeats by itself, answers other requests from scripts chosen by plant and template id,
// pushes messages, misbehaves on demand and records every frame it receives. Answers that have a
// user_msg field get the request's user_msg copied in when the script left it empty.
class FakeRithmic {
 public:
  using Reply = std::shared_ptr<google::protobuf::Message>;
  using Script = std::function<std::vector<Reply>(const FakeRithmicReceived& request)>;

  // How long the Wait... helpers wait before giving up: a guard against hangs, not a timing
  // assertion.
  static constexpr std::chrono::seconds kWaitBound{20};

  explicit FakeRithmic(FakeCertificate certificate = FakeCertificate::Trusted);
  ~FakeRithmic();
  FakeRithmic(const FakeRithmic&) = delete;
  FakeRithmic& operator=(const FakeRithmic&) = delete;

  // "wss://127.0.0.1:<port>".
  std::string Url() const;
  uint16_t Port() const { return port_; }

  // The test CA, to hand to the client as its extra roots; and the path of its PEM file.
  static QList<QSslCertificate> TestCa();
  static std::string TestCaPath();

  // Answers every later request with this template id (on connections of that plant; 0 for any
  // plant) with the script's messages, each its own frame. Replaces the built-in answers of
  // logins (10), logouts (12) and heartbeats (18) too.
  void OnRequest(int template_id, Script script, int plant = 0);
  // Never answers requests with this template id.
  void Silence(int template_id, int plant = 0);
  // Keeps back the answers to requests with this template id (on connections of that plant; 0
  // for any plant) until they are released; the requests are recorded as they arrive.
  void Hold(int template_id, int plant = 0);
  // Answers the oldest request kept back with this template id; false when there is none.
  // Later requests are still kept back.
  bool ReleaseOneHeld(int template_id);
  // Stops keeping back that template id and answers every request kept back, oldest first.
  void ReleaseHeld(int template_id);
  // The heartbeat_interval of the built-in login answer; none leaves it out.
  void SetLoginHeartbeat(std::optional<double> seconds);

  // Answers the order plant's login info (300), account list (302) and trade routes (310) for
  // the user, each row its own message before the closing one, and accepts the order-update
  // (308) and PnL (400) subscriptions.
  void ServeTradingUser(FakeTradingUser user);
  // From now on a login succeeds only with exactly these texts; others are refused with "13"
  // and "permission denied".
  void RequireLogin(std::string user, std::string password, std::string system_name);
  // An account PnL update (451) of the account with its figures as texts; an absent open result
  // leaves the field out.
  static Reply AccountPnl(const std::string& account_id, const std::string& balance,
                          const std::string& day_closed_pnl,
                          const std::optional<std::string>& open_pnl);

  // Sends to every open connection of the plant (0: all); returns how many it reached. Scripts
  // may push too (to another plant, say): what they push goes out before their answers.
  int Push(const google::protobuf::Message& message, int plant = 0);
  // The same message cut into this many WebSocket fragments.
  int PushFragmented(const google::protobuf::Message& message, int fragments, int plant = 0);
  // Bytes as a text WebSocket message; they must be valid UTF-8 (no framed rti message is: its
  // field keys are not).
  int PushText(const QByteArray& utf8, int plant = 0);
  // Any bytes as one binary WebSocket message.
  int PushRaw(const QByteArray& bytes, int plant = 0);

  // Frames a client must survive.
  static QByteArray ShortFrame();  // three bytes
  static QByteArray UnknownTemplateFrame(int template_id = 9999);
  static QByteArray GarbageFrame();  // a body that is not protobuf

  // Drops the connections of the plant (0: all) without a WebSocket close.
  void DropConnections(int plant = 0);
  // Closes them with a normal WebSocket close.
  void CloseConnections(int plant = 0);
  // While set, WebSocket handshakes are refused (HTTP 403).
  void SetRefuseConnections(bool refuse);
  // While set, new connections are left unanswered: the system completes the TCP handshake and
  // nothing follows.
  void SetSilentAccept(bool silent);

  std::vector<FakeRithmicReceived> Received() const;
  std::vector<FakeRithmicReceived> ReceivedWithTemplate(int template_id, int plant = 0) const;
  // The index-th frame with this template id (of that plant, 0: any), waiting up to kWaitBound.
  std::optional<FakeRithmicReceived> WaitForReceived(int template_id, size_t index = 0,
                                                     int plant = 0) const;
  // Connections accepted so far (handshake done); waits until there are at least count.
  int Connections() const;
  bool WaitForConnections(int count) const;
  // Connections open now; waits until exactly count are.
  int OpenConnections() const;
  bool WaitForOpenConnections(int count) const;

 private:
  class Server;
  friend class Server;

  std::vector<Reply> Answer(const FakeRithmicReceived& request) const;
  // Runs the action on the fake's thread, waiting for it; at once when called there.
  void OnServerThread(const std::function<void()>& action);
  bool IsHeld(const FakeRithmicReceived& request) const;
  void Record(FakeRithmicReceived received);
  template <typename Predicate>
  bool WaitUntil(Predicate predicate) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<FakeRithmicReceived> received_;
  std::map<std::pair<int, int>, Script> scripts_;  // (plant, template id)
  std::set<std::pair<int, int>> held_;             // (plant, template id)
  std::optional<double> login_heartbeat_;
  bool refuse_ = false;
  int connections_ = 0;
  int open_connections_ = 0;

  uint16_t port_ = 0;
  std::unique_ptr<QThread> thread_;
  Server* server_ = nullptr;  // lives on thread_
};

}  // namespace vc::test
