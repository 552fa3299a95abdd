#include "rithmic/marketdata/RithmicDataHub.h"

#include <QString>
#include <exception>
#include <utility>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "rithmic/marketdata/RithmicContracts.h"
#include "rithmic/marketdata/RithmicSubscriptionBook.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/plant/RithmicSystems.h"
#include "rithmic/protocol/RithmicException.h"

namespace vc::rithmic {

namespace {

void LogHandlerFailure(std::exception_ptr failure) {
  core::AppLog::Error("Error atendiendo un aviso de conexión de Rithmic", failure);
}

std::string Trimmed(const std::string& text) {
  return QString::fromStdString(text).trimmed().toStdString();
}

}  // namespace

RithmicDataHub::RithmicDataHub(std::string name, RithmicCredentials credentials,
                               TransportChooser transport_chooser,
                               std::optional<RithmicTiming> timing)
    : notices_(std::make_shared<Notices>()),
      ConnectionMessage(notices_->Message),
      credentials_(std::move(credentials)),
      transport_chooser_(std::move(transport_chooser)),
      timing_(timing),
      system_name_(Trimmed(credentials_.SystemName)) {
  notices_->Name = std::move(name);
}

std::string RithmicDataHub::SystemName() const {
  std::lock_guard lock(mutex_);
  return system_name_;
}

std::shared_ptr<RithmicPlant> RithmicDataHub::TickerPlant() const {
  std::lock_guard lock(mutex_);
  return ticker_;
}

std::shared_ptr<RithmicPlant> RithmicDataHub::HistoryPlant() const {
  std::lock_guard lock(mutex_);
  return history_;
}

std::shared_ptr<RithmicSubscriptionBook> RithmicDataHub::Subscriptions() const {
  std::lock_guard lock(mutex_);
  return subscriptions_;
}

QFuture<void> RithmicDataHub::OpenAsync(std::stop_token cancellation) {
  notices_->Disposed = false;
  auto self = shared_from_this();
  return ConnectPlantsAsync(cancellation)
      .then([self, cancellation](QFuture<void> connected) {
        try {
          connected.waitForFinished();
        } catch (const RithmicException&) {
          return self->CorrectSystemNameAsync(std::current_exception(), cancellation);
        }
        return QtFuture::makeReadyFuture();
      })
      .unwrap()
      .then([self] { self->InstallHandlers(); });
}

QFuture<void> RithmicDataHub::ConnectPlantsAsync(std::stop_token cancellation) {
  RithmicCredentials credentials = credentials_;
  credentials.SystemName = SystemName();
  auto ticker = std::make_shared<RithmicPlant>(RithmicPlantKind::Ticker, credentials,
                                               TransportFor(RithmicPlantKind::Ticker), timing_);
  auto history = std::make_shared<RithmicPlant>(RithmicPlantKind::History, credentials,
                                                TransportFor(RithmicPlantKind::History), timing_);
  {
    std::lock_guard lock(mutex_);
    ticker_ = ticker;
    history_ = history;
  }
  return ticker->ConnectAsync(cancellation)
      .then([history, cancellation] { return history->ConnectAsync(cancellation); })
      .unwrap();
}

QFuture<void> RithmicDataHub::CorrectSystemNameAsync(std::exception_ptr refusal,
                                                     std::stop_token cancellation) {
  auto self = shared_from_this();
  return DisposePlantsAsync()
      .then([self, refusal, cancellation] {
        const std::string corrected =
            RithmicSystems::CorrectAfterRefusal(self->SystemName(), refusal);
        {
          std::lock_guard lock(self->mutex_);
          self->system_name_ = corrected;
        }
        // Tried once per opening: a second refusal ends it as it is.
        return self->ConnectPlantsAsync(cancellation);
      })
      .unwrap();
}

void RithmicDataHub::InstallHandlers() {
  const std::shared_ptr<RithmicPlant> ticker = TickerPlant();
  const std::shared_ptr<RithmicPlant> history = HistoryPlant();
  const std::shared_ptr<RithmicSubscriptionBook> book = RithmicSubscriptionBook::Create(ticker);
  {
    std::lock_guard lock(mutex_);
    subscriptions_ = book;
  }
  const std::shared_ptr<Notices> notices = notices_;
  const auto on_lost = [notices] {
    if (notices->Disposed) return;
    notices->Message.Raise(LogHandlerFailure,
                           "Aviso datos " + notices->Name + ": conexión perdida, reintentando…");
  };
  history->ConnectionLost.Subscribe(on_lost);
  ticker->ConnectionLost.Subscribe(on_lost);
  // Installed after the first login, so it runs after each reconnection only: the held
  // subscriptions come back, then the user hears of it.
  std::weak_ptr<RithmicSubscriptionBook> weak_book = book;
  ticker->SetAfterLogin([weak_book, notices](RithmicPlant&) -> QFuture<void> {
    const std::shared_ptr<RithmicSubscriptionBook> alive = weak_book.lock();
    QFuture<void> replay = alive ? alive->ResubscribeAllAsync() : QtFuture::makeReadyFuture();
    return replay.then([notices] {
      notices->Message.Raise(LogHandlerFailure, "Datos " + notices->Name + " reconectados");
    });
  });
}

QFuture<void> RithmicDataHub::DisposeAsync() {
  notices_->Disposed = true;
  return DisposePlantsAsync();
}

QFuture<void> RithmicDataHub::DisposePlantsAsync() {
  std::shared_ptr<RithmicPlant> ticker;
  std::shared_ptr<RithmicPlant> history;
  {
    std::lock_guard lock(mutex_);
    ticker = std::exchange(ticker_, nullptr);
    history = std::exchange(history_, nullptr);
    subscriptions_.reset();
  }
  QFuture<void> ticker_closed = ticker ? ticker->DisposeAsync() : QtFuture::makeReadyFuture();
  // Each plant is let go inside the step that closed it, before the returned future finishes: a
  // plant whose last owner is a finished continuation would otherwise be destroyed on a pool
  // thread after the caller moved on, possibly while the application itself is being torn down.
  return ticker_closed
      .then([ticker = std::move(ticker), history = std::move(history)]() mutable {
        ticker.reset();
        if (!history) return QtFuture::makeReadyFuture();
        QFuture<void> history_closed = history->DisposeAsync();
        return history_closed.then([history = std::move(history)]() mutable { history.reset(); });
      })
      .unwrap();
}

std::shared_ptr<RithmicMarketData> RithmicDataHub::CreateMarketData(
    core::Instrument instrument, RithmicMarketData::TickCallback on_tick,
    RithmicMarketData::QuoteCallback on_quote, const core::Timeframe* timeframe, int history_days,
    RithmicHistoryCallback on_history, std::vector<RithmicSideHistory> side_histories,
    std::shared_ptr<const core::IHistoryCache> history_cache) const {
  std::shared_ptr<RithmicPlant> ticker;
  std::shared_ptr<RithmicPlant> history;
  std::shared_ptr<RithmicSubscriptionBook> book;
  {
    std::lock_guard lock(mutex_);
    ticker = ticker_;
    history = history_;
    book = subscriptions_;
  }
  if (!ticker || !history || !book) ThrowNotConnected();
  RithmicMarketData::Setup setup{std::move(instrument),
                                 std::move(on_tick),
                                 std::move(on_quote),
                                 {},
                                 timeframe,
                                 history_days,
                                 std::move(on_history),
                                 std::move(side_histories),
                                 std::move(history_cache)};
  return std::make_shared<RithmicMarketData>(std::move(ticker), std::move(history),
                                             std::move(setup), std::move(book));
}

QFuture<std::optional<std::string>> RithmicDataHub::ResolveFrontMonthAsync(
    const core::Instrument& instrument, std::stop_token cancellation) const {
  const std::shared_ptr<RithmicPlant> ticker = TickerPlant();
  if (!ticker) ThrowNotConnected();
  return RithmicContracts::FrontMonthAsync(*ticker, instrument, std::move(cancellation));
}

std::shared_ptr<IRithmicTransportFactory> RithmicDataHub::TransportFor(
    RithmicPlantKind kind) const {
  return transport_chooser_ ? transport_chooser_(kind) : nullptr;
}

void RithmicDataHub::ThrowNotConnected() const {
  throw core::InvalidOperationError("Los datos de Rithmic (" + Name() + ") no están conectados");
}

}  // namespace vc::rithmic
