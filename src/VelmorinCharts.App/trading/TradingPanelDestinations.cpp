/*
 * Keeps the panel's open trading session in step with the chosen destination, the broker
 * connections and the copy groups. Changes there lead to Rebind, which leaves a fitting session
 * alone, asks openings_ for another one, or closes what is open. SessionOpenings reports back
 * through its hooks, where InstallSession takes the new session. origin_ and group_key_ record
 * what the session was opened for, and comparing against them is what lets Rebind be called
 * repeatedly without reopening. WireDestinations has to run before the rest, since it creates the
 * list and the openings the other methods use.
 */
#include <exception>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/trading/DestinationChoice.h"
#include "core/trading/MemberConnection.h"
#include "core/trading/SessionFutures.h"
#include "core/trading/SessionOpeningTexts.h"
#include "core/util/AppLog.h"

namespace vc::app {

namespace {

// The saved groups; none when the file may not be read, so that the panel still opens (the
// groups tab tells the user why).
std::vector<core::CopyGroup> SavedGroups(const core::TradingDestinations* destinations) {
  if (destinations == nullptr) return {};
  try {
    return destinations->Groups().Load();
  } catch (...) {
    core::AppLog::Warning("No se pudieron leer los grupos de copia", std::current_exception());
    return {};
  }
}

}  // namespace

// The destination list, the broker connections and the copy groups decide which session the
// panel has open. Connection and group events may come from any thread: each is queued here.
void TradingPanel::WireDestinations() {
  destination_list_ = new DestinationList(controls_.Destinations, this);
  openings_ = new SessionOpenings(
      brokers_, destinations_,
      SessionOpenings::Hooks{
          [this] { return CloseSessionAsync(); },
          [this](std::shared_ptr<core::ITradingSession> session, SessionOrigin origin) {
            InstallSession(std::move(session), std::move(origin));
          },
          [this](const QString& text) { SetMessage(text); }, [this] { Refresh(); }},
      this);
  if (destinations_ != nullptr) {
    connect(
        destinations_, &core::TradingDestinations::GroupsChanged, this, [this] { ReloadGroups(); },
        Qt::QueuedConnection);
  }
  // Without an instrument there is nothing to open. The choice stays in the list, and a later
  // Rebind reads it from there.
  connect(destination_list_, &DestinationList::Chosen, this, [this] {
    if (instrument_) Rebind();
  });
  RebuildDestinationChoices();
  if (brokers_.Ibkr != nullptr) {
    connect(
        brokers_.Ibkr, &core::IIbkrTradingConnection::Changed, this, [this] { Rebind(); },
        Qt::QueuedConnection);
  }
  if (brokers_.Rithmic != nullptr) {
    connect(
        brokers_.Rithmic, &core::IRithmicTradingConnection::Changed, this, [this] { Rebind(); },
        Qt::QueuedConnection);
  }
}

void TradingPanel::RebuildDestinationChoices() {
  // The first argument tells whether a Rithmic connection object exists, not whether it is
  // connected.
  destination_list_->Rebuild(brokers_.Rithmic != nullptr, SavedGroups(destinations_));
}

void TradingPanel::SelectDestination(core::ChartSource kind) { destination_list_->Select(kind); }

// Whether a group was chosen is read before the list is rebuilt, because the rebuilt list may no
// longer hold that group. If one was, its session is closed and Rebind follows whatever the list
// then selects; with another destination the open session is untouched.
void TradingPanel::ReloadGroups() {
  const bool group_was_destination = destination_list_->Group().has_value();
  RebuildDestinationChoices();
  group_key_.reset();
  if (group_was_destination && instrument_) {
    CloseSessionAsync();
    Rebind();
  }
}

// With cross trading on, orders go to another instrument than the one charted, so sessions are
// opened and compared by this symbol and not by the chart's. Returns null without an instrument.
core::InstrumentPtr TradingPanel::TradeInstrument() const {
  if (!instrument_) return nullptr;
  if (cross_trading_ && instrument_->IsCrossTrading()) {
    return core::Instruments::Get(*instrument_->TradeSymbol);
  }
  return instrument_;
}

// The cases are tried in order: group, Rithmic, simulated, then IBKR. A simulated destination
// without an instrument falls through to the IBKR part, fails its test for an instrument too, and
// ends in CloseAndRefresh.
QFuture<void> TradingPanel::Rebind() {
  if (const std::optional<core::CopyGroup>& group = destination_list_->Group()) {
    return RebindGroup(*group);
  }
  const core::ChartSource kind = destination_list_->Kind();
  if (kind == core::ChartSource::Rithmic) return RebindRithmic();
  const core::InstrumentPtr trade = TradeInstrument();
  if (kind == core::ChartSource::Simulated && trade) {
    // Keeping a paper session that already trades this symbol stops an unrelated broker event from
    // replacing it, along with its orders and position.
    if (session_ && session_->IsSimulated() && origin_.Symbol == trade->Symbol) {
      return core::CompletedFuture();
    }
    return openings_->OpenSimulatedAsync(trade, replay_clock_);
  }
  core::IIbkrTradingConnection* ibkr = brokers_.Ibkr;
  const std::shared_ptr<core::IIbGateway> gateway = ibkr ? ibkr->Gateway() : nullptr;
  if (gateway && brokers_.IbkrSessions && trade &&
      ibkr->State() == core::BrokerConnectionState::Connected) {
    // The session's gateway is remembered through a weak reference. One that is gone locks to null
    // and cannot match, so a new gateway object leads to a new session even for the same symbol.
    if (session_ && origin_.Gateway.lock() == gateway && origin_.Symbol == trade->Symbol) {
      return core::CompletedFuture();
    }
    return openings_->OpenIbkrAsync(gateway, trade);
  }
  return CloseAndRefresh();
}

QFuture<void> TradingPanel::RebindRithmic() {
  core::IRithmicTradingConnection* rithmic = brokers_.Rithmic;
  const std::shared_ptr<core::IRithmicTradingAccount> account =
      rithmic ? rithmic->Account() : nullptr;
  const core::InstrumentPtr trade = TradeInstrument();
  if (account && trade && rithmic->State() == core::BrokerConnectionState::Connected) {
    const bool open_here =
        session_ && origin_.RithmicAccount == account && origin_.Symbol == trade->Symbol;
    // An account and symbol already tried are left alone even when no session is open, so that
    // repeated Changed events do not start the same opening again.
    if (open_here || openings_->TriedRithmic(account, trade->Symbol)) {
      return core::CompletedFuture();
    }
    return openings_->OpenRithmicAsync(account, rithmic->DataHub(), trade);
  }
  openings_->ForgetRithmicOpening();
  return CloseAndRefresh();
}

// A group opens with all its members connected or not at all. With three members and one
// unconnected, nothing is opened, what was open is closed, and the message is built from that one
// account.
QFuture<void> TradingPanel::RebindGroup(const core::CopyGroup& group) {
  std::vector<std::string> unconnected;
  for (const core::CopyLink& member : group.Members()) {
    const std::optional<core::Connection> saved =
        destinations_ ? destinations_->Connections().Find(member.Account) : std::nullopt;
    if (!core::IsMemberConnected(saved, brokers_.Ibkr, brokers_.Rithmic)) {
      unconnected.push_back(member.Account);
    }
  }
  const core::InstrumentPtr trade = TradeInstrument();
  if (trade && unconnected.empty()) {
    core::GroupSessionKey key = core::GroupSessionKey::For(group, trade->Symbol);
    // The key alone is not enough to keep things as they are: a group session must also be open.
    // After an opening that brought no session, the next Rebind therefore tries again.
    if (session_ && origin_.GroupIsReal.has_value() && group_key_ == key)
      return core::CompletedFuture();
    group_key_ = std::move(key);
    return openings_->OpenGroupAsync(group, trade);
  }
  group_key_.reset();
  QFuture<void> closing = CloseAndRefresh();
  // Set without waiting for the close to finish. When the instrument is what is missing, the text
  // is empty and clears the line.
  SetMessage(
      trade && !unconnected.empty()
          ? QString::fromStdString(core::SessionOpeningTexts::ConnectFirst(group.Name, unconnected))
          : QString());
  return closing;
}

// An opening still in flight would install a session the destination no longer wants.
QFuture<void> TradingPanel::CloseAndRefresh() {
  openings_->Supersede();
  QFuture<void> closing = CloseSessionAsync();
  Refresh();
  return closing;
}

// The panel lets go of the session, its origin, the paper session and the plans at once; just the
// closing itself is asynchronous. A caller may therefore call Rebind straight after, as
// ReloadGroups does, and it will find no session. The contract label is the one part of the origin
// that is kept.
QFuture<void> TradingPanel::CloseSessionAsync() {
  std::shared_ptr<core::ITradingSession> session = std::move(session_);
  session_.reset();
  SessionOrigin closing = std::move(origin_);
  origin_ = SessionOrigin{.ContractLabel = closing.ContractLabel};
  paper_session_.Store(nullptr);
  DiscardAllPlans();

  // The group's member closers go in first and the session's own closer last. A Rithmic session is
  // closed through its account, others by DisposeAsync. The closers hold the session by shared
  // pointer, which keeps it alive until they have run.
  std::vector<SessionCloser> closers = std::move(closing.MemberClosers);
  if (session && closing.RithmicAccount) {
    closers.push_back([account = closing.RithmicAccount, session] {
      return account->CloseSessionAsync(session);
    });
  } else if (session) {
    closers.push_back([session] { return session->DisposeAsync(); });
  }
  return WhenSettled(CloseInOrder(std::move(closers), this), this,
                     [this](const QFuture<void>&, const std::exception_ptr&) {
                       // A session opened meanwhile shows its own state.
                       if (!session_) controls_.ArmingToggle->setChecked(false);
                     });
}

// The signals are disconnected first, so that a broker or group change emitted during shutdown
// does not open a session again. The returned future covers both the close and the openings still
// in flight.
QFuture<void> TradingPanel::ShutDownAsync() {
  if (brokers_.Ibkr != nullptr) {
    disconnect(brokers_.Ibkr, &core::IIbkrTradingConnection::Changed, this, nullptr);
  }
  if (brokers_.Rithmic != nullptr) {
    disconnect(brokers_.Rithmic, &core::IRithmicTradingConnection::Changed, this, nullptr);
  }
  if (destinations_ != nullptr) {
    disconnect(destinations_, &core::TradingDestinations::GroupsChanged, this, nullptr);
  }
  openings_->Supersede();
  pnl_timer_.stop();
  quote_timer_.stop();
  // A superseded opening still ends by closing what it opened: a Rithmic session would otherwise
  // stay registered on its account, and members of a copy group stay open.
  SessionOpenings* const openings = openings_;
  // The continuation runs in the context of openings and captures nothing else, so it touches no
  // member of the panel.
  return ThenWhenSettled(CloseSessionAsync(), openings,
                         [openings](const QFuture<void>&, const std::exception_ptr&) {
                           return openings->IdleAsync();
                         });
}

// This has to happen in the destructor body, before the QObject base deletes the panel's children.
TradingPanel::~TradingPanel() { openings_->OutlivePanel(); }

// The clock is stored even without an instrument, so a later Rebind to the simulated destination
// uses it. Unlike Rebind, this opens a paper session whatever destination is chosen, and also when
// one is already open for the symbol.
QFuture<void> TradingPanel::UseReplayAccount(core::SimulatedTradingSession::Clock clock) {
  replay_clock_ = std::move(clock);
  const core::InstrumentPtr trade = TradeInstrument();
  if (!trade) return core::CompletedFuture();
  return openings_->OpenSimulatedAsync(trade, replay_clock_);
}

void TradingPanel::FeedReplayTicks(const std::vector<core::Tick>& ticks) {
  // The local shared pointer keeps the paper session alive through the whole loop, even if the
  // panel lets go of it meanwhile.
  const std::shared_ptr<core::SimulatedTradingSession> paper = paper_session_.Load();
  if (!paper) return;
  // A replay tick carries one price, which serves as both sides of the quote: a tick at 100.25 is
  // fed as 100.25 and 100.25, with no spread.
  for (const core::Tick& tick : ticks) paper->FeedQuote(tick.Price, tick.Price);
}

std::string TradingPanel::AccountLabel() const {
  // The simulated session is tested before the destination, because UseReplayAccount can open one
  // while the list still shows a broker or a group.
  if (session_ && session_->IsSimulated()) {
    return std::string(core::DestinationChoices::SimulatedLabel);
  }
  if (const std::optional<core::CopyGroup>& group = destination_list_->Group()) {
    return std::string(core::DestinationChoices::GroupPrefix) + group->Name;
  }
  if (destination_list_->Kind() == core::ChartSource::Rithmic) {
    const std::string name = brokers_.Rithmic ? brokers_.Rithmic->ConnectionName() : std::string();
    return name.empty() ? std::string(core::DestinationChoices::RithmicLabel) : name;
  }
  return brokers_.Ibkr ? brokers_.Ibkr->Account() : std::string();
}

}  // namespace vc::app
