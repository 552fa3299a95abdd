#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/options/OptionGreeks.h"
#include "core/options/OptionPosition.h"
#include "ibkr/gateway/TwsConnectionSettings.h"
#include "ibkr/gateway/TwsRecords.h"
#include "ibkr/twsapi/Contract.h"
#include "ibkr/twsapi/EWrapper.h"

namespace vc::ibkr {

class EClientSocket;

// The account's option positions with the greeks of IBKR's option model, read over a TWS
// connection of its own (the greeks window's). Once connected it asks for delayed-frozen market
// data and for the positions; every option or futures option held gets its contract details asked
// for once, then streaming market data, whose model computations become its greeks.
//
// Threads: the broker's callbacks, and so the signals, run on the "TWS options reader" thread;
// Connect raises StateChanged and its failures on the thread that connects, Disconnect on its
// own. Receivers connect directly and must not block. Snapshot and PositionsLoaded may be called
// from any thread.
//
// Lifetime: a feed connects once; after a disconnection the owner drops it and makes a new one.
// Connect blocks during the handshake and is meant for a pool thread; Disconnect, from any thread,
// cuts a handshake in progress short. Destroy the feed off its reader thread: the destructor
// disconnects and joins the reader.
class TwsOptionsFeed : public QObject, public DefaultEWrapper {
  Q_OBJECT

 public:
  static constexpr int kFirstRequestId = 710'000'001;
  static constexpr int kDelayedFrozen = 4;

  // One option held by one account, as the position callback described it.
  struct HeldOption {
    vc::ibkr::Contract Contract;
    int32_t Quantity = 0;  // signed, never 0

    bool operator==(const HeldOption&) const = default;
  };

  explicit TwsOptionsFeed(TwsConnectionSettings settings, QObject* parent = nullptr);
  ~TwsOptionsFeed() override;
  TwsOptionsFeed(const TwsOptionsFeed&) = delete;
  TwsOptionsFeed& operator=(const TwsOptionsFeed&) = delete;

  const TwsConnectionSettings& Settings() const { return settings_; }
  TwsConnectionState State() const { return state_.load(); }
  // True once IBKR has sent the end of the position list.
  bool PositionsLoaded() const;

  // Opens the connection unless the feed already connected once or was disconnected. A refused
  // handshake returns to Disconnected.
  void Connect();
  void Disconnect();
  void Dispose() { Disconnect(); }

  // The options held by the settings' account (every account when it names none) with their
  // greeks, sorted by underlying, expiry and strike.
  std::vector<core::OptionPosition> Snapshot() const;

  void error(std::exception_ptr error) override;
  void error(int id, int64_t error_time, int error_code, const std::string& error_msg,
             const std::string& advanced_order_reject_json) override;
  void connectionClosed() override;
  void nextValidId(int order_id) override;
  void position(const std::string& account, const Contract& contract, Decimal position,
                double avg_cost) override;
  void positionEnd() override;
  void contractDetails(int req_id, const ContractDetails& details) override;
  void tickOptionComputation(int ticker_id, int field, int tick_attrib, double implied_vol,
                             double delta, double opt_price, double pv_dividend, double gamma,
                             double vega, double theta, double und_price) override;

 signals:
  void StateChanged(vc::ibkr::TwsConnectionState state);
  void MessageReceived(const vc::ibkr::TwsMessage& message);
  // Positions, their completeness or some greeks changed.
  void Changed();

 private:
  struct Link;
  using HeldKey = std::pair<std::string, int>;  // account, contract id

  void SetState(TwsConnectionState state);
  std::shared_ptr<Link> CurrentLink() const;
  // The client of the connection; null before Connect.
  std::shared_ptr<EClientSocket> CurrentClient() const;
  void ReadLoop(Link& link);
  void AskForDetails(int con_id);
  // Under the lock.
  int NextRequestId() { return ++last_request_id_; }

  const TwsConnectionSettings settings_;
  std::atomic<TwsConnectionState> state_{TwsConnectionState::Disconnected};

  mutable std::mutex mutex_;
  std::shared_ptr<Link> link_;
  bool closing_ = false;
  std::map<HeldKey, HeldOption> held_;
  std::map<int, core::OptionGreeks> greeks_;  // by contract id
  std::map<int, int> details_requests_;       // request id -> contract id
  std::map<int, int> market_data_requests_;   // request id -> contract id
  std::set<int> asked_;                       // contract ids whose details were asked for
  int last_request_id_ = kFirstRequestId - 1;
  bool positions_loaded_ = false;
};

}  // namespace vc::ibkr
