#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "VelmorinCharts.App/window/ChartTradingLink.h"
#include "VelmorinCharts.App/window/ChartWindow.h"

// The trading panels of the window: one per chart, built once and kept through every change of
// instrument or source.
namespace vc::app {

void ChartWindow::BuildTradingPanels() {
  if (measurement_) return;
  trading_panel_ = NewTradingPanel(main_engine_);
  trading_panel_->hide();
  WireMainTradingPanel();
  for (SidePane* pane : panes_) WirePaneTradingPanel(*pane, NewTradingPanel(pane->Engine()));
}

// Every panel starts on paper, whatever the window's source: the source switch that follows
// moves the panels that follow it.
TradingPanel* ChartWindow::NewTradingPanel(std::shared_ptr<core::ChartEngine> engine) {
  auto* panel = new TradingPanel(
      brokers_, [engine] { return engine->Latest(); }, destinations_, this);
  panel->FollowChartPublications(*engine);
  panel->ApplyPreferences(preferences_);
  connect(panel, &TradingPanel::BracketEnabledChanged, this, &ChartWindow::SaveBracketEnabled);
  connect(panel, &TradingPanel::ExecutionReported, this,
          [this, panel](const core::ExecutionReport& report) { RecordTradeFill(panel, report); });
  panel->SetInstrument(instrument_);
  panel->SelectDestination(core::ChartSource::Simulated);
  panel->Rebind();
  return panel;
}

void ChartWindow::WireMainTradingPanel() {
  TradingPanel* panel = trading_panel_;
  connect(panel, &TradingPanel::ChartOrderRejected, this, [this](const QString& text) {
    ShowRejection(text);
    chart_->ClearProvisionalPrices();
  });
  connect(panel, &TradingPanel::StateChanged, this, [this, panel] {
    AnnounceTradingEvents(panel);
    ForgetPositionTheBrokerDoesNotHave(panel);
    ShowMainTradingState();
  });
  LinkChartToTradingPanel(chart_, panel);
}

// The pane shows the panel's state on its chart and sends its chart's gestures to it.
void ChartWindow::WirePaneTradingPanel(SidePane& pane, TradingPanel* panel) {
  connect(panel, &TradingPanel::StateChanged, this,
          [this, panel] { AnnounceTradingEvents(panel); });
  pane.AttachTrading(panel, [this](const QString& text) { ShowRejection(text); });
}

void ChartWindow::ShowMainTradingState() {
  const std::shared_ptr<core::ITradingSession>& session = trading_panel_->Session();
  chart_->SetTradingState(session ? session->Latest() : std::nullopt);
  chart_->SetPlans(trading_panel_->BracketPlans().Plans());
  chart_->ClearConfirmedProvisionalPrices();
  chart_->SetBreakEvenWatch(trading_panel_->PositionBreakEvenWatch());
  chart_->ClearConfirmedProvisionalPrices();
  chart_->RequestRepaint(ChartControl::RepaintTrading);
}

void ChartWindow::ToggleTradingPanel() {
  if (trading_panel_) trading_panel_->setVisible(trading_panel_->isHidden());
}

bool ChartWindow::TradingPanelVisible() const {
  return trading_panel_ && !trading_panel_->isHidden();
}

}  // namespace vc::app
