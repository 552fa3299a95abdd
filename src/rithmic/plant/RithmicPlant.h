#pragma once

#include <google/protobuf/message.h>

#include <QByteArray>
#include <QFuture>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "rithmic/plant/RithmicCredentials.h"
#include "rithmic/plant/RithmicEvent.h"
#include "rithmic/plant/RithmicPlantKind.h"
#include "rithmic/plant/RithmicTiming.h"
#include "rithmic/protocol/RithmicMessage.h"
#include "rithmic/transport/IRithmicTransport.h"

class QThread;

namespace vc::rithmic {

class PlantConnection;

// One logged-in connection to one Rithmic plant. It lives on a thread of its own whose event
// loop reads the gateway's messages, keeps the session alive with heartbeats, matches answers to
// requests by the key it puts in user_msg, reconnects with growing waits after a loss and logs
// in again, and logs out when closed. Used once: after DisconnectAsync it is not connected again.
//
// Its methods may be called from any thread, its own included (from the events and the
// after-login hook), but nothing on its own thread may wait for one of its futures, and it is
// destroyed from another thread. Futures finish on pool threads, never on the plant's thread; the
// events are raised on the plant's thread.
class RithmicPlant {
 public:
  using AfterLoginHook = std::function<QFuture<void>(RithmicPlant&)>;

  RithmicPlant(RithmicPlantKind kind, RithmicCredentials credentials,
               std::shared_ptr<IRithmicTransportFactory> transport_factory = nullptr,
               std::optional<RithmicTiming> timing = std::nullopt);
  // Disposes the plant (logging out when still connected) and ends its thread.
  ~RithmicPlant();
  RithmicPlant(const RithmicPlant&) = delete;
  RithmicPlant& operator=(const RithmicPlant&) = delete;

  RithmicPlantKind Kind() const { return kind_; }
  const RithmicTiming& Timing() const { return timing_; }

  // Opens the connection and logs in; then the plant watches it and reconnects by itself.
  // Called once. A failed connect leaves the plant to be disposed.
  QFuture<void> ConnectAsync(std::stop_token token = {});

  // Sends the request (template_id set, user_msg empty) and finishes with the messages of the
  // awaited answer template. Fails with RithmicException for an error answer, a Reject, a time-out
  // or a missing connection, and with OperationCanceledError when the token is stopped.
  QFuture<RithmicMessages> RequestAsync(const google::protobuf::Message& request,
                                        int response_template, std::stop_token token = {});

  // Sends a frame made by RithmicFraming::Encode, with no answer awaited.
  QFuture<void> SendFrameAsync(QByteArray frame);

  // Logs out, closes for good and fails what is still waiting.
  QFuture<void> DisconnectAsync();
  // DisconnectAsync unless that already ran.
  QFuture<void> DisposeAsync();

  bool LoggedIn() const { return logged_in_.load(); }

  // Awaited on the plant's thread at the end of every login, the first included; owners redo
  // their subscriptions in it. Its failure fails that login.
  void SetAfterLogin(AfterLoginHook hook);

  // A decoded message that answers no waiting request (and is no heartbeat or logout answer and
  // no forced logout). The next message is read once every handler has returned.
  RithmicEvent<const RithmicMessage&> MessageReceived;
  // The connection was lost; raised before reconnecting starts.
  RithmicEvent<> ConnectionLost;
  RithmicEvent<> ForcedLogoutReceived;

 private:
  friend class PlantConnection;

  AfterLoginHook CurrentAfterLogin() const;
  // A new correlation key: a random UUID, lower case, without braces.
  static std::string NewRequestKey();

  const RithmicPlantKind kind_;
  const RithmicTiming timing_;
  std::atomic<bool> logged_in_ = false;
  mutable std::mutex hook_mutex_;
  AfterLoginHook after_login_;
  std::mutex disconnect_mutex_;
  std::optional<QFuture<void>> disconnected_;  // the one DisconnectAsync run
  std::unique_ptr<QThread> thread_;
  PlantConnection* connection_ = nullptr;  // lives on thread_
};

}  // namespace vc::rithmic
