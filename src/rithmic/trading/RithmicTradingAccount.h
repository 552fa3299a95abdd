#pragma once

#include <QFuture>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "rithmic/plant/RithmicCredentials.h"
#include "rithmic/plant/RithmicEvent.h"
#include "rithmic/plant/RithmicPlantPair.h"
#include "rithmic/plant/RithmicTiming.h"
#include "rithmic/protocol/RithmicMessage.h"
#include "rithmic/trading/IRithmicAccountSession.h"
#include "rithmic/trading/RithmicAccountIdentity.h"
#include "rithmic/trading/RithmicAccountMessages.h"
#include "rithmic/trading/RithmicAccountSummary.h"
#include "rithmic/trading/RithmicSessionTiming.h"

namespace vc::rithmic {

class RithmicPlant;

// The trading side of one Rithmic connection: an order plant and a PnL plant logged in with the
// connection's credentials. Opening reads who the user is, the account and the trade routes,
// subscribes to the account's order notifications and PnL updates, and from then on turns the
// account's PnL updates into summaries and hands every message of both plants to the trading
// sessions it creates. A system name the gateway refuses but lists in other letter case is taken
// as listed, once per opening. Opened once, then disposed; a new connect makes a new account.
// Own it through a shared_ptr.
//
// OpenAsync and DisposeAsync are called one at a time; the other members may be used from any
// thread. SummaryChanged is raised on the PnL plant's thread; ConnectionMessage on a plant's
// thread or on a pool thread.
class RithmicTradingAccount : public std::enable_shared_from_this<RithmicTradingAccount> {
 private:
  // What the plants' handlers and hooks need, kept apart from the account so that no plant
  // keeps the account.
  struct Shared {
    std::string Name;
    std::atomic<bool> Disposed = false;
    RithmicEvent<const RithmicAccountSummary&> Summary;
    RithmicEvent<const std::string&> Message;
    mutable std::mutex Mutex;  // Identity and Sessions
    std::shared_ptr<const RithmicAccountIdentity> Identity;
    std::vector<std::shared_ptr<IRithmicAccountSession>> Sessions;
    // Touched on the PnL plant's thread only.
    RithmicAccountMessages::SummaryReader Summaries;

    std::vector<std::shared_ptr<IRithmicAccountSession>> SessionsCopy() const;
    void OnOrderPlantMessage(const RithmicMessage& message) const;
    void OnPnlPlantMessage(const RithmicMessage& message);
    void OnConnectionLost();
  };
  const std::shared_ptr<Shared> shared_;

 public:
  using TransportChooser = RithmicPlantPair::TransportChooser;

  // Opens nothing. Without a chooser each plant uses its default transport; without timings the
  // plants and sessions use theirs; without a factory sessions are the program's own.
  RithmicTradingAccount(std::string name, RithmicCredentials credentials,
                        TransportChooser transport_chooser = {},
                        std::optional<RithmicTiming> timing = std::nullopt,
                        std::optional<RithmicSessionTiming> session_timing = std::nullopt,
                        RithmicSessionFactory session_factory = {});
  // Sessions still listed are dropped; the plants close as they go.
  ~RithmicTradingAccount();
  RithmicTradingAccount(const RithmicTradingAccount&) = delete;
  RithmicTradingAccount& operator=(const RithmicTradingAccount&) = delete;

  const std::string& Name() const { return shared_->Name; }
  // The system name in use: the configured one trimmed, or the gateway's spelling of it.
  std::string SystemName() const;
  // None until opening has read it.
  std::shared_ptr<const RithmicAccountIdentity> Identity() const;
  std::shared_ptr<RithmicPlant> OrderPlant() const;
  std::shared_ptr<RithmicPlant> PnlPlant() const;

  // Logs both plants in (order plant first), reads the identity and subscribes. A refusal that
  // lists no close system name fails with InvalidOperationError carrying the refusal inside; a
  // user without login info or account fails with InvalidOperationError; other failures
  // propagate unchanged. A failure after the login closes both plants.
  QFuture<void> OpenAsync(std::stop_token cancellation = {});

  // A started session of the account on the contract. Fails with InvalidOperationError while
  // the account is not open; a session whose start fails is disposed of and not kept.
  QFuture<std::shared_ptr<IRithmicAccountSession>> CreateSessionAsync(
      core::InstrumentPtr instrument, std::string trading_symbol, int32_t max_quantity,
      std::stop_token cancellation = {});
  // Removes the session from the account and disposes of it.
  QFuture<void> CloseSessionAsync(std::shared_ptr<IRithmicAccountSession> session);
  // The open sessions in creation order.
  std::vector<std::shared_ptr<IRithmicAccountSession>> Sessions() const;

  // Switches every session off and drops it, then closes both plants; no connection text
  // follows.
  QFuture<void> DisposeAsync();

  RithmicEvent<const RithmicAccountSummary&>& SummaryChanged;
  // Connection texts for the user.
  RithmicEvent<const std::string&>& ConnectionMessage;

 private:
  QFuture<void> SetUpAsync(std::stop_token cancellation);
  QFuture<void> ReadIdentityAsync(std::stop_token cancellation);
  QFuture<void> SubscribeAsync(std::stop_token cancellation);
  void InstallHooks();

  const std::shared_ptr<RithmicPlantPair> plants_;  // order first, then PnL
  const std::optional<RithmicSessionTiming> session_timing_;
  const RithmicSessionFactory session_factory_;
};

}  // namespace vc::rithmic
