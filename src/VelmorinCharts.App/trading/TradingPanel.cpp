/*
 * Keeps a trading panel's controls in line with its session. The constructor builds the controls,
 * sets up runner_ and arming_ and starts two timers. Refresh reads the session, the runner and the
 * inputs again and rewrites the controls that depend on them, so a change of state needs only a
 * call to it. RefreshPnl is the lighter path for price moves: the one-second timer, a published
 * quote that differs and Refresh itself lead to it.
 */
#include "VelmorinCharts.App/trading/TradingPanel.h"

#include <utility>
#include <vector>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/marketdata/ChartEngine.h"
#include "core/trading/CopyGroupPorts.h"
#include "core/trading/PanelEnabling.h"
#include "core/trading/TradingPanelDisplay.h"

namespace vc::app {

namespace {

QColor Colour(std::string_view text) {
  return DialogKit::Color(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Style sheets are parsed again on every change: skip the ones that change nothing.
void SetStyleSheetOnce(QWidget* widget, const QString& sheet) {
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

}  // namespace

TradingPanel::TradingPanel(core::BrokerPorts brokers, ChartSnapshotSource chart_snapshot,
                           core::TradingDestinations* destinations, QWidget* parent)
    : QFrame(parent),
      brokers_(brokers),
      chart_snapshot_(std::move(chart_snapshot)),
      destinations_(destinations),
      controls_(TradingPanelControls::Build(this)) {
  // The runner must exist before arming_ takes its pointer. The hooks read session_ and origin_
  // when they are called, so they follow a later change of session.
  runner_ = new ActionRunner([this](const QString& text) { SetMessage(text); },
                             [this] { Refresh(); }, this);
  arming_ = new PanelArming(
      controls_.ArmingToggle, runner_,
      PanelArming::Hooks{[this] { return session_; }, [this] { return origin_.ContractLabel; },
                         [this] { return IsRealAccount(); },
                         [this](const QString& text) { SetMessage(text); }, [this] { Refresh(); }},
      this);

  connect(controls_.BreakEvenOffset, &QSpinBox::valueChanged, this, [this] { Refresh(); });
  connect(controls_.BreakEvenTrigger, &QSpinBox::valueChanged, this, [this] { Refresh(); });
  connect(controls_.BracketSwitch, &QCheckBox::toggled, this,
          [this](bool enabled) { OnBracketSwitch(enabled); });
  // Connected to clicked and not toggled: Refresh calls setChecked, which emits toggled but not
  // clicked, so showing the state can't start another arming.
  connect(controls_.ArmingToggle, &QPushButton::clicked, this, [this] { ToggleArmedAsync(); });
  WireOrderControls();
  WireDestinations();

  pnl_timer_.setInterval(1000);
  connect(&pnl_timer_, &QTimer::timeout, this, [this] {
    RefreshPnl();
    CheckBreakEvenWatch();
    DropUnseenPlans();
  });
  pnl_timer_.start();
  quote_timer_.setInterval(250);
  connect(&quote_timer_, &QTimer::timeout, this, [this] { FeedQuoteToPaperSession(); });
  quote_timer_.start();

  Refresh();
}

void TradingPanel::ApplyPreferences(const core::Preferences& preferences) {
  // The arming default counts only the first time, so applying preferences later doesn't undo what
  // the user has chosen since.
  if (!preferences_applied_) {
    preferences_applied_ = true;
    arming_->SetWanted(preferences.ArmOrdersByDefault);
  }
  // setChecked calls OnBracketSwitch before it returns when the state changes. The flag keeps that
  // call from emitting BracketEnabledChanged, which would report the preference just applied as a
  // new choice.
  applying_preferences_ = true;
  controls_.BracketSwitch->setChecked(preferences.BracketEnabled);
  applying_preferences_ = false;
  controls_.StopTicks->setValue(preferences.DefaultStopTicks);
  controls_.TargetTicks->setValue(preferences.DefaultTargetTicks);
  controls_.BreakEvenOffset->setValue(preferences.BreakEvenOffsetTicks);
  // Compared before the field is overwritten. Rebind needs a real change and an instrument, so a
  // change to other preferences doesn't rebind the panel.
  const bool cross_trading_changed = cross_trading_ != preferences.CrossTrading;
  cross_trading_ = preferences.CrossTrading;
  if (cross_trading_changed && instrument_) Rebind();
}

void TradingPanel::OnBracketSwitch(bool enabled) {
  Refresh();
  controls_.BracketRows->setVisible(enabled);
  if (!applying_preferences_) emit BracketEnabledChanged(enabled);
}

// session_ may be null, so has_session guards the calls on it, and the facts taken from it fall
// back to false or empty.
void TradingPanel::Refresh() {
  const bool has_session = session_ != nullptr;
  const bool armed = has_session && session_->Armed();
  const bool simulated = has_session && session_->IsSimulated();

  core::BadgeFacts badge;
  badge.HasSession = has_session;
  badge.IsSimulated = simulated;
  badge.IsReplay = replay_clock_.has_value();
  badge.IsReal = has_session && !simulated && IsRealAccount();
  if (has_session) badge.Account = session_->Account();
  badge.ContractLabel = origin_.ContractLabel;
  controls_.Badge->Show(core::TradingPanelDisplay::Badge(badge));

  const std::optional<std::string> offset_error = BracketOffsetError();
  // Without a session the maximum is nullopt rather than 0. Busy is an input too, so the buttons
  // follow a running action only because the runner has a Refresh callback.
  const core::PanelEnabling enabling =
      core::PanelEnabling::For(has_session ? std::optional(session_->MaxQuantity()) : std::nullopt,
                               armed, runner_->Busy(), offset_error.has_value());
  QPushButton* toggle = controls_.ArmingToggle;
  toggle->setEnabled(enabling.ArmingToggle);
  toggle->setChecked(armed);
  ButtonIcons::SetText(toggle,
                       QString::fromStdString(core::TradingPanelDisplay::ArmingToggleText(armed)));
  const QString armed_sheet = QStringLiteral("QPushButton { background: %1; border-color: %1; }")
                                  .arg(CssColour(Colour(core::PanelColours::RealAccount)));
  // Only an armed session that isn't simulated colours the button; otherwise the empty sheet takes
  // the colour away again.
  SetStyleSheetOnce(toggle, armed && !simulated ? armed_sheet : QString());
  controls_.Quantity->setMaximum(enabling.MaxQuantity);
  for (QPushButton* button : controls_.TradeButtons) button->setEnabled(enabling.TradeButtons);
  controls_.BreakEvenButton->setEnabled(enabling.BreakEvenAndClose);
  controls_.CloseButton->setEnabled(enabling.BreakEvenAndClose);
  ShowOffsetError(offset_error);

  const std::optional<core::TradingSnapshot> latest =
      has_session ? session_->Latest() : std::nullopt;
  std::vector<std::string> out_of_sync;
  // The cast gives null for a null session and for one that isn't a copy group, so the list of
  // accounts stays empty for both.
  if (const auto* group = dynamic_cast<const core::ICopyGroupSession*>(session_.get())) {
    out_of_sync = group->OutOfSyncAccounts();
  }
  controls_.PositionLine->setText(
      QString::fromStdString(core::TradingPanelDisplay::PositionLine(latest, out_of_sync)));

  ObservePlans();
  RefreshPnl();
  controls_.Orders->Fill(latest, enabling.BreakEvenAndClose);
  emit StateChanged();
}

// Stores the quote it valued, which OnChartPublished compares against. Without a session or its
// instrument the default line replaces an earlier result.
void TradingPanel::RefreshPnl() {
  valued_quote_ = ChartQuote();
  core::OpenResultLine line;
  if (session_) {
    if (const core::InstrumentPtr instrument = session_->TradeInstrument()) {
      line = core::TradingPanelDisplay::OpenResult(session_->Latest(), valued_quote_.Bid,
                                                   valued_quote_.Ask, instrument->TickSize,
                                                   instrument->PointValue);
    }
  }
  controls_.OpenResultLine->setText(QString::fromStdString(line.Text));
  SetStyleSheetOnce(controls_.OpenResultLine,
                    QStringLiteral("color: %1;").arg(CssColour(Colour(line.Colour))));
}

void TradingPanel::FollowChartPublications(const core::ChartEngine& engine) {
  // Published comes on the engine's thread: queued here, and dropped once the panel is gone.
  connect(
      &engine, &core::ChartEngine::Published, this, [this] { OnChartPublished(); },
      Qt::QueuedConnection);
}

void TradingPanel::OnChartPublished() {
  // A publication that leaves the quote unchanged costs only this comparison.
  if (ChartQuote() != valued_quote_) RefreshPnl();
}

void TradingPanel::SetMessage(const QString& text) { controls_.MessageLine->setText(text); }

QFuture<void> TradingPanel::RunAsync(const ActionRunner::Action& action,
                                     const std::optional<QString>& success_text) {
  return runner_->RunAsync(action, success_text);
}

QFuture<void> TradingPanel::ToggleArmedAsync() { return arming_->ToggleArmedAsync(); }

}  // namespace vc::app
