#include <QLayoutItem>
#include <algorithm>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/quotes/QuotesTab.h"
#include "VelmorinCharts.App/strategies/CopyGroupsTab.h"
#include "VelmorinCharts.App/strategies/HedgeTab.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/util/Rounding.h"

// The left panel at the window's left edge, with its resize handle and its tab.
namespace vc::app {
namespace {

constexpr int kLeftPanelStretch = 1000;

}  // namespace

void ChartWindow::DockLeftPanel(QWidget* panel) {
  left_chrome_ = std::make_unique<LeftPanelChrome>(this, panel, [this] { ToggleLeftPanel(); });
  // Panel, handle and tab in that order, so the tab stays on screen while the panel is hidden.
  // The panel's stretch far above the chart area's: extra width goes to the panel up to the
  // user's width, and is taken from it last.
  middle_row_->insertWidget(0, panel, kLeftPanelStretch);
  middle_row_->insertWidget(1, left_chrome_->Handle());
  middle_row_->insertWidget(2, left_chrome_->Tab(), 0, Qt::AlignVCenter);
  if (layout_) {
    SetLeftPanelVisible(layout_->LeftPanelVisible);
    if (layout_->LeftPanelWidth > 0) {
      left_chrome_->SetWidth(core::SaturatingToInt32(core::RoundHalfEven(layout_->LeftPanelWidth)));
    }
  } else {
    SetLeftPanelVisible(true);
  }
  FitLeftPanel();
}

void ChartWindow::SetLeftPanelVisible(bool visible) {
  if (!left_chrome_) return;
  left_chrome_->SetVisible(visible);
  // Asked for in a window too narrow to hold it beside the charts: the window grows by what is
  // missing, unless its size is the screen's.
  if (visible && !left_chrome_->Room() && opened_ && !Maximized() &&
      !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    resize(width() + LeftPanelShortfall(), height());
  }
  FitLeftPanel();
}

void ChartWindow::ToggleLeftPanel() {
  if (left_chrome_) SetLeftPanelVisible(!left_chrome_->Visible());
}

int ChartWindow::LeftPanelShortfall() const {
  // What the rest of the row needs at the least: the tab, the drawing toolbar, the charts.
  int others = LeftPanelHandle::Width;
  for (int i = 0; i < middle_row_->count(); ++i) {
    QLayoutItem* item = middle_row_->itemAt(i);
    QWidget* widget = item->widget();
    if (widget == left_chrome_->Panel() || widget == left_chrome_->Handle()) continue;
    if (widget != nullptr && widget->isHidden()) continue;
    others += item->minimumSize().width();
  }
  return std::max(0, LeftPanelChrome::MinWidth + others - width());
}

void ChartWindow::FitLeftPanel() {
  // A maximise hides the panel itself and shows it again when it ends.
  if (!left_chrome_ || Maximized()) return;
  left_chrome_->SetRoom(LeftPanelShortfall() == 0);
}

void ChartWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitLeftPanel();
}

}  // namespace vc::app

namespace vc::app {

void ChartWindow::BuildLeftPanel(MacroCalendarService* calendar) {
  if (!is_main_ || calendar == nullptr || quotes_ == nullptr) return;
  left_panel_ =
      new LeftPanel({.Ibkr = ibkr_,
                     .Rithmic = rithmic_,
                     .Alerts = alerts_,
                     .Quotes = quotes_,
                     .Journal = journal_,
                     .Macro = calendar,
                     .Trading = trading_panel_,
                     .ChartSnapshot = [engine = main_engine_] { return engine->Latest(); },
                     .Destinations = destinations_,
                     .Now = now_});
  if (hedge_) left_panel_->SetStrategiesContent(new HedgeTab(hedge_.get()));
  ApplyLeftPanelPreferences();
  connect(left_panel_, &LeftPanel::HighImpactOnlyChanged, this, [this](bool value) {
    core::Preferences changed = preferences_;
    changed.MacroCalendarHighImpactOnly = value;
    SavePreferences(changed);
  });
  connect(left_panel_, &LeftPanel::UnitedStatesOnlyChanged, this, [this](bool value) {
    core::Preferences changed = preferences_;
    changed.MacroCalendarUnitedStatesOnly = value;
    SavePreferences(changed);
  });
  connect(left_panel_, &LeftPanel::ShowPastChanged, this, [this](bool value) {
    core::Preferences changed = preferences_;
    changed.MacroCalendarShowPast = value;
    SavePreferences(changed);
  });
  connect(left_panel_->Quotes(), &QuotesTab::SymbolRequested, this,
          [this](const QString& symbol) { ShowSymbol(symbol.toStdString()); });
  connect(&AmountPrivacy::Instance(), &AmountPrivacy::Changed, left_panel_, &LeftPanel::Refresh);
  // The groups editor needs the store the groups are saved in, not a stand-in.
  if (destinations_) {
    if (auto* store = dynamic_cast<core::CopyGroupStore*>(&destinations_->Groups())) {
      left_panel_->SetGroupsContent(new CopyGroupsTab(*destinations_, *store));
    }
  }
  DockLeftPanel(left_panel_);
}

void ChartWindow::ApplyLeftPanelPreferences() {
  if (!left_panel_) return;
  left_panel_->SetHighImpactOnly(preferences_.MacroCalendarHighImpactOnly);
  left_panel_->SetUnitedStatesOnly(preferences_.MacroCalendarUnitedStatesOnly);
  left_panel_->SetShowPast(preferences_.MacroCalendarShowPast);
}

}  // namespace vc::app
