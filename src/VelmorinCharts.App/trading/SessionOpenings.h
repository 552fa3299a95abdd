#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/trading/SessionOrigin.h"
#include "core/strategies/CopyGroup.h"
#include "core/trading/BrokerPorts.h"
#include "core/trading/ITradingSession.h"
#include "core/trading/SessionOpeningTexts.h"
#include "core/trading/SimulatedTradingSession.h"
#include "core/trading/TradingDestinations.h"

namespace vc::app {

// The openings of a trading panel's sessions: paper (also for replay), IBKR, Rithmic and copy
// groups. Every opening takes a new generation, closes the panel's session and then works on;
// only the opening holding the newest generation may touch the panel, and one that finds itself
// superseded closes what it opened. Each returns a future that ends with the opening, whatever
// its outcome (failures are shown, never raised). A superseded opening calls no hook, so openings
// still in flight when the panel goes outlive it and still close what they open. UI thread only.
class SessionOpenings : public QObject {
  Q_OBJECT

 public:
  // What an opening does to its panel.
  struct Hooks {
    std::function<QFuture<void>()> CloseSession;
    std::function<void(std::shared_ptr<core::ITradingSession>, SessionOrigin)> Install;
    std::function<void(const QString&)> ShowMessage;
    std::function<void()> Refresh;
  };

  // One member of a copy group, opened on its own broker connection.
  struct MemberSession {
    std::shared_ptr<core::ITradingSession> Session;
    SessionCloser Close;
    std::string LocalSymbol;  // the broker's symbol of the contract the member trades
    bool IsReal = false;
  };

  static constexpr int32_t PaperMaxQuantity = 50;
  static constexpr int32_t BrokerMaxQuantity = 5;

  // destinations may be null: then no copy group opens.
  SessionOpenings(core::BrokerPorts brokers, core::TradingDestinations* destinations, Hooks hooks,
                  QObject* parent = nullptr);

  QFuture<void> OpenSimulatedAsync(
      core::InstrumentPtr instrument,
      std::optional<core::SimulatedTradingSession::Clock> replay_clock);
  QFuture<void> OpenIbkrAsync(std::shared_ptr<core::IIbGateway> gateway,
                              core::InstrumentPtr instrument);
  QFuture<void> OpenRithmicAsync(std::shared_ptr<core::IRithmicTradingAccount> account,
                                 std::shared_ptr<core::IRithmicDataHub> data_hub,
                                 core::InstrumentPtr instrument);
  QFuture<void> OpenGroupAsync(core::CopyGroup group, core::InstrumentPtr instrument);

  // Makes every opening in flight a superseded one.
  void Supersede() { ++generation_; }
  // Finishes once no opening begun so far is in flight.
  QFuture<void> IdleAsync();
  // The panel goes: every opening in flight is superseded and this object stays until they have
  // ended, then deletes itself; with none in flight it goes with the panel.
  void OutlivePanel();

  // Whether the last Rithmic opening was for this account and symbol: a failed one is not
  // repeated on every change of the connection.
  bool TriedRithmic(const std::shared_ptr<core::IRithmicTradingAccount>& account,
                    const std::string& symbol) const;
  void ForgetRithmicOpening();

 private:
  struct RithmicRun;
  struct GroupRun;

  int32_t Begin() { return ++generation_; }
  // Counts the opening as in flight until it ends; the future returned ends with it.
  QFuture<void> Track(QFuture<void> opening);
  bool IsCurrent(int32_t generation) const { return generation == generation_; }
  // Runs then(generation) once the panel's session is closed, if the opening is still current.
  QFuture<void> AfterClose(int32_t generation, std::function<QFuture<void>()> then);
  void Searching(const std::string& symbol);
  // Shows a failure while the opening is current; one of an unexpected kind is also logged.
  void Fail(int32_t generation, const std::exception_ptr& error,
            const core::OpeningFailure& failure, const std::string& what,
            const std::optional<std::string>& group = std::nullopt);

  std::shared_ptr<core::ITradingSession> CreateIbkrSession(
      const std::shared_ptr<core::IIbGateway>& gateway, int64_t con_id,
      const core::InstrumentPtr& instrument);
  QFuture<void> ResolveRithmicFront(const std::shared_ptr<RithmicRun>& run);
  QFuture<void> CreateRithmicSession(const std::shared_ptr<RithmicRun>& run);
  QFuture<void> FailRithmic(const std::shared_ptr<RithmicRun>& run,
                            const std::exception_ptr& error);
  QFuture<MemberSession> CreateMemberSessionAsync(const std::string& account,
                                                  const core::InstrumentPtr& instrument);
  QFuture<MemberSession> CreateIbkrMemberAsync(const core::InstrumentPtr& instrument);
  QFuture<MemberSession> CreateRithmicMemberAsync(const std::string& account,
                                                  const core::InstrumentPtr& instrument);
  QFuture<void> OpenNextMember(const std::shared_ptr<GroupRun>& run);
  QFuture<void> FinishGroup(const std::shared_ptr<GroupRun>& run);
  QFuture<void> FailGroup(const std::shared_ptr<GroupRun>& run, const std::exception_ptr& error);

  const core::BrokerPorts brokers_;
  core::TradingDestinations* const destinations_;
  const Hooks hooks_;
  // Raised by every opening; plain, as everything here runs on the UI thread.
  int32_t generation_ = 0;
  // The openings begun and not ended yet, and the futures of IdleAsync waiting for them.
  int32_t in_flight_ = 0;
  std::vector<QPromise<void>> idle_waiters_;
  bool outlives_panel_ = false;
  // The account (by identity) and symbol of the last Rithmic opening.
  std::optional<std::pair<std::weak_ptr<core::IRithmicTradingAccount>, std::string>> last_rithmic_;
};

}  // namespace vc::app
