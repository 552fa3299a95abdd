#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/brokers/ConnectionWorker.h"
#include "VelmorinCharts.App/brokers/IbkrSessionOpener.h"
#include "VelmorinCharts.App/brokers/IbkrTradingPort.h"
#include "core/trading/IbOrderFanOut.h"
#include "core/util/HandlerGate.h"
#include "core/util/TimeSpan.h"
#include "ibkr/gateway/TwsConnectionSettings.h"
#include "ibkr/gateway/TwsGateway.h"
#include "ibkr/gateway/TwsRecords.h"

namespace vc::app {

// The waits of the connection; tests shorten them.
struct IbkrConnectionTimings {
  std::chrono::milliseconds HandshakeWait{15000};  // for the first order id after the socket opened
  std::chrono::milliseconds ReconnectPeriod{5000};
  std::chrono::milliseconds LatencyPeriod{5000};
  std::chrono::milliseconds ContractWait{10000};  // for the contract a trading session opens on
};

// The net liquidation value of the account in use and its currency.
struct AccountBalance {
  std::string Currency;
  std::optional<double> Amount;

  bool operator==(const AccountBalance&) const = default;
};

// The application-wide face of the Interactive Brokers link. It owns the main TwsGateway of the
// process (a new one for every connect attempt) and the order fan-out through which that
// gateway's order callbacks reach every IBKR trading session; it keeps and saves the connection
// settings, connects with a bounded handshake wait, reconnects on its own after a drop while the
// user wants the link up, measures latency and the gateway clock every period, and keeps what
// the program shows about the account.
//
// Threads: every getter and operation may be called from any thread. One mutex guards the state;
// it is never held while Changed is raised, while a gateway connects or disconnects, or across a
// wait. Changed is raised on whichever thread made the change (a gateway's reader, the facade's
// worker, the caller), so receivers that touch UI state connect queued. Attempts, the reconnect
// check and the latency probe run on the facade's own worker thread "IBKR conexion"; the futures
// of ConnectAsync and SelectAccountAsync complete there without any Qt event loop, and their
// continuations without a context run on the pool, never inline on that thread.
//
// Without a settings path (replay, probes) it runs on defaults and never writes a file.
class IbkrConnection : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* AlreadyConnecting = "Ya hay una conexión en curso";

  explicit IbkrConnection(std::optional<std::string> settings_path,
                          IbkrConnectionTimings timings = {}, QObject* parent = nullptr);
  // Disposes, then waits for gateway handlers running on other threads to return.
  ~IbkrConnection() override;
  IbkrConnection(const IbkrConnection&) = delete;
  IbkrConnection& operator=(const IbkrConnection&) = delete;

  // Connecting while an attempt runs and its gateway is not yet connected; otherwise the
  // gateway's state, Disconnected without one.
  ibkr::TwsConnectionState State() const;
  // The account the gateway uses; empty without a gateway.
  std::string Account() const;
  // The accounts the gateway's login manages; empty without a gateway.
  std::vector<std::string> Accounts() const;
  bool LinkToBrokerUp() const;
  // The last measured round trip, only while connected.
  std::optional<double> LatencyMs() const;
  // The gateway's clock minus the local one when its answer arrived, in seconds.
  double GatewayArrivalShiftSeconds() const;
  std::string LastError() const;
  // The available funds in dollars (as they are while no exchange rate is known).
  std::optional<double> AvailableFundsDollars() const;
  AccountBalance Balance() const;
  // Realized and unrealized PnL for display: in dollars when they can be converted.
  std::optional<double> ClosedPnl() const;
  std::optional<double> OpenPnl() const;
  std::string PnlCurrency() const;
  // The main gateway, or none. A copy must not be held by the gateway's own reader thread, where
  // it could be the last one after a drop.
  std::shared_ptr<ibkr::TwsGateway> Gateway() const;
  // The last gateway messages, oldest first, as "HH:mm:ss  code  text".
  std::vector<std::string> RecentMessages() const;
  std::vector<ibkr::TwsPosition> Positions() const;
  // Connected, with several accounts, and none of them saved as the one to use.
  bool NeedsAccountChoice() const;
  ibkr::TwsConnectionSettings Settings() const;
  core::IbOrderFanOut& OrderFanOut() { return *fan_out_; }
  // The connection as the trading panels see it.
  core::IIbkrTradingConnection& TradingPort() { return trading_port_; }
  // How the trading panels open their IBKR sessions on this connection's gateway and fan-out.
  core::IIbkrSessionOpener& SessionOpener() { return session_opener_; }
  // Set by the first status bar that offers the account choice; UI thread only.
  bool AccountChoiceOffered() const { return account_choice_offered_; }
  void SetAccountChoiceOffered(bool offered) { account_choice_offered_ = offered; }

