#include "ibkr/search/AssetSearchConnection.h"

#include <utility>

#include "core/util/Errors.h"
#include "core/util/TimerThread.h"
#include "core/util/UncaughtExceptions.h"
#include "ibkr/gateway/TwsGateway.h"

namespace vc::ibkr {

namespace {

TwsConnectionSettings WithSearchClientId(const TwsConnectionSettings& settings) {
  TwsConnectionSettings own = settings;
  own.ClientId = settings.ClientId + 1;  // never the main connection's id
  return own;
}

}  // namespace

QFuture<std::vector<core::AssetMatch>> AssetSearchConnection::Run(
    const TwsConnectionSettings& settings, std::string text, AssetSearchWaits waits) {
  std::shared_ptr<AssetSearchConnection> search(
      new AssetSearchConnection(settings, std::move(text), waits));
  QFuture<std::vector<core::AssetMatch>> future = search->promise_.future();
  // The handshake blocks the thread that connects; the deadline is watched beside it, so a
  // gateway that never answers is given up in time.
  core::RunDetached([search] { search->Connect(); });
  core::TimerThread::Shared().After(waits.ConnectPoll, [search] { search->Poll(); });
  return future;
}

AssetSearchConnection::AssetSearchConnection(const TwsConnectionSettings& settings,
                                             std::string text, AssetSearchWaits waits)
    : settings_(WithSearchClientId(settings)),
      text_(std::move(text)),
      waits_(waits),
      deadline_(Clock::now() + waits.Connect) {
  promise_.start();
}

AssetSearchConnection::~AssetSearchConnection() = default;

TwsGateway* AssetSearchConnection::Gateway() {
  std::lock_guard lock(mutex_);
  return gateway_.get();
}

void AssetSearchConnection::Connect() {
  // Made on the thread that connects it. It needs no event loop (every handler is called
  // directly) and is destroyed on another pool thread: it belongs to no thread.
  auto gateway = std::make_unique<TwsGateway>(settings_, std::nullopt, true);
  gateway->moveToThread(nullptr);
  TwsGateway* connecting = gateway.get();
  bool kept = false;
  {
    std::lock_guard lock(mutex_);
    if (!ended_) {
      gateway_ = std::move(gateway);
      kept = true;
    }
  }
  if (kept) connecting->Connect();
  Arrive();
}

void AssetSearchConnection::Poll() {
  TwsGateway* gateway = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    gateway = gateway_.get();
  }
  std::shared_ptr<AssetSearchConnection> self = shared_from_this();
  if (gateway && gateway->State() == TwsConnectionState::Connected) {
    core::RunDetached([self] { self->Search(); });
  } else if (Clock::now() >= deadline_) {
    core::RunDetached([self] {
      self->End(
          std::nullopt,
          std::make_exception_ptr(core::TimeoutError(
              "el Gateway no respondió a la conexión de búsqueda; ¿está su clientId en uso?")));
    });
  } else {
    core::TimerThread::Shared().After(waits_.ConnectPoll, [self] { self->Poll(); });
  }
}

void AssetSearchConnection::Search() {
  try {
    AssetSearcher::SearchAsync(*Gateway(), text_, waits_)
        .then([self = shared_from_this()](QFuture<std::vector<core::AssetMatch>> done) {
          try {
            self->End(done.result(), nullptr);
          } catch (...) {
            self->End(std::nullopt, std::current_exception());
          }
        });
  } catch (...) {
    End(std::nullopt, std::current_exception());
  }
}

void AssetSearchConnection::End(std::optional<std::vector<core::AssetMatch>> matches,
                                std::exception_ptr failure) {
  TwsGateway* gateway = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    ended_ = true;
    matches_ = std::move(matches);
    failure_ = std::move(failure);
    gateway = gateway_.get();
  }
  // Also cancels a handshake in progress, so the connect call returns soon.
  if (gateway) gateway->Disconnect();
  Arrive();
}

void AssetSearchConnection::Arrive() {
  if (pending_.fetch_sub(1) == 1) Finish();
}

void AssetSearchConnection::Finish() {
  std::unique_ptr<TwsGateway> gateway;
  std::optional<std::vector<core::AssetMatch>> matches;
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    gateway = std::move(gateway_);
    matches = std::move(matches_);
    failure = std::move(failure_);
  }
  // Waits for the reader thread: this runs on a pool thread, never on the reader.
  gateway.reset();
  if (failure) {
    promise_.setException(failure);
  } else {
    promise_.addResult(std::move(*matches));
  }
  promise_.finish();
}

}  // namespace vc::ibkr
