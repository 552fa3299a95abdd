#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/quotes/QuotesTab.h"
#include "VelmorinCharts.App/strategies/CopyGroupsTab.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/util/Rounding.h"

// The left panel at the window's left edge, with its resize handle and its tab.
namespace vc::app {

void ChartWindow::DockLeftPanel(QWidget* panel) {
  left_chrome_ = std::make_unique<LeftPanelChrome>(this, panel, [this] { ToggleLeftPanel(); });
  // Panel, handle and tab in that order, so the tab stays on screen while the panel is hidden.
  middle_row_->insertWidget(0, panel);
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
}

void ChartWindow::SetLeftPanelVisible(bool visible) {
  if (left_chrome_) left_chrome_->SetVisible(visible);
}

void ChartWindow::ToggleLeftPanel() {
  if (left_chrome_) SetLeftPanelVisible(!left_chrome_->Visible());
}

}  // namespace vc::app

namespace vc::app {

void ChartWindow::BuildLeftPanel(MacroCalendarService* calendar) {
  if (!is_main_ || calendar == nullptr || quotes_ == nullptr) return;
  left_panel_ = new LeftPanel({.Ibkr = ibkr_,
                               .Rithmic = rithmic_,
                               .Alerts = alerts_,
                               .Quotes = quotes_,
                               .Journal = journal_,
                               .Macro = calendar,
                               .Now = now_});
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
