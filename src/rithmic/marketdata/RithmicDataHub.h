#pragma once

#include <QFuture>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/marketdata/IHistoryCache.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "rithmic/marketdata/RithmicMarketData.h"
#include "rithmic/marketdata/RithmicSideHistory.h"
#include "rithmic/plant/RithmicCredentials.h"
#include "rithmic/plant/RithmicEvent.h"
#include "rithmic/plant/RithmicPlantPair.h"
#include "rithmic/plant/RithmicTiming.h"

namespace vc::rithmic {

class RithmicPlant;
class RithmicSubscriptionBook;

// The market-data side of one Rithmic connection: a ticker plant (trades, best bid and offer,
// front months) and a history plant (time bars), logged in with the connection's credentials,
// and the book of live subscriptions the charts share. A system name the gateway refuses but
// lists in other letter case is taken as listed, once per opening. Opened once, then disposed;
// a new connect makes a new hub. Own it through a shared_ptr.
//
// OpenAsync and DisposeAsync are called one at a time; the other members may be used from any
// thread. ConnectionMessage is raised on a plant's thread or on a pool thread.
class RithmicDataHub : public std::enable_shared_from_this<RithmicDataHub> {
 private:
  // What the plants' handlers need, kept apart from the hub so that no plant keeps the hub.
  struct Notices {
    std::string Name;
    std::atomic<bool> Disposed = false;
    RithmicEvent<const std::string&> Message;
  };
  const std::shared_ptr<Notices> notices_;

 public:
  using TransportChooser = RithmicPlantPair::TransportChooser;

  // Opens nothing. Without a chooser each plant uses its default transport.
  RithmicDataHub(std::string name, RithmicCredentials credentials,
                 TransportChooser transport_chooser = {},
                 std::optional<RithmicTiming> timing = std::nullopt);
  RithmicDataHub(const RithmicDataHub&) = delete;
  RithmicDataHub& operator=(const RithmicDataHub&) = delete;

  const std::string& Name() const { return notices_->Name; }
  // The system name in use: the configured one trimmed, or the gateway's spelling of it.
  std::string SystemName() const;
  std::shared_ptr<RithmicPlant> TickerPlant() const;
  std::shared_ptr<RithmicPlant> HistoryPlant() const;
  std::shared_ptr<RithmicSubscriptionBook> Subscriptions() const;

  // Logs both plants in (ticker first), correcting the system name when needed, then sets up
  // the book and the connection texts. A refusal that lists no close system name fails with
  // InvalidOperationError carrying the refusal inside; other failures propagate unchanged.
  QFuture<void> OpenAsync(std::stop_token cancellation = {});

  // A new feed over the open plants, not started. Throws InvalidOperationError when the hub is
  // not open.
  std::shared_ptr<RithmicMarketData> CreateMarketData(
      core::Instrument instrument, RithmicMarketData::TickCallback on_tick,
      RithmicMarketData::QuoteCallback on_quote, const core::Timeframe* timeframe, int history_days,
      RithmicHistoryCallback on_history, std::vector<RithmicSideHistory> side_histories,
      std::shared_ptr<const core::IHistoryCache> history_cache) const;

  // The instrument's front-month trading symbol, none when the broker has none. Throws
  // InvalidOperationError without a ticker plant.
  QFuture<std::optional<std::string>> ResolveFrontMonthAsync(
      const core::Instrument& instrument, std::stop_token cancellation = {}) const;

  // Closes both plants and lets them go before it finishes; no text follows.
  QFuture<void> DisposeAsync();

  // Connection texts for the user.
  RithmicEvent<const std::string&>& ConnectionMessage;

 private:
  void InstallHandlers();
  [[noreturn]] void ThrowNotConnected() const;

  const std::shared_ptr<RithmicPlantPair> plants_;  // ticker first, then history

  mutable std::mutex mutex_;  // read by the feeds' and the panels' threads
  std::shared_ptr<RithmicSubscriptionBook> subscriptions_;
};

}  // namespace vc::rithmic
