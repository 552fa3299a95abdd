/*
 * Opens trading sessions as chains of futures with this object as their context. An Open call
 * takes a generation with Begin, waits in AfterClose for the panel's session to close, resolves a
 * contract where the broker needs one, creates the session and passes it to the Install hook. The
 * steps of a Rithmic or group opening share a run object, which the pending callbacks keep alive
 * by shared_ptr. A step that comes back from a wait checks its generation before it touches the
 * panel. Failures end in Fail, and members of a failed or superseded group go through
 * CloseInOrder.
 */
#include "VelmorinCharts.App/trading/SessionOpenings.h"

#include <map>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "core/trading/MemberConnection.h"
#include "core/trading/SessionFutures.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"

namespace vc::app {

namespace texts = core::SessionOpeningTexts;

namespace {

// Gives a refusal known at once the shape of a failed wait, so OpenNextMember handles both on one
// path.
template <class T>
QFuture<T> Refused(const std::string& text) {
  return core::FailedFuture<T>(std::make_exception_ptr(core::InvalidOperationError(text)));
}

}  // namespace

// One Rithmic opening as it goes from the front month to the session.
struct SessionOpenings::RithmicRun {
  int32_t Generation = 0;
  std::shared_ptr<core::IRithmicTradingAccount> Account;
  std::shared_ptr<core::IRithmicDataHub> DataHub;
  core::InstrumentPtr Instrument;
  std::string Symbol;
  std::string Front;
};

// The state of one copy-group opening while its members open one after the other.
struct SessionOpenings::GroupRun {
  int32_t Generation = 0;
  core::CopyGroup Group;
  core::InstrumentPtr Instrument;
  std::vector<core::CopyLink> Members;
  size_t Next = 0;
  std::map<std::string, std::shared_ptr<core::ITradingSession>> Sessions;
  // One closer per opened member, in opening order. The list goes to the panel on success and to
  // CloseInOrder when the group fails or is superseded.
  std::vector<SessionCloser> Closers;
  bool AnyReal = false;
  std::string ContractLabel;
};

SessionOpenings::SessionOpenings(core::BrokerPorts brokers, core::TradingDestinations* destinations,
                                 Hooks hooks, QObject* parent)
    : QObject(parent), brokers_(brokers), destinations_(destinations), hooks_(std::move(hooks)) {}

// The callback ignores the error, so a failed opening lowers the count as well. With two openings
// in flight, the first to end takes it from 2 to 1 and returns; the second reaches 0 and wakes the
// waiters.
QFuture<void> SessionOpenings::Track(QFuture<void> opening) {
  ++in_flight_;
  return WhenSettled(std::move(opening), this,
                     [this](const QFuture<void>&, const std::exception_ptr&) {
                       if (--in_flight_ > 0) return;
                       // The list is emptied before the promises finish, because code resumed by
                       // finish() may call IdleAsync and add to idle_waiters_ while the loop runs.
                       std::vector<QPromise<void>> waiters;
                       waiters.swap(idle_waiters_);
                       for (QPromise<void>& waiter : waiters) waiter.finish();
                       // Deletion is left to the event loop, as this code still runs inside a
                       // callback of the object to be deleted.
                       if (outlives_panel_) deleteLater();
                     });
}

QFuture<void> SessionOpenings::IdleAsync() {
  if (in_flight_ == 0) return core::CompletedFuture();
  QPromise<void> waiter;
  waiter.start();
  QFuture<void> idle = waiter.future();
  idle_waiters_.push_back(std::move(waiter));
  return idle;
}

// Superseding comes first, so later callbacks find an old generation and leave the departing
// panel's hooks alone. Without a parent, Qt doesn't delete this object along with the panel; the
// flag makes Track do it.
void SessionOpenings::OutlivePanel() {
  Supersede();
  if (in_flight_ == 0) return;
  outlives_panel_ = true;
  setParent(nullptr);
}

// Tracks the close and the steps after it as one opening. An error of the close is ignored, so it
// doesn't stop the new session. Take the generation before calling this, as CloseSession is called
// straight away.
QFuture<void> SessionOpenings::AfterClose(int32_t generation, std::function<QFuture<void>()> then) {
  return Track(
      ThenWhenSettled(hooks_.CloseSession(), this,
                      [this, generation, then = std::move(then)](
                          const QFuture<void>&, const std::exception_ptr&) -> QFuture<void> {
                        // Two quick openings take, say, generations 4 and 5: when the close for 4
                        // ends, 4 no longer matches and its steps don't start.
                        if (!IsCurrent(generation)) return core::CompletedFuture();
                        return then();
                      }));
}

void SessionOpenings::Searching(const std::string& symbol) {
  hooks_.ShowMessage(QString::fromStdString(texts::SearchingContract(symbol)));
  hooks_.Refresh();
}

// Logging comes before the generation check, so an unexpected error leaves a trace even when its
// opening is superseded and nothing is shown. Only an expected failure of a group gets the group's
// name added to its message.
void SessionOpenings::Fail(int32_t generation, const std::exception_ptr& error,
                           const core::OpeningFailure& failure, const std::string& what,
                           const std::optional<std::string>& group) {
  if (!failure.Expected) {
    core::AppLog::Warning("No se pudo abrir la sesión de operativa de " + what, error);
  }
  if (!IsCurrent(generation)) return;
  const std::string shown =
      group && failure.Expected ? texts::GroupFailure(*group, failure.Message) : failure.Message;
  hooks_.ShowMessage(QString::fromStdString(shown));
  hooks_.Refresh();
}

// The replay clock decides both the account name and the session's time source. It is set before
// Install, so the panel doesn't receive a replay session that still lacks it.
QFuture<void> SessionOpenings::OpenSimulatedAsync(
    core::InstrumentPtr instrument,
    std::optional<core::SimulatedTradingSession::Clock> replay_clock) {
  const int32_t generation = Begin();
  return AfterClose(generation, [this, instrument, replay_clock] {
    const std::string_view account = replay_clock ? core::SimulatedTradingSession::ReplayAccount
                                                  : core::SimulatedTradingSession::PaperAccount;
    auto session = std::make_shared<core::SimulatedTradingSession>(instrument, PaperMaxQuantity,
                                                                   std::string(account));
    if (replay_clock) session->SetClock(*replay_clock);
    hooks_.Install(session, {.ContractLabel = instrument->Symbol, .Symbol = instrument->Symbol});
    return core::CompletedFuture();
  });
}

// Throws when there is no account, so call it only inside a try block or a continuation. Account
// and client id are read after the contract wait, not when the opening began.
std::shared_ptr<core::ITradingSession> SessionOpenings::CreateIbkrSession(
    const std::shared_ptr<core::IIbGateway>& gateway, int64_t con_id,
    const core::InstrumentPtr& instrument) {
  const std::string account = brokers_.Ibkr->Account();
  if (account.empty()) throw core::InvalidOperationError(std::string(texts::NoIbkrAccount));
  return brokers_.IbkrSessions->CreateSession(gateway, account, brokers_.Ibkr->Settings().ClientId,
                                              con_id, instrument, BrokerMaxQuantity);
}

QFuture<void> SessionOpenings::OpenIbkrAsync(std::shared_ptr<core::IIbGateway> gateway,
                                             core::InstrumentPtr instrument) {
  const int32_t generation = Begin();
  const std::string symbol = instrument->Symbol;
  return AfterClose(generation, [this, generation, gateway, instrument, symbol] {
    Searching(symbol);
    return ThenWhenSettled(
        brokers_.IbkrSessions->ResolveContractAsync(gateway, instrument), this,
        [this, generation, gateway, instrument, symbol](const QFuture<core::ResolvedContract>& done,
                                                        const std::exception_ptr& failure) {
          if (!IsCurrent(generation)) return core::CompletedFuture();
          try {
            if (failure) std::rethrow_exception(failure);
            const core::ResolvedContract contract = ResultOf(done);
            auto session = CreateIbkrSession(gateway, contract.ConId, instrument);
            hooks_.Install(
                session,
                {.ContractLabel = contract.LocalSymbol, .Symbol = symbol, .Gateway = gateway});
            brokers_.IbkrSessions->RefreshPositions(gateway);
          } catch (...) {
            const std::exception_ptr error = std::current_exception();
            Fail(generation, error, core::OpeningFailures::OfIbkr(error), "IBKR " + symbol);
          }
          return core::CompletedFuture();
        });
  });
}

// Compares the account by identity. A weak pointer to a destroyed account locks to null, so it
// doesn't match a live account even if that one reuses its address.
bool SessionOpenings::TriedRithmic(const std::shared_ptr<core::IRithmicTradingAccount>& account,
                                   const std::string& symbol) const {
  return last_rithmic_ && last_rithmic_->first.lock() == account && last_rithmic_->second == symbol;
}

void SessionOpenings::ForgetRithmicOpening() { last_rithmic_.reset(); }

QFuture<void> SessionOpenings::OpenRithmicAsync(
    std::shared_ptr<core::IRithmicTradingAccount> account,
    std::shared_ptr<core::IRithmicDataHub> data_hub, core::InstrumentPtr instrument) {
  auto run = std::make_shared<RithmicRun>();
  run->Account = std::move(account);
  run->DataHub = std::move(data_hub);
  run->Symbol = instrument->Symbol;
  run->Instrument = std::move(instrument);
  // Noted at the start and not on success, so that TriedRithmic also reports an opening that fails
  // or is superseded.
  last_rithmic_.emplace(run->Account, run->Symbol);
  run->Generation = Begin();
  return AfterClose(run->Generation, [this, run] { return ResolveRithmicFront(run); });
}

// A null data hub fails before the lookup. A lookup that ends well but finds no contract counts as
// an error too, so CreateRithmicSession runs only with Front set.
QFuture<void> SessionOpenings::ResolveRithmicFront(const std::shared_ptr<RithmicRun>& run) {
  Searching(run->Symbol);
  if (!run->DataHub) {
    return FailRithmic(run, std::make_exception_ptr(
                                core::InvalidOperationError(std::string(texts::NoRithmicData))));
  }
  return ThenWhenSettled(
      run->DataHub->ResolveFrontMonthAsync(run->Instrument), this,
      [this, run](const QFuture<std::optional<std::string>>& done,
                  const std::exception_ptr& failure) {
        if (!IsCurrent(run->Generation)) return core::CompletedFuture();
        try {
          if (failure) std::rethrow_exception(failure);
          const std::optional<std::string> front = ResultOf(done);
          if (!front) throw core::InvalidOperationError(texts::UnknownFrontMonth(run->Symbol));
          run->Front = *front;
        } catch (...) {
          return FailRithmic(run, std::current_exception());
        }
        return CreateRithmicSession(run);
      });
}

// Unlike the front-month step, this one takes the result before it checks the generation: the
// account may have made a session by then, and a superseded run has to close it.
QFuture<void> SessionOpenings::CreateRithmicSession(const std::shared_ptr<RithmicRun>& run) {
  return ThenWhenSettled(
      run->Account->CreateSessionAsync(run->Instrument, run->Front, BrokerMaxQuantity), this,
      [this, run](const QFuture<std::shared_ptr<core::ITradingSession>>& done,
                  const std::exception_ptr& failure) {
        std::shared_ptr<core::ITradingSession> session;
        try {
          if (failure) std::rethrow_exception(failure);
          session = ResultOf(done);
        } catch (...) {
          return FailRithmic(run, std::current_exception());
        }
        if (!IsCurrent(run->Generation)) {
          const auto account = run->Account;
          return CloseInOrder({[account, session] { return account->CloseSessionAsync(session); }},
                              this);
        }
        hooks_.Install(
            session,
            {.ContractLabel = run->Front, .Symbol = run->Symbol, .RithmicAccount = run->Account});
        return core::CompletedFuture();
      });
}

QFuture<void> SessionOpenings::FailRithmic(const std::shared_ptr<RithmicRun>& run,
                                           const std::exception_ptr& error) {
  Fail(run->Generation, error, core::OpeningFailures::OfRithmicOrGroup(error),
       "Rithmic " + run->Symbol);
  return core::CompletedFuture();
}

// The account must be saved and then connected; a null destinations_ counts as not saved. A
// connected account of a kind other than Ibkr takes the Rithmic path.
QFuture<SessionOpenings::MemberSession> SessionOpenings::CreateMemberSessionAsync(
    const std::string& account, const core::InstrumentPtr& instrument) {
  const std::optional<core::Connection> saved =
      destinations_ ? destinations_->Connections().Find(account) : std::nullopt;
  if (!saved) return Refused<MemberSession>(texts::MemberNotSaved(account));
  if (!core::IsMemberConnected(saved, brokers_.Ibkr, brokers_.Rithmic)) {
    return Refused<MemberSession>(texts::MemberNotConnected(account));
  }
  if (saved->Kind == core::ConnectionKind::Ibkr) {
    if (brokers_.IbkrSessions == nullptr) {
      return Refused<MemberSession>(texts::MemberNotConnected(account));
    }
    return CreateIbkrMemberAsync(instrument);
  }
  return CreateRithmicMemberAsync(account, instrument);
}

QFuture<SessionOpenings::MemberSession> SessionOpenings::CreateIbkrMemberAsync(
    const core::InstrumentPtr& instrument) {
  const std::shared_ptr<core::IIbGateway> gateway = brokers_.Ibkr->Gateway();
  return core::ContinueOn(this, brokers_.IbkrSessions->ResolveContractAsync(gateway, instrument),
                          [this, gateway, instrument](const core::ResolvedContract& contract) {
                            auto session = CreateIbkrSession(gateway, contract.ConId, instrument);
                            brokers_.IbkrSessions->RefreshPositions(gateway);
                            return MemberSession{
                                session, [session] { return session->DisposeAsync(); },
                                contract.LocalSymbol, brokers_.Ibkr->Settings().IsLivePort};
                          });
}

// Account and data hub are captured once, so a change of connection during the two waits doesn't
// swap them midway. The inner ContinueOn puts a future inside a future, which unwrap() flattens
// into one.
QFuture<SessionOpenings::MemberSession> SessionOpenings::CreateRithmicMemberAsync(
    const std::string& name, const core::InstrumentPtr& instrument) {
  const std::shared_ptr<core::IRithmicTradingAccount> account = brokers_.Rithmic->Account();
  const std::shared_ptr<core::IRithmicDataHub> data_hub = brokers_.Rithmic->DataHub();
  if (!account) return Refused<MemberSession>(texts::MemberNotConnected(name));
  if (!data_hub) return Refused<MemberSession>(std::string(texts::NoRithmicData));
  const std::string symbol = instrument->Symbol;
  return core::ContinueOn(
             this, data_hub->ResolveFrontMonthAsync(instrument),
             [this, account, instrument, symbol](const std::optional<std::string>& found) {
               if (!found) throw core::InvalidOperationError(texts::UnknownFrontMonth(symbol));
               const std::string front = *found;
               return core::ContinueOn(
                   this, account->CreateSessionAsync(instrument, front, BrokerMaxQuantity),
                   [account, front](std::shared_ptr<core::ITradingSession> session) {
                     // A Rithmic session is closed through the account that created it, while an
                     // IBKR member disposes of itself. Only an IsPaper() equal to true makes this
                     // member not real; another answer counts as real.
                     return MemberSession{
                         session,
                         [account, session] { return account->CloseSessionAsync(session); }, front,
                         account->IsPaper() != true};
                   });
             })
      .unwrap();
}

// Members and symbol are read before the group and the instrument are moved into the run. The
// symbol serves as the label until the master's contract replaces it.
QFuture<void> SessionOpenings::OpenGroupAsync(core::CopyGroup group,
                                              core::InstrumentPtr instrument) {
  auto run = std::make_shared<GroupRun>();
  run->Generation = Begin();
  run->Members = group.Members();
  run->ContractLabel = instrument->Symbol;
  run->Group = std::move(group);
  run->Instrument = std::move(instrument);
  return AfterClose(run->Generation, [this, run] {
    hooks_.ShowMessage(QString::fromStdString(texts::PreparingGroup(run->Group.Name)));
    hooks_.Refresh();
    return OpenNextMember(run);
  });
}

// Opens one member per call and is called again from the callback. With members A and B the calls
// see Next at 0, 1 and 2: A opens as master, B follows, and the third call finishes the group.
// Without members the first call already does.
QFuture<void> SessionOpenings::OpenNextMember(const std::shared_ptr<GroupRun>& run) {
  if (run->Next == run->Members.size()) return FinishGroup(run);
  // Superseded meanwhile: the rest would only be closed again.
  if (!IsCurrent(run->Generation)) return CloseInOrder(run->Closers, this);
  const bool master = run->Next == 0;
  const std::string account = run->Members[run->Next++].Account;
  return ThenWhenSettled(CreateMemberSessionAsync(account, run->Instrument), this,
                         [this, run, master, account](const QFuture<MemberSession>& done,
                                                      const std::exception_ptr& failure) {
                           MemberSession member;
                           try {
                             if (failure) std::rethrow_exception(failure);
                             member = ResultOf(done);
                           } catch (...) {
                             return FailGroup(run, std::current_exception());
                           }
                           // Recorded before the generation is looked at again, so a member that
                           // arrives after the run was superseded is among the closers the next
                           // call runs.
                           run->Sessions[account] = member.Session;
                           run->Closers.push_back(member.Close);
                           run->AnyReal = run->AnyReal || member.IsReal;
                           if (master) run->ContractLabel = member.LocalSymbol;
                           return OpenNextMember(run);
                         });
}

// Checks the generation itself, as OpenNextMember comes here before its own check and the last
// member may have arrived after the opening was superseded.
QFuture<void> SessionOpenings::FinishGroup(const std::shared_ptr<GroupRun>& run) {
  if (!IsCurrent(run->Generation)) return CloseInOrder(run->Closers, this);
  std::shared_ptr<core::ITradingSession> session;
  try {
    if (destinations_ == nullptr) throw core::InvalidOperationError("Sin grupos de copia");
    session = destinations_->Groups().CreateSession(run->Group, run->Sessions);
  } catch (...) {
    return FailGroup(run, std::current_exception());
  }
  hooks_.Install(session, {.ContractLabel = run->ContractLabel,
                           .Symbol = run->Instrument->Symbol,
                           .GroupIsReal = run->AnyReal,
                           .MemberClosers = run->Closers});
  return core::CompletedFuture();
}

// Every member opened so far is closed again, whatever the failure.
QFuture<void> SessionOpenings::FailGroup(const std::shared_ptr<GroupRun>& run,
                                         const std::exception_ptr& error) {
  // The message waits until the members are closed. Fail checks the generation only then, so a
  // group superseded during the closing shows nothing. The captured error is the opening's, not
  // one of the closing.
  return ThenWhenSettled(CloseInOrder(run->Closers, this), this,
                         [this, run, error](const QFuture<void>&, const std::exception_ptr&) {
                           Fail(run->Generation, error,
                                core::OpeningFailures::OfRithmicOrGroup(error),
                                "grupo " + run->Group.Name, run->Group.Name);
                           return core::CompletedFuture();
                         });
}

}  // namespace vc::app
