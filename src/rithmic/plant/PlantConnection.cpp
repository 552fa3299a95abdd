/*
 * Takes one plant's socket through opening, login, requests, loss and reconnection, as a chain of
 * callbacks. OpenAndLogin gives each transport its own id, OnOpened sends the login as a keyed
 * request, and OnLoginAnswered reports success after the first heartbeat and the after-login hook.
 * Received frames go through OnReceived to Dispatch, which hands them to the pending request with
 * their key or raises them on the plant. Once a first connect has succeeded, a loss starts a
 * reconnect loop that runs until a login succeeds or closing_ is set. The state has no lock, so it
 * must be used on this object's thread; stop callbacks are queued to it.
 */
#include "rithmic/plant/PlantConnection.h"

#include <QFuture>
#include <utility>

#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/plant/RithmicTiming.h"
#include "rithmic/proto/request_heartbeat.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/request_logout.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/protocol/RithmicException.h"
#include "rithmic/protocol/RithmicFields.h"
#include "rithmic/protocol/RithmicFraming.h"

namespace vc::rithmic {

namespace {

constexpr int kResponseLogin = 11;
constexpr int kResponseLogout = 13;
constexpr int kResponseHeartbeat = 19;
constexpr int kReject = 75;
constexpr int kForcedLogout = 77;

const char* const kNoConnection = "No hay conexion con Rithmic";
const char* const kConnectionLost = "Se perdio la conexion con Rithmic";
const char* const kConnectionClosed = "Conexion con Rithmic cerrada";

std::exception_ptr Canceled() { return std::make_exception_ptr(core::OperationCanceledError()); }

QByteArray HeartbeatFrame() {
  rti::RequestHeartbeat heartbeat;
  heartbeat.set_template_id(18);
  return RithmicFraming::Encode(heartbeat);
}

// Calls done once the future has finished, on the context's thread, with its failure if any.
// A future cancelled without a failure counts as a cancellation.
void WhenFinished(QObject* context, QFuture<void> future, PlantConnection::Done done) {
  // Shared by the two handlers below. Whichever runs first empties it before calling, so done is
  // called at most once.
  auto once = std::make_shared<PlantConnection::Done>(std::move(done));
  core::ContinueOn(context, std::move(future), [once](QFuture<void> finished) {
    std::exception_ptr failure;
    try {
      finished.waitForFinished();
    } catch (...) {
      failure = std::current_exception();
    }
    if (*once) std::exchange(*once, nullptr)(failure);
  }).onCanceled(context, [once] {
    if (*once) std::exchange(*once, nullptr)(Canceled());
  });
}

}  // namespace

PlantConnection::PlantConnection(RithmicPlant& plant, RithmicCredentials credentials,
                                 std::shared_ptr<IRithmicTransportFactory> transport_factory)
    : plant_(plant),
      credentials_(std::move(credentials)),
      factory_(std::move(transport_factory)),
      heartbeat_interval_(plant.Timing().DefaultHeartbeat),
      heartbeat_(this),
      reconnect_wait_(this) {
  // The exception must not leave the slot and enter Qt's event loop. A send that throws stops the
  // timer, and the next successful login starts it again.
  connect(&heartbeat_, &QTimer::timeout, this, [this] {
    try {
      SendFrame(HeartbeatFrame());
    } catch (...) {
      heartbeat_.stop();
    }
  });
  reconnect_wait_.setSingleShot(true);
  connect(&reconnect_wait_, &QTimer::timeout, this, [this] { AttemptReconnect(); });
}

PlantConnection::~PlantConnection() {
  // The plant's thread is ending: whatever still waits is failed, every socket dropped.
  life_.request_stop();
  // Moves the opening's transport into retiring_, so the loop below disposes it a second time;
  // Dispose has to stand that.
  if (opening_) AbortOpening(opening_->Id, Canceled());
  if (current_) current_->Dispose();
  for (const auto& transport : retiring_) transport->Dispose();
  FailPending(kConnectionClosed);
}

void PlantConnection::Connect(std::stop_token token, Done done) {
  if (closing_) {
    done(std::make_exception_ptr(RithmicException(kConnectionClosed)));
    return;
  }
  if (connect_called_) {
    done(std::make_exception_ptr(
        core::InvalidOperationError("La conexion con Rithmic ya se abrio")));
    return;
  }
  // Stays set when the connect fails, so a connection can be tried through here once. Later
  // attempts come from the reconnect loop, which starts only after a first success.
  connect_called_ = true;
  OpenAndLogin(std::move(token), [this, done = std::move(done)](std::exception_ptr failure) {
    if (!failure) {
      supervising_ = true;
      // The socket may have ended while the after-login hook was running. OnEnded did not start
      // the loop then, because supervising_ was still false, so it is made up for here.
      if (current_ended_) SuperviseLoss();
    }
    done(failure);
  });
}

void PlantConnection::OpenAndLogin(std::stop_token token, Done done) {
  const uint64_t id = ++last_transport_id_;
  std::shared_ptr<IRithmicTransport> transport;
  try {
    transport = factory_->Create();
  } catch (...) {
    done(std::current_exception());
    return;
  }
  // Must be stored before ConnectAsync is called, because OnOpened ignores an id that is not the
  // one in opening_.
  opening_.emplace(Opening{id, transport, token, std::move(done), nullptr});
  if (token.stop_possible()) {
    // A stop callback runs on the thread that asks for the stop, or inside this constructor when
    // the stop was already asked for. Queuing the abort brings it to this object's thread and lets
    // this method finish first.
    opening_->Cancel = std::make_unique<StopCallback>(token, [this, id] {
      QMetaObject::invokeMethod(
          this, [this, id] { AbortOpening(id, Canceled()); }, Qt::QueuedConnection);
    });
  }
  // The timer is not stopped when the opening succeeds. It carries the id, so when it fires late
  // AbortOpening finds no opening, or one with another id, and returns.
  QTimer::singleShot(plant_.Timing().OpenTimeout, this, [this, id] {
    AbortOpening(id, std::make_exception_ptr(
                         RithmicException("Rithmic no respondio a tiempo al abrir la conexion")));
  });
  IRithmicTransport::Callbacks callbacks{
      [this, id](const QByteArray& frame) { OnReceived(id, frame); }, [this, id] { OnEnded(id); }};
  transport->ConnectAsync(credentials_.Url, std::move(callbacks),
                          [this, id](std::exception_ptr failure) { OnOpened(id, failure); });
}

void PlantConnection::AbortOpening(uint64_t id, std::exception_ptr failure) {
  if (!opening_ || opening_->Id != id) return;
  // Taken out of the member before Finished is called, so that the callback finds the slot free
  // and a second abort for the same id does nothing.
  Opening opening = std::move(*opening_);
  opening_.reset();
  opening.Cancel.reset();
  opening.Transport->Dispose();
  Retire(std::move(opening.Transport));
  opening.Finished(failure);
}

void PlantConnection::OnOpened(uint64_t id, std::exception_ptr failure) {
  if (!opening_ || opening_->Id != id) return;
  if (failure) {
    AbortOpening(id, failure);
    return;
  }
  // The opening ends here and its timeout loses effect; from now on the login request's own
  // timeout and the same stop token limit the wait.
  Opening opening = std::move(*opening_);
  opening_.reset();
  opening.Cancel.reset();
  current_ = std::move(opening.Transport);
  current_id_ = id;
  current_ended_ = false;

  rti::RequestLogin login;
  login.set_template_id(10);
  login.set_template_version("3.9");
  login.set_user(credentials_.User);
  login.set_password(credentials_.Password);
  login.set_app_name(credentials_.AppName);
  login.set_app_version(credentials_.AppVersion);
  login.set_system_name(credentials_.SystemName);
  login.set_infra_type(static_cast<int>(plant_.Kind()));
  // The key travels in the message and comes back in the answer, which is how Dispatch finds the
  // pending login.
  const std::string key = RithmicPlant::NewRequestKey();
  RithmicFields::SetUserMessage(login, key);
  StartRequest(RithmicFraming::Encode(login), key, kResponseLogin, plant_.Timing().LoginTimeout,
               true, opening.Token,
               [this, id, done = std::move(opening.Finished)](RequestOutcome outcome) mutable {
                 // Go on after the current message has been handled, not inside it.
                 Post([this, id, outcome = std::move(outcome), done = std::move(done)]() mutable {
                   OnLoginAnswered(id, std::move(outcome), std::move(done));
                 });
               });
}

void PlantConnection::OnLoginAnswered(uint64_t id, RequestOutcome outcome, Done done) {
  if (outcome.Failure) {
    FailLogin(outcome.Failure, std::move(done));
    return;
  }
  // The answer is handled one event later, and the transport may have been closed in between;
  // CloseTransport sets current_id_ to 0, so the ids differ.
  if (id != current_id_) {
    FailLogin(std::make_exception_ptr(RithmicException(kConnectionLost)), std::move(done));
    return;
  }
  if (!outcome.Messages.empty()) {
    const auto* answer = dynamic_cast<const rti::ResponseLogin*>(outcome.Messages.front().get());
    if (answer != nullptr) {
      heartbeat_interval_ = NextHeartbeatInterval(
          heartbeat_interval_, answer->has_heartbeat_interval()
                                   ? std::optional<double>(answer->heartbeat_interval())
                                   : std::nullopt);
    }
  }
  // Set before the hook runs; FailLogin clears it again when the first heartbeat or the hook
  // fails.
  plant_.logged_in_.store(true);
  StartHeartbeats();
  try {
    SendFrame(HeartbeatFrame());
  } catch (...) {
    FailLogin(std::current_exception(), std::move(done));
    return;
  }
  // This is where the subscription book replays its pairs. The login is not reported as done until
  // the hook's future finishes, and a failing hook closes the transport.
  RithmicPlant::AfterLoginHook hook = plant_.CurrentAfterLogin();
  if (!hook) {
    done(nullptr);
    return;
  }
  QFuture<void> after_login;
  try {
    after_login = hook(plant_);
  } catch (...) {
    FailLogin(std::current_exception(), std::move(done));
    return;
  }
  WhenFinished(this, std::move(after_login),
               [this, done = std::move(done)](std::exception_ptr failure) mutable {
                 if (failure) {
                   FailLogin(failure, std::move(done));
                 } else {
                   done(nullptr);
                 }
               });
}

void PlantConnection::FailLogin(std::exception_ptr failure, Done done) {
  plant_.logged_in_.store(false);
  // Calls done after the close, so a retry started from it finds current_ empty and does not
  // overlap the old socket.
  CloseTransport([done = std::move(done), failure] { done(failure); });
}

void PlantConnection::Request(const QByteArray& frame, const std::string& key,
                              int response_template, std::stop_token token, RequestDone done) {
  StartRequest(frame, key, response_template, plant_.Timing().RequestTimeout, false,
               std::move(token), std::move(done));
}

void PlantConnection::StartRequest(const QByteArray& frame, const std::string& key,
                                   int response_template, std::chrono::milliseconds timeout,
                                   bool is_login, std::stop_token token, RequestDone done) {
  if (token.stop_requested()) {
    done(RequestOutcome{{}, Canceled()});
    return;
  }
  // Tells this request from another one that used the same key: a late timer or queued cancel
  // carries the old serial, and FinishRequest ignores it.
  const uint64_t serial = ++last_serial_;
  Pending& pending = pending_[key];
  // Entered before the frame is sent, so that a send that throws can be finished through the same
  // path as an answer, a timeout or a cancel.
  pending =
      Pending{RequestProgress{response_template, {}}, std::move(done), serial, is_login, nullptr};
  if (token.stop_possible()) {
    pending.Cancel = std::make_unique<StopCallback>(token, [this, key, serial] {
      QMetaObject::invokeMethod(
          this,
          [this, key, serial] {
            FinishRequest(key, serial, RequestOutcome{{}, Canceled()});
          },
          Qt::QueuedConnection);
    });
  }
  // A login that gets no answer in time ends as a cancellation, other requests with a
  // RithmicException that names the template they waited for.
  QTimer::singleShot(timeout, this, [this, key, serial, response_template, is_login] {
    FinishRequest(key, serial,
                  RequestOutcome{{},
                                 is_login ? Canceled()
                                          : std::make_exception_ptr(RithmicException(
                                                "Rithmic no respondio a tiempo (plantilla " +
                                                std::to_string(response_template) + ")"))});
  });
  try {
    SendFrame(frame);
  } catch (...) {
    FinishRequest(key, serial, RequestOutcome{{}, std::current_exception()});
  }
}

void PlantConnection::FinishRequest(const std::string& key, uint64_t serial,
                                    RequestOutcome outcome) {
  const auto it = pending_.find(key);
  if (it == pending_.end() || it->second.Serial != serial) return;
  // The callback is moved out and the entry erased before the call, because the callback may start
  // new requests and change pending_. Erasing also removes the stop callback.
  RequestDone done = std::move(it->second.Finished);
  pending_.erase(it);
  done(std::move(outcome));
}

void PlantConnection::FailPending(const std::string& text) {
  std::map<std::string, Pending> failed;
  // The swap leaves pending_ empty, so a request started from one of these callbacks goes into the
  // new map and does not disturb this loop.
  failed.swap(pending_);
  for (auto& [key, pending] : failed) {
    pending.Cancel.reset();
    pending.Finished(RequestOutcome{{}, std::make_exception_ptr(RithmicException(text))});
  }
}

void PlantConnection::SendFrame(const QByteArray& frame) {
  if (!current_) throw RithmicException(kNoConnection);
  current_->Send(frame);
}

void PlantConnection::OnReceived(uint64_t id, const QByteArray& frame) {
  // Drops frames that still arrive from a transport that has been closed or replaced.
  if (id != current_id_) return;
  try {
    const RithmicMessage message =
        RithmicFraming::Decode(std::string_view(frame.constData(), frame.size()));
    if (message) Dispatch(message, RithmicFields::TemplateId(*message));
  } catch (...) {
    core::AppLog::Error("Error procesando un mensaje de Rithmic; se descarta",
                        std::current_exception());
  }
}

void PlantConnection::Dispatch(const RithmicMessage& message, int template_id) {
  // Answers to the logout and to the heartbeats end here, so neither pending requests nor
  // listeners see them.
  if (template_id == kResponseLogout || template_id == kResponseHeartbeat) return;
  if (template_id == kForcedLogout) {
    core::AppLog::Warning(
        "Rithmic cerro la sesion (ForcedLogout): puede que se haya alcanzado el maximo de "
        "sesiones simultaneas");
    plant_.ForcedLogoutReceived.Raise([](std::exception_ptr failure) {
      core::AppLog::Error("Error atendiendo el cierre de sesion de Rithmic", failure);
    });
    // A forced logout is only reported. The transport is not closed here, and a reconnect starts
    // when its end arrives through OnEnded.
    return;
  }
  // A reject is logged and then goes on like other messages: with the key of a pending request it
  // is handed to that request below.
  if (template_id == kReject) {
    core::AppLog::Warning("Rithmic rechazo un mensaje: " +
                          JoinCodes(RithmicFields::ResponseCodes(*message), ", "));
  }
  const std::optional<std::string> key = RithmicFields::UserMessage(*message);
  const auto it = key ? pending_.find(*key) : pending_.end();
  if (it != pending_.end()) {
    // Progress gathers the parts of an answer. Until ApplyResponse returns an outcome the request
    // stays pending and the message is not passed on to listeners.
    std::optional<RequestOutcome> outcome =
        ApplyResponse(it->second.Progress, message, template_id);
    if (outcome) FinishRequest(*key, it->second.Serial, std::move(*outcome));
    return;
  }
  // Messages without a key come here, and so does an answer whose request has already timed out or
  // been cancelled, since its key is no longer in pending_.
  plant_.MessageReceived.Raise(
      [](std::exception_ptr failure) {
        core::AppLog::Error("Error procesando un mensaje de Rithmic; se descarta", failure);
      },
      message);
}

void PlantConnection::OnEnded(uint64_t id) {
  if (id != current_id_ || current_ended_) return;
  current_ended_ = true;
  plant_.logged_in_.store(false);
  heartbeat_.stop();
  // This also fails a login on its way, whose callback then goes through FailLogin.
  FailPending(kConnectionLost);
  // Before the first success the failure belongs to the caller of Connect. During a reconnect the
  // failed attempt schedules the next one itself, and starting here too would run two loops.
  if (supervising_ && !reconnecting_ && !closing_) SuperviseLoss();
}

void PlantConnection::StartHeartbeats() { heartbeat_.start(HeartbeatPeriod(heartbeat_interval_)); }

void PlantConnection::SuperviseLoss() {
  if (closing_) return;
  // Set before listeners are told and the transport is closed, so that an end reported meanwhile
  // does not start a second loop.
  reconnecting_ = true;
  plant_.logged_in_.store(false);
  plant_.ConnectionLost.Raise([](std::exception_ptr failure) {
    core::AppLog::Error("Error atendiendo la perdida de conexion con Rithmic", failure);
  });
  CloseTransport([this] { Reconnect(1); });
}

void PlantConnection::Reconnect(int attempt) {
  if (closing_) return;
  // Kept in a member because the timer's slot takes no argument. The count starts at 1 after each
  // loss and has no upper limit.
  reconnect_attempt_ = attempt;
  reconnect_wait_.start(ReconnectDelay(plant_.Timing(), attempt));
}

void PlantConnection::AttemptReconnect() {
  if (closing_) return;
  const int attempt = reconnect_attempt_;
  OpenAndLogin(life_.get_token(), [this, attempt](std::exception_ptr failure) {
    // Disconnect aborts a running attempt, which arrives here as a failure; without this test it
    // would start the wait for another one.
    if (closing_) return;
    if (failure) {
      core::AppLog::Warning("Reconexion " + std::to_string(attempt) +
                            " con Rithmic fallida: " + core::ExceptionMessage(failure));
      Reconnect(attempt + 1);
      return;
    }
    reconnecting_ = false;
    // While reconnecting_ was set OnEnded left a new loss alone, so one that came during the
    // after-login hook is taken up now.
    if (current_ended_) SuperviseLoss();
  });
}

void PlantConnection::CloseTransport(std::function<void()> then) {
  heartbeat_.stop();
  // Current_ and its id are cleared before the close begins, so whatever the closing transport
  // still reports is ignored by OnReceived and OnEnded.
  std::shared_ptr<IRithmicTransport> transport = std::exchange(current_, nullptr);
  current_id_ = 0;
  if (!transport) {
    Post(std::move(then));
    return;
  }
  IRithmicTransport* closing = transport.get();
  // Keeps the transport alive until its close callback has run. The erase there is posted because
  // it may drop the last reference, which would destroy the transport inside its own callback.
  retiring_.push_back(transport);
  closing->CloseAsync([this, closing, then = std::move(then)] {
    closing->Dispose();
    Post([this, closing] {
      std::erase_if(retiring_, [closing](const auto& kept) { return kept.get() == closing; });
    });
    then();
  });
}

void PlantConnection::Retire(std::shared_ptr<IRithmicTransport> transport) {
  IRithmicTransport* retired = transport.get();
  retiring_.push_back(std::move(transport));
  // Posted for the same reason: a failed opening gets here from within the transport's own
  // callback.
  Post([this, retired] {
    std::erase_if(retiring_, [retired](const auto& kept) { return kept.get() == retired; });
  });
}

void PlantConnection::Disconnect(std::function<void()> done) {
  // Set first, so that the callbacks set off below do not begin another reconnect.
  closing_ = true;
  if (current_) {
    rti::RequestLogout logout;
    logout.set_template_id(12);
    try {
      SendFrame(RithmicFraming::Encode(logout));
    } catch (...) {
      // The connection is going away anyway; a logout that cannot be sent changes nothing.
    }
  }
  life_.request_stop();
  heartbeat_.stop();
  reconnect_wait_.stop();
  reconnecting_ = false;
  // The stop above has merely queued its abort. This one acts at once, and the queued one then
  // finds no opening.
  if (opening_) AbortOpening(opening_->Id, Canceled());
  plant_.logged_in_.store(false);
  CloseTransport([this, done = std::move(done)] {
    // Needed because CloseTransport has cleared the id, so OnEnded no longer fails the waiting
    // requests for this transport.
    FailPending(kConnectionClosed);
    done();
  });
}

void PlantConnection::Post(std::function<void()> function) {
  // Queued even when called on the same thread, so the function runs after the current handler has
  // returned. Qt drops calls still queued when this object is destroyed.
  QMetaObject::invokeMethod(this, std::move(function), Qt::QueuedConnection);
}

}  // namespace vc::rithmic
