#include "ibkr/search/AssetSearchConnection.h"

#include <utility>

#include "core/util/Errors.h"
#include "core/util/TimerThread.h"
#include "core/util/UncaughtExceptions.h"
#include "ibkr/gateway/TwsGateway.h"

namespace vc::ibkr {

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
    : text_(std::move(text)), waits_(waits), deadline_(Clock::now() + waits.Connect) {
  TwsConnectionSettings own = settings;
  own.ClientId = settings.ClientId + 1;  // never the main connection's id
  gateway_ = std::make_unique<TwsGateway>(own, std::nullopt, true);
  // It needs no event loop (every handler is called directly) and is destroyed on a pool
  // thread: it belongs to none.
  gateway_->moveToThread(nullptr);
  promise_.start();
}

AssetSearchConnection::~AssetSearchConnection() = default;

void AssetSearchConnection::Connect() {
  if (!ended_.load()) gateway_->Connect();
  Arrive();
}

void AssetSearchConnection::Poll() {
  if (ended_.load()) return;
  std::shared_ptr<AssetSearchConnection> self = shared_from_this();
  if (gateway_->State() == TwsConnectionState::Connected) {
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
    AssetSearcher::SearchAsync(*gateway_, text_, waits_)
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
  if (ended_.exchange(true)) return;
  matches_ = std::move(matches);
  failure_ = std::move(failure);
  // Also cancels a handshake still in progress, so the connect call returns soon.
  gateway_->Disconnect();
  Arrive();
}

void AssetSearchConnection::Arrive() {
  if (pending_.fetch_sub(1) == 1) Finish();
}

void AssetSearchConnection::Finish() {
  // Waits for the reader thread: this runs on a pool thread, never on the reader.
  gateway_.reset();
  if (failure_) {
    promise_.setException(failure_);
  } else {
    promise_.addResult(std::move(*matches_));
  }
  promise_.finish();
}

}  // namespace vc::ibkr
