/*
 * Turns fills, rejections and position changes into journal entries, alerts, sounds, notices and
 * pushes. Time, sound and push go through functions installed by TakeNotifiers, which must
 * therefore run before the methods that use them. The journal is the source of the trades drawn:
 * RecordTradeFill writes to it and RefreshChartTrades reads them back. Other methods gather the
 * panels and legends of the main chart and the side panes for work that spans the window.
 */
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/notices/NtfyClient.h"
#include "VelmorinCharts.App/notices/SoundPlayer.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/trading/NtfyCategories.h"
#include "core/trading/RealExposure.h"
#include "core/trading/TradingLogic.h"
#include "core/util/AppLog.h"

namespace vc::app {

namespace {

constexpr std::chrono::milliseconds kRejectionNotice = std::chrono::seconds(30);
constexpr auto kFillPushTitle = "VelmorinCharts: orden ejecutada";
constexpr auto kRejectionPushTitle = "VelmorinCharts: orden rechazada";

}  // namespace

// Each function is moved out of the inputs, so the caller must not use those fields afterwards. An
// empty one is replaced by the real clock, sound player or ntfy client, so the members can be
// called without a check. The clock counts seconds with a fraction: 1500 ms is 1.5.
void ChartWindow::TakeNotifiers(ChartWindowInputs& inputs) {
  now_ = std::move(inputs.Clock);
  if (!now_) {
    now_ = [] { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
  }
  play_sound_ = std::move(inputs.PlaySound);
  if (!play_sound_) {
    play_sound_ = [](std::string_view choice) { SoundPlayer::Shared().Play(choice); };
  }
  push_ = std::move(inputs.Push);
  if (!push_) push_ = &NtfyClient::Send;
}

// Gives local time from the window's clock even during a replay, unlike ReplayAwareNow.
QDateTime ChartWindow::CurrentTime() const {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(now_() * 1000.0)));
}

void ChartWindow::PlaySound(std::string_view event_key) {
  play_sound_(preferences_.Sounds.For(event_key));
}

void ChartWindow::Push(const std::string& title, const std::string& message) {
  push_(preferences_.NtfyTopic, preferences_.NtfyServer, title, message);
}

// The main chart's panel comes first. Charts without a panel are skipped, so callers can use each
// pointer without a null check.
std::vector<TradingPanel*> ChartWindow::AllTradingPanels() const {
  std::vector<TradingPanel*> panels;
  if (trading_panel_) panels.push_back(trading_panel_);
  for (const SidePane* pane : panes_) {
    if (pane->Trading() != nullptr) panels.push_back(pane->Trading());
  }
  return panels;
}

std::vector<IndicatorLegend*> ChartWindow::AllLegends() const {
  std::vector<IndicatorLegend*> legends{legend_};
  for (const SidePane* pane : panes_) legends.push_back(pane->Legend());
  return legends;
}

// Files the fill under the chart's symbol but with the tick size and point value of the contract
// traded. When an ES chart trades through MES, the entry sits under ES while a point counts 5
// dollars per contract, not 50.
void ChartWindow::RecordTradeFill(TradingPanel* panel, const core::ExecutionReport& report) {
  core::InstrumentPtr traded = panel->TradeInstrument();
  // Without a trade instrument on the panel, the window's own is taken as the one traded.
  if (!traded) traded = instrument_;
  const std::shared_ptr<core::ITradingSession>& session = panel->Session();
  // A missing session is journaled as not real.
  const bool real = session && !session->IsSimulated();
  const std::string account = panel->AccountLabel();
  journal_->RecordFill(Symbol(), traded->Symbol, traded->TickSize, traded->PointValue, real,
                       report.Side == core::Side::Buy, report.Quantity, report.Price,
                       static_cast<double>(report.Time.toMSecsSinceEpoch()) / 1000.0, report.ExecId,
                       account);
  // Comes after the journal entry, otherwise the charts would be redrawn without this fill.
  RefreshChartTrades();
  if (!preferences_.SendsOrderToNtfy(!real)) return;
  Push(kFillPushTitle,
       core::NtfyCategories::FillMessage(report.Side, report.Quantity, traded->Symbol, report.Price,
                                         traded->TickSize, account));
}

// Gives a session a number that stays the same for its lifetime and is not handed out again. The
// table holds weak references, so it does not keep a closed session alive, and expired entries are
// removed on each call.
int64_t ChartWindow::SessionIdentity(const std::shared_ptr<core::ITradingSession>& session) {
  std::erase_if(session_identities_, [](const auto& known) { return known.first.expired(); });
  // Compared by owner: an address freed by an earlier session may be taken by a new one.
  for (const auto& [known, identity] : session_identities_) {
    // Two pointers share an owner when neither is ordered before the other.
    if (!known.owner_before(session) && !session.owner_before(known)) return identity;
  }
  session_identities_.emplace_back(session, ++last_session_identity_);
  return last_session_identity_;
}

