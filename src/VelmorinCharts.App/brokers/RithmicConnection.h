#pragma once

#include <QFuture>
#include <QObject>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/settings/Connection.h"
#include "core/trading/RithmicTradingPorts.h"
#include "rithmic/marketdata/RithmicDataHub.h"
#include "rithmic/trading/RithmicAccountSummary.h"
#include "rithmic/trading/RithmicTradingAccount.h"

namespace vc::app {

class RithmicTradingPort;

enum class RithmicConnectionState { Disconnected = 0, Connecting = 1, Connected = 2 };

// The one process-wide entry to Rithmic. A connect opens the trading account of a saved Rithmic
// connection and then the market-data hub with the same credentials; market data that cannot be
// opened leaves the connection up without it. It keeps what every window shows about Rithmic:
// the state, the connection in use, the last connect error, the latest account summary and the
// 30 latest connection messages, and raises Changed after every change.
//
// Every member may be called from any thread; one lock guards the fields and is never held
// across a wait, a disposal or Changed. Changed is raised on the thread that made the change
// (the caller's, a pool thread continuing a connect, or a plant's), so receivers that touch the
// UI connect it queued. One connect runs at a time; disconnects are not held back by it.
class RithmicConnection : public QObject {
  Q_OBJECT

 public:
  static constexpr size_t MaxRecentMessages = 30;

  explicit RithmicConnection(QObject* parent = nullptr);
  // Waits for a running connect, giving up its network waits, and closes what is open.
  ~RithmicConnection() override;

  RithmicConnectionState State() const;
  // The name of the saved connection in use; empty while disconnected.
  std::string ConnectionName() const;
  // "No se pudo conectar con Rithmic: ..." after a failed connect; emptied by the next one.
  std::string LastError() const;
  // Present exactly while connected.
  std::shared_ptr<rithmic::RithmicTradingAccount> Account() const;
  // None while disconnected or when the market data could not be opened.
  std::shared_ptr<rithmic::RithmicDataHub> DataHub() const;
  std::optional<rithmic::RithmicAccountSummary> Summary() const;
  // Oldest first, each "HH:mm:ss  text".
  std::vector<std::string> RecentMessages() const;

  // Replaces the current connection with the profile's. Gives none on success, otherwise the
  // reason for the user; failures other than the broker's, time-outs, I/O and cancellations
  // propagate. The password is used as stored and never logged.
  QFuture<std::optional<std::string>> ConnectAsync(core::Connection profile);
  // Drops the current connection and raises Changed.
  QFuture<void> DisconnectAsync();
  // Drops the current connection without raising Changed.
  QFuture<void> DisposeAsync();
  // Appends one recent message (the oldest goes past 30) and raises Changed.
  void AddMessage(const std::string& text);

  // The same connection as the trading panels see it.
  core::IRithmicTradingConnection& TradingPort() const;

 signals:
  void Changed();

 private:
  using ConnectResult = std::optional<std::string>;

  // An open account or hub with the ids of the handlers this connection gave it.
  struct LinkedAccount {
    std::shared_ptr<rithmic::RithmicTradingAccount> Account;
    uint64_t SummaryId = 0;
    uint64_t MessageId = 0;
  };
  struct LinkedHub {
    std::shared_ptr<rithmic::RithmicDataHub> Hub;
    uint64_t MessageId = 0;
  };

  QFuture<ConnectResult> RunConnectAsync(core::Connection profile);
  QFuture<ConnectResult> OpenAccountAsync(const core::Connection& profile);
  // Opens the hub of a connect; none when its plants fail the usual ways.
  QFuture<LinkedHub> OpenDataHubAsync(const core::Connection& profile);
  void FinishConnect(const core::Connection& profile, const LinkedAccount& account,
                     const LinkedHub& hub);
  void EndConnect();
  // The drop without Changed: the hub is closed first, then the account.
  QFuture<void> DisconnectCoreAsync();
  static QFuture<void> DropAccountAsync(LinkedAccount account);
  static QFuture<void> DropHubAsync(LinkedHub hub);

  std::unique_ptr<RithmicTradingPort> port_;
  // Stopped by destruction only: a connect then gives up its network waits.
  std::stop_source life_;

  mutable std::mutex mutex_;  // the fields below
  std::deque<std::string> recent_messages_;
  LinkedAccount account_;
  LinkedHub hub_;
  std::string last_error_;
  std::string connection_name_;
  std::optional<rithmic::RithmicAccountSummary> summary_;
  bool connecting_ = false;
  std::optional<QFuture<ConnectResult>> running_;
};

}  // namespace vc::app
