/*
 * Holds the ticker and history plants of one connection and hands out feeds and front-month
 * lookups over them. Opening logs the plants in and only then creates the subscription book and
 * installs the handlers, so feeds can be created once that has finished. The handlers work on a
 * shared notices object instead of the hub, and disposing silences the loss texts before the
 * plants close.
 */
#include "rithmic/marketdata/RithmicDataHub.h"

#include <exception>
#include <utility>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "rithmic/marketdata/RithmicContracts.h"
#include "rithmic/marketdata/RithmicSubscriptionBook.h"
#include "rithmic/plant/RithmicPlant.h"

namespace vc::rithmic {

namespace {

void LogHandlerFailure(std::exception_ptr failure) {
  core::AppLog::Error("Error atendiendo un aviso de conexión de Rithmic", failure);
}

}  // namespace

// Members are initialised in the order of their declaration, and ConnectionMessage refers into the
// notices object. That is why notices_ is declared ahead of it in the class.
RithmicDataHub::RithmicDataHub(std::string name, RithmicCredentials credentials,
                               TransportChooser transport_chooser,
                               std::optional<RithmicTiming> timing)
    : notices_(std::make_shared<Notices>()),
      ConnectionMessage(notices_->Message),
      plants_(std::make_shared<RithmicPlantPair>(RithmicPlantKind::Ticker,
                                                 RithmicPlantKind::History, std::move(credentials),
                                                 std::move(transport_chooser), timing)) {
  notices_->Name = std::move(name);
}

std::string RithmicDataHub::SystemName() const { return plants_->SystemName(); }

std::shared_ptr<RithmicPlant> RithmicDataHub::TickerPlant() const { return plants_->First(); }

std::shared_ptr<RithmicPlant> RithmicDataHub::HistoryPlant() const { return plants_->Second(); }

// Returns a copy of the pointer taken under the lock, so a caller's book stays alive even if the
// hub is disposed meanwhile.
std::shared_ptr<RithmicSubscriptionBook> RithmicDataHub::Subscriptions() const {
  std::lock_guard lock(mutex_);
  return subscriptions_;
}

// The captured pointer keeps the hub alive until the login ends. A failed login skips
// InstallHandlers, so no book appears and CreateMarketData goes on throwing.
QFuture<void> RithmicDataHub::OpenAsync(std::stop_token cancellation) {
  notices_->Disposed = false;
  auto self = shared_from_this();
  return plants_->ConnectAsync(std::move(cancellation)).then([self] { self->InstallHandlers(); });
}

// Runs after both plants are logged in, since the book is built on the ticker and both plants get
// handlers.
void RithmicDataHub::InstallHandlers() {
  const std::shared_ptr<RithmicPlant> ticker = TickerPlant();
  const std::shared_ptr<RithmicPlant> history = HistoryPlant();
  const std::shared_ptr<RithmicSubscriptionBook> book = RithmicSubscriptionBook::Create(ticker);
  {
    std::lock_guard lock(mutex_);
    subscriptions_ = book;
  }
  // The handlers are stored in the plants, which the hub owns. Capturing the hub here would close
  // a cycle of shared pointers and none of them would be freed.
  const std::shared_ptr<Notices> notices = notices_;
  const auto on_lost = [notices] {
    // DisposeAsync sets the flag before closing the plants, so a loss caused by the closing raises
    // no text.
    if (notices->Disposed) return;
    notices->Message.Raise(LogHandlerFailure,
                           "Aviso datos " + notices->Name + ": conexión perdida, reintentando…");
  };
  // Each plant reports its own loss, so a drop of both can raise the text twice.
  history->ConnectionLost.Subscribe(on_lost);
  ticker->ConnectionLost.Subscribe(on_lost);
  // Installed after the first login, so it runs after each reconnection only: the held
  // subscriptions come back, then the user hears of it.
  std::weak_ptr<RithmicSubscriptionBook> weak_book = book;
  // The ticker keeps this handler, so it holds the book weakly and does not prolong its life. Once
  // the book is gone there is nothing to replay.
  ticker->SetAfterLogin([weak_book, notices](RithmicPlant&) -> QFuture<void> {
    const std::shared_ptr<RithmicSubscriptionBook> alive = weak_book.lock();
    QFuture<void> replay = alive ? alive->ResubscribeAllAsync() : QtFuture::makeReadyFuture();
    // Chained to the replay, so the text appears only after the subscriptions are back; a failed
    // replay skips it.
    return replay.then([notices] {
      notices->Message.Raise(LogHandlerFailure, "Datos " + notices->Name + " reconectados");
    });
  });
}

QFuture<void> RithmicDataHub::DisposeAsync() {
  notices_->Disposed = true;
  {
    std::lock_guard lock(mutex_);
    // Drops only the hub's own reference; whoever else holds the book keeps it.
    subscriptions_.reset();
  }
  return plants_->DisposeAsync();
}

// Takes its own references to the book and both plants first and checks those copies, so a dispose
// on another thread cannot empty them between the check and their use.
std::shared_ptr<RithmicMarketData> RithmicDataHub::CreateMarketData(
    core::Instrument instrument, RithmicMarketData::TickCallback on_tick,
    RithmicMarketData::QuoteCallback on_quote, const core::Timeframe* timeframe, int history_days,
    RithmicHistoryCallback on_history, std::vector<RithmicSideHistory> side_histories,
    std::shared_ptr<const core::IHistoryCache> history_cache) const {
  std::shared_ptr<RithmicSubscriptionBook> book = Subscriptions();
  std::shared_ptr<RithmicPlant> ticker = TickerPlant();
  std::shared_ptr<RithmicPlant> history = HistoryPlant();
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

// Without a ticker the error is thrown straight from the call and not through the future.
QFuture<std::optional<std::string>> RithmicDataHub::ResolveFrontMonthAsync(
    const core::Instrument& instrument, std::stop_token cancellation) const {
  const std::shared_ptr<RithmicPlant> ticker = TickerPlant();
  if (!ticker) ThrowNotConnected();
  return RithmicContracts::FrontMonthAsync(*ticker, instrument, std::move(cancellation));
}

void RithmicDataHub::ThrowNotConnected() const {
  throw core::InvalidOperationError("Los datos de Rithmic (" + Name() + ") no están conectados");
}

}  // namespace vc::rithmic