void ChartWindow::AnnounceTradingEvents(TradingPanel* panel) {
  // Held by copy, so the session stays alive until the sound has been chosen even if the panel
  // changes it.
  const std::shared_ptr<core::ITradingSession> session = panel->Session();
  if (!session) return;
  const std::optional<core::TradingSnapshot> snapshot = session->Latest();
  if (!snapshot) return;
  std::vector<core::OrderExitRole> roles;
  if (snapshot->Orders) {
    for (const core::Order& order : *snapshot->Orders) {
      // The role of an order depends on the position, so both are taken from the same snapshot.
      roles.push_back(
          {order.OrderId, core::TradingLogic::ExitRoleOf(order, snapshot->PositionQuantity)});
    }
  }
  const std::optional<std::string_view> event =
      sounds_.Observe(SessionIdentity(session), roles, snapshot->PositionQuantity);
  // Observe returns one event at most, so a call plays a single sound or none.
  if (event) PlaySound(*event);
}

// Drops an open position from the journal only when a real session has reported being flat. A
// missing snapshot means the position is unknown, not zero, and must leave the journal alone, or a
// position could be forgotten before the broker has reported it.
void ChartWindow::ForgetPositionTheBrokerDoesNotHave(TradingPanel* panel) {
  const std::shared_ptr<core::ITradingSession>& session = panel->Session();
  if (!session || session->IsSimulated()) return;
  const std::optional<core::TradingSnapshot> snapshot = session->Latest();
  if (!snapshot || snapshot->PositionQuantity != 0) return;
  if (journal_->ForgetStaleOpenPosition(true, Symbol(), now_(), panel->AccountLabel())) {
    core::AppLog::Warning("El diario recordaba una posición abierta en " + Symbol() +
                          " que el broker no tiene: se olvida");
  }
}

// The notice and the alert are made for each rejection, while the push depends on the preference
// for real or simulated orders. That choice follows the main chart's session, and with no session
// the order counts as real.
void ChartWindow::ShowRejection(const QString& reason) {
  ShowNotice(reason, kRejectionNotice);
  const std::string text = reason.toStdString();
  alerts_->Record(Symbol(), "Rechazo: " + text, CurrentTime());
  const std::shared_ptr<core::ITradingSession> session =
      trading_panel_ ? trading_panel_->Session() : nullptr;
  const bool simulated = session && session->IsSimulated();
  if (!preferences_.SendsOrderToNtfy(simulated)) return;
  Push(kRejectionPushTitle, Symbol() + " · " + text);
}

void ChartWindow::RefreshChartTrades() {
  // Read by the chart's symbol, the same key RecordTradeFill files under, so trades made through
  // another contract are found as well.
  const std::vector<core::ClosedTrade> trades = journal_->TradesFor(Symbol());
  for (ChartControl* chart : AllCharts()) {
    chart->SetTrades(trades);
    chart->RequestRepaint(ChartControl::RepaintTrading);
  }
}

QString ChartWindow::RealExposureText() const {
  std::vector<core::ExposureSource> sources;
  for (const TradingPanel* panel : AllTradingPanels()) {
    const std::shared_ptr<core::ITradingSession>& session = panel->Session();
    // Simulated money is no exposure, so those sessions are left out, as are sessions that have no
    // snapshot yet.
    if (!session || session->IsSimulated()) continue;
    if (std::optional<core::TradingSnapshot> snapshot = session->Latest()) {
      sources.push_back({session->Account(), std::move(*snapshot)});
    }
  }
  return QString::fromStdString(core::RealExposure::Text(sources));
}

void ChartWindow::ReportStrategy(const QString& text) {
  ShowNotice(text);
  alerts_->Record(Symbol(), text.toStdString(), CurrentTime());
}

void ChartWindow::RefreshCrossTradingButtons() {
  const QString label = QString::fromStdString(core::CrossTradingLabel::For(*instrument_));
  // The chip stays while the instrument has a micro to trade through, so that a switched-off
  // cross trading can be switched on again from it.
  for (IndicatorLegend* legend : AllLegends()) {
    legend->ShowCrossTrading(label, preferences_.CrossTrading);
  }
}

// Changes a copy and hands it to SavePreferences. The log line then reads the stored preference
// again, so it reports the state in force and not merely the one asked for.
void ChartWindow::ToggleCrossTrading() {
  core::Preferences changed = preferences_;
  changed.CrossTrading = !changed.CrossTrading;
  SavePreferences(changed);
  if (preferences_.CrossTrading) {
    core::AppLog::Info("Cross-trading activado: se opera " + instrument_->TradeInstrument().Symbol);
  } else {
    core::AppLog::Info("Cross-trading desactivado: se opera " + Symbol());
  }
}

}  // namespace vc::app
