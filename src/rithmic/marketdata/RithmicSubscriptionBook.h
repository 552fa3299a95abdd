#pragma once

#include <QFuture>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/util/AsyncGate.h"
#include "rithmic/proto/request_market_data_update.pb.h"

namespace vc::rithmic {

class RithmicPlant;

// The live trade and quote subscriptions of one ticker plant, counted by holder so that the
// charts of one contract share one subscription, and subscribed again after every re-login.
// Acquires and releases pass one at a time, network waits included, so the subscribe of a first
// holder and the unsubscribe of a last one never cross. Any thread may use it.
class RithmicSubscriptionBook : public std::enable_shared_from_this<RithmicSubscriptionBook> {
 public:
  // The book replays itself after every later login of the plant.
  static std::shared_ptr<RithmicSubscriptionBook> Create(
      std::shared_ptr<RithmicPlant> ticker_plant);

  // Holders of the pair (exact texts); 0 for a pair nobody holds. Never waits for the network.
  int HoldersOf(const std::string& symbol, const std::string& exchange) const;

  // Adds a holder, subscribing first when it is the pair's first. A failed or cancelled
  // subscribe leaves the count as it was and fails the future.
  QFuture<void> AcquireAsync(std::string symbol, std::string exchange,
                             std::stop_token cancellation = {});
  // Takes a holder away; the last one, or a pair that had none, sends an unsubscribe without
  // waiting for an answer. A frame that cannot be sent is ignored.
  QFuture<void> ReleaseAsync(std::string symbol, std::string exchange);
  // Subscribes every held pair again, one after another; the first failure ends it. Counts stay.
  QFuture<void> ResubscribeAllAsync();

  // The market data request for trades and best bid and offer.
  static rti::RequestMarketDataUpdate Request(const std::string& symbol,
                                              const std::string& exchange, int request);

 private:
  using Pair = std::pair<std::string, std::string>;

  explicit RithmicSubscriptionBook(std::shared_ptr<RithmicPlant> ticker_plant);

  // Runs the work while holding the gate, which is left however the work ends.
  QFuture<void> WhileHolding(std::stop_token cancellation, std::function<QFuture<void>()> work);
  QFuture<void> SubscribeAsync(const Pair& pair, std::stop_token cancellation);
  QFuture<void> ReplayFrom(std::shared_ptr<const std::vector<Pair>> pairs, size_t index);
  void AddHolder(const Pair& pair);
  // True when the pair had at most one holder and is gone now.
  bool RemoveHolder(const Pair& pair);

  const std::shared_ptr<RithmicPlant> ticker_;
  core::AsyncGate gate_;
  mutable std::mutex holders_mutex_;
  std::map<Pair, int> holders_;
};

}  // namespace vc::rithmic
