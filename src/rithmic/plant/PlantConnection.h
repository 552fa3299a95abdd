#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "rithmic/plant/RequestCompletion.h"
#include "rithmic/plant/RithmicCredentials.h"
#include "rithmic/protocol/RithmicMessage.h"
#include "rithmic/transport/IRithmicTransport.h"

namespace vc::rithmic {

class RithmicPlant;

// The connection state of one plant. It lives on the plant's thread and every member runs
// there, so its state needs no lock; other threads reach it by posting calls.
class PlantConnection : public QObject {
 public:
  using Done = std::function<void(std::exception_ptr)>;
  using RequestDone = std::function<void(RequestOutcome)>;

  PlantConnection(RithmicPlant& plant, RithmicCredentials credentials,
                  std::shared_ptr<IRithmicTransportFactory> transport_factory);
  ~PlantConnection() override;

  void Connect(std::stop_token token, Done done);
  // frame already carries key in its user_msg.
  void Request(const QByteArray& frame, const std::string& key, int response_template,
               std::stop_token token, RequestDone done);
  // Sends on the current transport. Throws RithmicException when there is none, WebSocketError
  // when the socket refuses.
  void SendFrame(const QByteArray& frame);
  void Disconnect(std::function<void()> done);

 private:
  using StopCallback = std::stop_callback<std::function<void()>>;

  struct Pending {
    RequestProgress Progress;
    RequestDone Finished;
    uint64_t Serial = 0;
    bool IsLogin = false;  // a login that runs out of time ends as a cancellation
    std::unique_ptr<StopCallback> Cancel;
  };

  // A transport from creation until its WebSocket is open.
  struct Opening {
    uint64_t Id = 0;
    std::shared_ptr<IRithmicTransport> Transport;
    std::stop_token Token;
    Done Finished;  // the login's caller
    std::unique_ptr<StopCallback> Cancel;
  };

  void OpenAndLogin(std::stop_token token, Done done);
  void OnOpened(uint64_t id, std::exception_ptr failure);
  void AbortOpening(uint64_t id, std::exception_ptr failure);
  void OnLoginAnswered(uint64_t id, RequestOutcome outcome, Done done);
  void FailLogin(std::exception_ptr failure, Done done);

  void StartRequest(const QByteArray& frame, const std::string& key, int response_template,
                    std::chrono::milliseconds timeout, bool is_login, std::stop_token token,
                    RequestDone done);
  void FinishRequest(const std::string& key, uint64_t serial, RequestOutcome outcome);
  void FailPending(const std::string& text);

  void OnReceived(uint64_t id, const QByteArray& frame);
  void Dispatch(const RithmicMessage& message, int template_id);
  void OnEnded(uint64_t id);

  void StartHeartbeats();
  void SuperviseLoss();
  // Waits before attempt n, then makes it.
  void Reconnect(int attempt);
  void AttemptReconnect();
  void CloseTransport(std::function<void()> then);
  void Retire(std::shared_ptr<IRithmicTransport> transport);
  // Runs the function from this thread's event loop, after the current call has returned.
  void Post(std::function<void()> function);

  RithmicPlant& plant_;
  const RithmicCredentials credentials_;
  const std::shared_ptr<IRithmicTransportFactory> factory_;

  std::map<std::string, Pending> pending_;
  uint64_t last_serial_ = 0;

  std::optional<Opening> opening_;
  std::shared_ptr<IRithmicTransport> current_;
  uint64_t current_id_ = 0;
  bool current_ended_ = false;
  uint64_t last_transport_id_ = 0;
  // Transports being closed or disposed, kept alive until their callbacks are done.
  std::vector<std::shared_ptr<IRithmicTransport>> retiring_;

  std::chrono::milliseconds heartbeat_interval_;
  QTimer heartbeat_;
  QTimer reconnect_wait_;
  int reconnect_attempt_ = 0;

  std::stop_source life_;
  bool connect_called_ = false;
  bool supervising_ = false;   // after the first successful connect
  bool reconnecting_ = false;  // from a loss until a new login succeeded
  bool closing_ = false;
};

}  // namespace vc::rithmic
