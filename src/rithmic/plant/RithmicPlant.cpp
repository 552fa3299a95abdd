/*
 * Turns calls from other threads into work on the plant's own thread and hands back futures. Each
 * asynchronous method starts a promise, queues a call to PlantConnection and lets the connection's
 * callback finish the promise through FinishOnPool. The constructor starts the thread that runs
 * those calls, and the destructor stops it after the disconnect is done. Only the disconnect
 * future and the after-login hook are shared under locks here.
 */
#include "rithmic/plant/RithmicPlant.h"

#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QUuid>
#include <utility>

#include "rithmic/plant/PlantConnection.h"
#include "rithmic/protocol/RithmicFields.h"
#include "rithmic/protocol/RithmicFraming.h"
#include "rithmic/transport/WebSocketTransport.h"

namespace vc::rithmic {

namespace {

// Shared because a QPromise can only be moved, while the std::function callbacks that hold it must
// be copyable.
template <typename T>
std::shared_ptr<QPromise<T>> StartedPromise() {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  return promise;
}

// Finishes the promise on a pool thread, so that no continuation of the caller's runs on the
// plant's thread and holds up its reading.
void FinishOnPool(std::shared_ptr<QPromise<void>> promise, std::exception_ptr failure) {
  QThreadPool::globalInstance()->start([promise = std::move(promise), failure] {
    // A null failure finishes the future as a success.
    if (failure) promise->setException(failure);
    promise->finish();
  });
}

// The lambda is mutable so that the messages can be moved, not copied, into the result.
void FinishOnPool(std::shared_ptr<QPromise<RithmicMessages>> promise, RequestOutcome outcome) {
  QThreadPool::globalInstance()->start(
      [promise = std::move(promise), outcome = std::move(outcome)]() mutable {
        // Failure decides the ending: when it is set, Messages is not delivered.
        if (outcome.Failure) {
          promise->setException(outcome.Failure);
        } else {
          promise->addResult(std::move(outcome.Messages));
        }
        promise->finish();
      });
}

}  // namespace

// The connection is moved to the thread before that thread starts, so the first queued call
// already runs there. Without a timing, the defaults of RithmicTiming apply.
RithmicPlant::RithmicPlant(RithmicPlantKind kind, RithmicCredentials credentials,
                           std::shared_ptr<IRithmicTransportFactory> transport_factory,
                           std::optional<RithmicTiming> timing)
    : kind_(kind), timing_(timing.value_or(RithmicTiming{})), thread_(std::make_unique<QThread>()) {
  if (!transport_factory) transport_factory = std::make_shared<WebSocketTransportFactory>();
  thread_->setObjectName(QStringLiteral("Rithmic %1").arg(QLatin1String(PlantKindName(kind))));
  connection_ = new PlantConnection(*this, std::move(credentials), std::move(transport_factory));
  connection_->moveToThread(thread_.get());
  thread_->start();
}

RithmicPlant::~RithmicPlant() {
  // The queued Disconnect needs a running event loop, so this wait must come before quit.
  DisposeAsync().waitForFinished();
  // Deleted on its own thread as the thread ends, so its sockets go with the thread that used
  // them.
  connection_->deleteLater();
  thread_->quit();
  // A QThread must not be destroyed while it runs, so thread_ is released only after this returns.
  thread_->wait();
}

QFuture<void> RithmicPlant::ConnectAsync(std::stop_token token) {
  auto promise = StartedPromise<void>();
  QFuture<void> future = promise->future();
  // Queued even when the caller is already on the plant's thread, so Connect starts only after the
  // current call has returned to the event loop.
  QMetaObject::invokeMethod(
      connection_,
      [connection = connection_, token = std::move(token), promise]() mutable {
        connection->Connect(std::move(token), [promise](std::exception_ptr failure) {
          FinishOnPool(promise, failure);
        });
      },
      Qt::QueuedConnection);
  return future;
}

QFuture<RithmicMessages> RithmicPlant::RequestAsync(const google::protobuf::Message& request,
                                                    int response_template, std::stop_token token) {
  // New gives an empty message of the same concrete type. Copying, keying and encoding happen on
  // the calling thread, so the caller may change or destroy its request afterwards, and an
  // exception thrown here reaches it directly, not through the future.
  std::unique_ptr<google::protobuf::Message> keyed(request.New());
  keyed->CopyFrom(request);
  const std::string key = NewRequestKey();
  RithmicFields::SetUserMessage(*keyed, key);
  const QByteArray frame = RithmicFraming::Encode(*keyed);

  auto promise = StartedPromise<RithmicMessages>();
  QFuture<RithmicMessages> future = promise->future();
  QMetaObject::invokeMethod(
      connection_,
      [connection = connection_, frame, key, response_template, token = std::move(token),
       promise]() mutable {
        // The key passed here must be the one inside the frame, or the answer could not be matched
        // to this request.
        connection->Request(
            frame, key, response_template, std::move(token),
            [promise](RequestOutcome outcome) { FinishOnPool(promise, std::move(outcome)); });
      },
      Qt::QueuedConnection);
  return future;
}

QFuture<void> RithmicPlant::SendFrameAsync(QByteArray frame) {
  auto promise = StartedPromise<void>();
  QFuture<void> future = promise->future();
  QMetaObject::invokeMethod(
      connection_,
      [connection = connection_, frame = std::move(frame), promise] {
        std::exception_ptr failure;
        // An exception must not escape into Qt's event loop, so it is caught and delivered through
        // the future.
        try {
          connection->SendFrame(frame);
        } catch (...) {
          failure = std::current_exception();
        }
        FinishOnPool(promise, failure);
      },
      Qt::QueuedConnection);
  return future;
}

QFuture<void> RithmicPlant::DisconnectAsync() {
  // Held across the check and the posting, so simultaneous callers share one run and later ones
  // get the same future, finished or not.
  std::lock_guard lock(disconnect_mutex_);
  if (disconnected_) return *disconnected_;
  auto promise = StartedPromise<void>();
  disconnected_ = promise->future();
  QMetaObject::invokeMethod(
      connection_,
      [connection = connection_, promise] {
        connection->Disconnect([promise] { FinishOnPool(promise, nullptr); });
      },
      Qt::QueuedConnection);
  return *disconnected_;
}

QFuture<void> RithmicPlant::DisposeAsync() { return DisconnectAsync(); }

void RithmicPlant::SetAfterLogin(AfterLoginHook hook) {
  std::lock_guard lock(hook_mutex_);
  after_login_ = std::move(hook);
}

RithmicPlant::AfterLoginHook RithmicPlant::CurrentAfterLogin() const {
  // The hook is returned as a copy, so it can run without the lock and may itself call
  // SetAfterLogin.
  std::lock_guard lock(hook_mutex_);
  return after_login_;
}

std::string RithmicPlant::NewRequestKey() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

}  // namespace vc::rithmic
