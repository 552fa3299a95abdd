/*
 * Feeds one chart from a contract's trade and quote messages. The start is a chain of futures:
 * front month lookup, attaching to the ticker plant, subscribing, then history on a pool thread.
 * The links hold a shared_ptr to the feed, so it outlives its pending steps. Start and disposal
 * may run at the same time on different threads; they meet under state_mutex_, where disposed_ and
 * subscribed_ decide who gives the subscription back. The message handler works without that
 * mutex, so what it reads must be in place before it is attached.
 */
#include "rithmic/marketdata/RithmicMarketData.h"

#include <QDateTime>
#include <QThreadPool>
#include <typeinfo>
#include <utility>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "rithmic/marketdata/RithmicContracts.h"
#include "rithmic/marketdata/RithmicHistoryLoader.h"
#include "rithmic/marketdata/RithmicSubscriptionBook.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/proto/best_bid_offer.pb.h"
#include "rithmic/proto/last_trade.pb.h"

namespace vc::rithmic {

namespace {

double SystemNow() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

void LogHandlerFailure(std::exception_ptr failure) {
  core::AppLog::Error("Error atendiendo un aviso de los datos de Rithmic", failure);
}

// The end of a history loading that did not finish: silent when the feed was disposed.
void LogHistoryEnd(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const core::OperationCanceledError&) {
  } catch (...) {
    core::AppLog::Error("Error cargando el histórico de Rithmic", std::current_exception());
  }
}

}  // namespace

RithmicMarketData::RithmicMarketData(std::shared_ptr<RithmicPlant> ticker_plant,
                                     std::shared_ptr<RithmicPlant> history_plant, Setup setup,
                                     std::shared_ptr<RithmicSubscriptionBook> subscriptions)
    : ticker_(std::move(ticker_plant)),
      history_(std::move(history_plant)),
      subscriptions_(std::move(subscriptions)),
      setup_(std::move(setup)) {
  // Filled in here because OnTrade calls the clock without testing it, and calling an empty
  // std::function throws.
  if (!setup_.Now) setup_.Now = SystemNow;
  // A depth of 30 stays 30, while 0 or -5 becomes the timeframe's default, or 0 when there is no
  // timeframe.
  if (setup_.HistoryDays <= 0) {
    setup_.HistoryDays = setup_.Timeframe ? setup_.Timeframe->DefaultHistoryDays : 0;
  }
}

// The returned future is dropped. A release still under way does not need this object: its steps
// hold the book and their own copies of the symbol and exchange.
RithmicMarketData::~RithmicMarketData() { DisposeAsync(); }

std::optional<std::string> RithmicMarketData::TradingSymbol() const {
  std::lock_guard lock(state_mutex_);
  if (!has_trading_symbol_) return std::nullopt;
  return trading_symbol_;
}

bool RithmicMarketData::Subscribed() const {
  std::lock_guard lock(state_mutex_);
  return subscribed_;
}

bool RithmicMarketData::IsDisposed() const {
  std::lock_guard lock(state_mutex_);
  return disposed_;
}

QFuture<void> RithmicMarketData::StartAsync(std::stop_token cancellation) {
  auto self = shared_from_this();
  // A failed lookup skips OnContract and fails the result. The unwrap flattens the future that
  // OnContract returns, so a failed subscribe reaches the caller the same way.
  return RithmicContracts::FrontMonthAsync(*ticker_, setup_.Instrument, cancellation)
      .then([self, cancellation](const std::optional<std::string>& contract) {
        return self->OnContract(contract, cancellation);
      })
      .unwrap();
}

QFuture<void> RithmicMarketData::OnContract(const std::optional<std::string>& contract,
                                            std::stop_token cancellation) {
  if (IsDisposed()) return QtFuture::makeReadyFuture();
  if (!contract) {
    RaiseFailed("Rithmic no devolvió contratos para " + setup_.Instrument.Symbol + " en " +
                setup_.Instrument.Exchange);
    return QtFuture::makeReadyFuture();
  }
  // Disposal may have begun since the test above, so Attach looks again under the lock before it
  // adds a handler.
  if (!Attach(*contract)) return QtFuture::makeReadyFuture();
  return SubscribeAsync(*contract, std::move(cancellation));
}

bool RithmicMarketData::Attach(const std::string& contract) {
  std::lock_guard lock(state_mutex_);
  if (disposed_) return false;
  trading_symbol_ = contract;
  has_trading_symbol_ = true;
  // The symbol has to be set first: from here on OnMessage may run on the plant's thread and
  // compares against it without the lock. Attaching before the subscribe request means that the
  // first trades after it find a handler. The handler holds a bare this, so DisposeAsync has to
  // remove it.
  message_handler_ = ticker_->MessageReceived.Subscribe(
      [this](const RithmicMessage& message) { OnMessage(message); });
  return true;
}

QFuture<void> RithmicMarketData::SubscribeAsync(const std::string& contract,
                                                std::stop_token cancellation) {
  auto self = shared_from_this();
  return subscriptions_->AcquireAsync(contract, setup_.Instrument.Exchange, std::move(cancellation))
      .then([self, contract] { self->OnSubscribed(contract); });
}

