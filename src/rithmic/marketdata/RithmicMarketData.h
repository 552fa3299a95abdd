#pragma once

#include <QFuture>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/marketdata/IHistoryCache.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Tick.h"
#include "core/marketdata/Timeframe.h"
#include "rithmic/marketdata/RithmicSideHistory.h"
#include "rithmic/plant/RithmicEvent.h"
#include "rithmic/protocol/RithmicMessage.h"

namespace rti {
class LastTrade;
class BestBidOffer;
}  // namespace rti

namespace vc::rithmic {

class RithmicPlant;
class RithmicSubscriptionBook;

// The Rithmic feed of one chart: resolves the instrument's front month, shares the contract's
// trade and quote subscription through the hub's book, turns every trade into a Tick with the
// last known bid and ask, reports every complete quote, and loads the chart's bar history and
// that of its side timeframes in the background. Own it through a shared_ptr.
//
// Ticks and quotes are handled on the ticker plant's thread, without lock or allocation; history
// is delivered on pool threads, one delivery after another. The events are raised on the thread
// that finished the step behind them.
class RithmicMarketData : public std::enable_shared_from_this<RithmicMarketData> {
 public:
  using TickCallback = std::function<void(const core::Tick&)>;
  using QuoteCallback = std::function<void(double bid, double ask)>;
  using Clock = std::function<double()>;

  // What the chart hands its feed.
  struct Setup {
    core::Instrument Instrument;
    TickCallback OnTick;
    QuoteCallback OnQuote;
    Clock Now;  // Unix seconds; empty: the system clock at millisecond resolution
    const core::Timeframe* Timeframe = nullptr;  // none: no history
    int HistoryDays = 0;                         // 0 or less: the timeframe's default depth
    RithmicHistoryCallback OnHistory;            // none: no history
    std::vector<RithmicSideHistory> SideHistories;
    std::shared_ptr<const core::IHistoryCache> Cache;  // none: everything is downloaded
  };

  // Sends nothing yet.
  RithmicMarketData(std::shared_ptr<RithmicPlant> ticker_plant,
                    std::shared_ptr<RithmicPlant> history_plant, Setup setup,
                    std::shared_ptr<RithmicSubscriptionBook> subscriptions);
  // Disposes the feed when that has not been done.
  ~RithmicMarketData();
  RithmicMarketData(const RithmicMarketData&) = delete;
  RithmicMarketData& operator=(const RithmicMarketData&) = delete;

  // Resolves the contract, subscribes, raises ContractResolved and starts the history loading;
  // finishes once subscribed (or when no contract was found, after Failed), without waiting for
  // history. Failures of the front-month request or of the subscription fail it. A feed disposed
  // meanwhile stops where it is and gives back a subscription it got too late.
  QFuture<void> StartAsync(std::stop_token cancellation = {});
  // Stops the history loading, detaches from the ticker plant and releases the subscription.
  // Once per feed; later calls do nothing. Any thread, also while StartAsync waits.
  QFuture<void> DisposeAsync();

  const core::Instrument& Instrument() const { return setup_.Instrument; }
  int HistoryDays() const { return setup_.HistoryDays; }
  std::optional<std::string> TradingSymbol() const;
  bool Subscribed() const;

  // The trading symbol, once subscribed.
  RithmicEvent<const std::string&> ContractResolved;
  // A text for the user.
  RithmicEvent<const std::string&> Failed;

 private:
  QFuture<void> OnContract(const std::optional<std::string>& contract,
                           std::stop_token cancellation);
  // Sets the trading symbol and starts taking the plant's messages; false once disposed.
  bool Attach(const std::string& contract);
  QFuture<void> SubscribeAsync(const std::string& contract, std::stop_token cancellation);
  void OnSubscribed(const std::string& contract);
  void StartHistory(const std::string& contract);
  bool IsDisposed() const;
  void RaiseFailed(const std::string& text);

  void OnMessage(const RithmicMessage& message);
  void OnTrade(const rti::LastTrade& trade);
  void OnQuote(const rti::BestBidOffer& quote);

  const std::shared_ptr<RithmicPlant> ticker_;
  const std::shared_ptr<RithmicPlant> history_;
  const std::shared_ptr<RithmicSubscriptionBook> subscriptions_;
  Setup setup_;
  std::stop_source stop_;

  mutable std::mutex state_mutex_;  // start and disposal; never taken on the tick path
  bool disposed_ = false;
  bool subscribed_ = false;
  std::optional<uint64_t> message_handler_;

  // Written once before the message handler is attached, then only read by it.
  std::string trading_symbol_;
  bool has_trading_symbol_ = false;
  // Touched only by the message handler, one message at a time. They start empty, which is
  // what a new subscription needs, and are never cleared: the only subscription is the first.
  std::optional<double> last_bid_;
  std::optional<double> last_ask_;
};

}  // namespace vc::rithmic