  // Connects with these settings (saved first): completes with the error text of the attempt, or
  // none once connected. While an attempt runs it completes at once with AlreadyConnecting and
  // changes nothing. A failure to save fails the future.
  QFuture<std::optional<std::string>> ConnectAsync(ibkr::TwsConnectionSettings settings);
  // The account in use only remembers it (saved when none was); another one reconnects with it.
  QFuture<std::optional<std::string>> SelectAccountAsync(std::string account);
  // Stops keeping the link up and drops the gateway. An attempt still running is abandoned: it
  // no longer counts as running, never makes its gateway current and changes nothing when it ends.
  void Disconnect();
  // Stops the worker and drops the gateway; neither raises Changed nor forgets that the link was
  // wanted. Later connects fail with ObjectDisposedError.
  void Dispose();

  // Ten times a whole number drawn from 100 to 98,999: a multiple of 10 in 1,000..989,990.
  static int32_t NewClientId();
  // The saved settings, or the defaults with a fresh client id when there is no usable file (an
  // unreadable one is kept aside, never changed). A saved client id of 17 is replaced by a fresh
  // one and written back at once.
  static ibkr::TwsConnectionSettings LoadSettings(const std::optional<std::string>& path);
  // Writes the settings to the file; nothing without a path. Throws core::FileError.
  void SaveSettings();

 signals:
  void Changed();

 private:
  class AttemptSignal;

  // Runs one attempt on the worker: a new gateway, made current, connected and waited for.
  // Returns the error text, or none once connected.
  std::optional<std::string> Attempt(const ibkr::TwsConnectionSettings& settings,
                                     const std::shared_ptr<AttemptSignal>& attempt);
  void Subscribe(ibkr::TwsGateway& gateway, const std::shared_ptr<AttemptSignal>& signal);
  // Clears the running mark and sets the keep-connected flag when given, unless Disconnect
  // abandoned the attempt meanwhile; raises Changed.
  void EndAttempt(const std::shared_ptr<AttemptSignal>& attempt,
                  std::optional<bool> keep_connected = std::nullopt);
  // Takes the gateway out with what it reported about the account and disconnects it.
  void DropGateway();
  // Lets go of a dropped gateway on the worker, where waiting for its reader cannot stall a
  // caller.
  void Retire(std::shared_ptr<ibkr::TwsGateway> gateway);
  void ReconnectIfDropped();
  void MeasureLatency();
  ibkr::TwsConnectionState StateLocked() const;

  void OnStateChanged(AttemptSignal& signal, ibkr::TwsConnectionState state);
  void OnMessage(const ibkr::TwsGateway* sender, const ibkr::TwsMessage& message);
  void OnLatency(core::TimeSpan latency);
  void OnGatewayClock(const QDateTime& gateway_time);
  void OnPosition(const ibkr::TwsPosition& position);
  void OnAccountValue(const ibkr::TwsGateway& sender, const std::string& account,
                      const std::string& key, double value, const std::string& currency);
  void OnPnl(double unrealized, double realized);

  const std::optional<std::string> settings_path_;
  const IbkrConnectionTimings timings_;
  // Shared with the gateways' order dispatchers, which may outlive this object.
  const std::shared_ptr<core::IbOrderFanOut> fan_out_;
  IbkrTradingPort trading_port_;
  IbkrSessionOpener session_opener_;
  bool account_choice_offered_ = false;
  core::HandlerGate handlers_;
  std::mutex save_mutex_;  // one write of the settings file at a time

  mutable std::mutex mutex_;
  ibkr::TwsConnectionSettings settings_;
  std::shared_ptr<ibkr::TwsGateway> gateway_;
  std::shared_ptr<AttemptSignal> attempt_;  // the attempt running, none when none is
  bool keep_connected_ = false;
  bool disposed_ = false;
  std::string last_error_;
  std::deque<std::string> recent_messages_;
  std::map<std::pair<std::string, int32_t>, ibkr::TwsPosition> positions_;
  std::optional<double> latency_ms_;
  double clock_offset_seconds_ = 0;
  std::optional<double> net_liquidation_;
  std::string net_liquidation_currency_;
  std::optional<double> available_funds_;
  std::optional<double> exchange_rate_;
  std::optional<double> realized_pnl_;
  std::optional<double> unrealized_pnl_;

  ConnectionWorker worker_;  // last: its thread stops before the state above goes
};

}  // namespace vc::app