void RithmicMarketData::OnSubscribed(const std::string& contract) {
  bool kept = false;
  {
    // One side alone releases. If DisposeAsync took the lock first, it saw subscribed_ false and
    // the release happens below; if this block came first, DisposeAsync sees subscribed_ true and
    // releases itself.
    std::lock_guard lock(state_mutex_);
    kept = !disposed_;
    subscribed_ = kept;
  }
  if (!kept) {
    // Disposal began while the subscription was on its way and did not see it: give it back.
    subscriptions_->ReleaseAsync(contract, setup_.Instrument.Exchange).onFailed([] {
      core::AppLog::Warning("No se pudo anular la suscripción de Rithmic de un gráfico cerrado");
    });
    return;
  }
  ContractResolved.Raise(LogHandlerFailure, contract);
  // Side timeframes are loaded only along with a main one: without a main timeframe or its
  // callback their jobs are not even built.
  if (setup_.Timeframe && setup_.OnHistory) StartHistory(contract);
}

void RithmicMarketData::StartHistory(const std::string& contract) {
  std::vector<RithmicHistoryLoader::Job> jobs;
  jobs.push_back({setup_.Timeframe, setup_.HistoryDays, setup_.OnHistory});
  for (const RithmicSideHistory& side : setup_.SideHistories) {
    // A side entry without a timeframe is skipped, since EffectiveDays dereferences the pointer.
    if (side.Timeframe) jobs.push_back({side.Timeframe, side.EffectiveDays(), side.OnHistory});
  }
  auto self = shared_from_this();
  // The failure callback holds the feed for as long as the loader exists, so dropping the last
  // outside reference does not end a loading. DisposeAsync does, through the stop token.
  auto loader = std::make_shared<RithmicHistoryLoader>(
      history_, setup_.Instrument, contract, setup_.Cache, setup_.Now, stop_.get_token(),
      [self](const std::string& text) { self->RaiseFailed(text); });
  QThreadPool::globalInstance()->start([loader, jobs = std::move(jobs)]() mutable {
    try {
      // Taking the future itself, not its result, makes this continuation run after a failure too,
      // and waitForFinished rethrows it there. The outer catch is for an exception thrown before
      // LoadAllAsync has returned a future.
      loader->LoadAllAsync(std::move(jobs)).then([](QFuture<void> loaded) {
        try {
          loaded.waitForFinished();
        } catch (...) {
          LogHistoryEnd(std::current_exception());
        }
      });
    } catch (...) {
      LogHistoryEnd(std::current_exception());
    }
  });
}

QFuture<void> RithmicMarketData::DisposeAsync() {
  std::optional<uint64_t> handler;
  bool subscribed = false;
  {
    std::lock_guard lock(state_mutex_);
    if (disposed_) return QtFuture::makeReadyFuture();
    disposed_ = true;
    handler = std::exchange(message_handler_, std::nullopt);
    subscribed = subscribed_ && has_trading_symbol_;
  }
  // Outside the lock, because request_stop runs the registered stop callbacks on this thread, and
  // one that asked IsDisposed would block on the mutex.
  stop_.request_stop();
  if (handler) ticker_->MessageReceived.Unsubscribe(*handler);
  if (!subscribed) return QtFuture::makeReadyFuture();
  // Reading the symbol without the lock is possible because Attach no longer writes it once
  // disposed_ is set.
  return subscriptions_->ReleaseAsync(trading_symbol_, setup_.Instrument.Exchange);
}

void RithmicMarketData::RaiseFailed(const std::string& text) {
  Failed.Raise(LogHandlerFailure, text);
}

void RithmicMarketData::OnMessage(const RithmicMessage& message) {
  // The exact type, without the descriptor lookups a protobuf type test costs.
  const std::type_info& type = typeid(*message);
  if (type == typeid(rti::LastTrade)) {
    const auto& trade = static_cast<const rti::LastTrade&>(*message);
    // The plant's messages are not limited to this chart's contract, so the symbol decides.
    if (trade.has_trade_price() && trade.symbol() == trading_symbol_) OnTrade(trade);
  } else if (type == typeid(rti::BestBidOffer)) {
    const auto& quote = static_cast<const rti::BestBidOffer&>(*message);
    if (quote.symbol() == trading_symbol_) OnQuote(quote);
  }
}

void RithmicMarketData::OnTrade(const rti::LastTrade& trade) {
  // Written so that a price that is not a number is dropped too.
  if (!(trade.trade_price() > 0) || trade.trade_size() <= 0) return;
  // Whole seconds plus microseconds: ssboe 100 with usecs 250000 gives 100.25. A trade without a
  // time takes the clock's.
  const double time = trade.ssboe() > 0
                          ? static_cast<double>(trade.ssboe()) + trade.usecs() / 1'000'000.0
                          : setup_.Now();
  if (setup_.OnTick) {
    setup_.OnTick(core::Tick{time, trade.trade_price(), static_cast<double>(trade.trade_size()),
                             last_bid_, last_ask_});
  }
}

// The sides are remembered separately. A first message with bid 10.25 alone reports nothing; ask
// 10.50 then reports 10.25 and 10.50; a later bid of 10.00 alone reports 10.00 and 10.50. A
// missing or zero price leaves the earlier one standing.
void RithmicMarketData::OnQuote(const rti::BestBidOffer& quote) {
  if (quote.has_bid_price() && quote.bid_price() > 0) last_bid_ = quote.bid_price();
  if (quote.has_ask_price() && quote.ask_price() > 0) last_ask_ = quote.ask_price();
  if (last_bid_ && last_ask_ && setup_.OnQuote) setup_.OnQuote(*last_bid_, *last_ask_);
}

}  // namespace vc::rithmic
