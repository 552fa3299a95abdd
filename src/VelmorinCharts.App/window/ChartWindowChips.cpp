/*
 * Builds the main chart's chip bar and handles the timeframe choices of the main chart and both
 * side panes. Signals from the chips change the stored chip rows in preferences_ or the timeframe
 * held by group_, and RefreshTimeframeChips then redraws the rows from those two sources. A row
 * with nothing stored is filled with the defaults of the current timeframe just before another
 * timeframe is chosen. The feed restarts only when a side pane really gets a different timeframe.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <string>
#include <vector>

#include "VelmorinCharts.App/panels/FlowLayout.h"
#include "VelmorinCharts.App/window/ChartWindow.h"

// The quick-timeframe chips of the main chart and the side panes, and the main chart's chip bar.
namespace vc::app {
namespace {

// Keeps the order of Timeframes::All() and compares by Code, not by address. If All() gives A, B,
// C and B is shown, the result is A, C; when every timeframe is shown it is empty.
std::vector<const core::Timeframe*> Addable(const std::vector<const core::Timeframe*>& shown) {
  std::vector<const core::Timeframe*> addable;
  for (const core::Timeframe* timeframe : core::Timeframes::All()) {
    bool is_shown = false;
    for (const core::Timeframe* chip : shown) is_shown = is_shown || chip->Code == timeframe->Code;
    if (!is_shown) addable.push_back(timeframe);
  }
  return addable;
}

// A plain cast, so the enum's values must match the pane indexes 0 and 1 used throughout here.
core::SidePaneSide SideOf(int side) { return static_cast<core::SidePaneSide>(side); }

}  // namespace

// The chips, settings button, history selector, chart, both panes and group_ must exist before
// this runs, because the wiring and the first refresh at the end use them.
QWidget* ChartWindow::BuildChipBar() {
  auto* bar = new QWidget;
  // A long chip row goes on over a second line rather than holding the window wider than the
  // user made it or cutting its chips; the history selector stays at the right.
  auto* row = new FlowLayout(bar);
  row->setContentsMargins(6, 2, 6, 2);
  row->addWidget(chips_);
  row->addWidget(settings_button_);
  settings_button_->show();
  auto* history = new QWidget;
  auto* history_row = new QHBoxLayout(history);
  history_row->setContentsMargins(0, 0, 14, 0);
  history_row->setSpacing(6);
  auto* history_label = new QLabel(QStringLiteral("Histórico"));
  history_label->setStyleSheet(QStringLiteral("color: grey; font-size: 12px;"));
  history_row->addWidget(history_label, 0, Qt::AlignVCenter);
  history_row->addWidget(history_combo_, 0, Qt::AlignVCenter);
  row->addWidget(history);
  // Alignment is set by widget, which works only once the widget is in the layout, hence after the
  // addWidget calls.
  for (QWidget* item : {static_cast<QWidget*>(chips_), static_cast<QWidget*>(settings_button_)}) {
    row->setAlignment(item, Qt::AlignVCenter);
  }
  row->setAlignment(history, Qt::AlignVCenter | Qt::AlignRight);
  WireSettingsButton();
  WireMainChips();
  WireSideTimeframeChips(0);
  WireSideTimeframeChips(1);
  RefreshTimeframeChips();
  return bar;
}

// Each handler copies preferences_ when its signal arrives, changes its own fields and saves the
// whole copy, so settings changed since the wiring are kept. The zoom is passed as a callback for
// the same reason: it is read from the chart when asked for, not fixed here.
void ChartWindow::WireSettingsButton() {
  settings_button_->SetCurrentZoom([this] { return chart_->View().Zoom; });
  connect(chart_, &ChartControl::PreferencesRequested, settings_button_,
          &PanelSettingsButton::Open);
  connect(settings_button_, &PanelSettingsButton::NumbersMinZoomChanged, this, [this](double zoom) {
    core::Preferences changed = preferences_;
    changed.NumbersMinZoom = zoom;
    SavePreferences(changed);
  });
  connect(settings_button_, &PanelSettingsButton::LowerTimeframeWindowChanged, this,
          [this](bool on) {
            core::Preferences changed = preferences_;
            changed.LowerTimeframeWindow = on;
            SavePreferences(changed);
          });
  connect(settings_button_, &PanelSettingsButton::LowerTimeframeSizeChanged, this,
          [this](int width, int height) {
            core::Preferences changed = preferences_;
            changed.LowerTimeframeWidth = width;
            changed.LowerTimeframeHeight = height;
            SavePreferences(changed);
          });
  settings_button_->ShowLowerTimeframeWindow(preferences_.LowerTimeframeWindow);
  settings_button_->ShowLowerTimeframeSize(preferences_.LowerTimeframeWidth,
                                           preferences_.LowerTimeframeHeight);
}

void ChartWindow::WireMainChips() {
  connect(chips_, &TimeframeChips::Chosen, this, [this](const core::Timeframe* timeframe) {
    // Must come before ChangeTimeframe: it needs the timeframe the row was showing, and that is
    // what the defaults are stored for.
    FreezeQuickTimeframes(*timeframe_);
    ChangeTimeframe(*timeframe);
  });
  connect(chips_, &TimeframeChips::AddRequested, this, [this](const core::Timeframe* timeframe) {
    // Starts from the resolved row, not the stored text, so adding to a row with nothing stored
    // keeps the chips already on show and writes them out with the new one.
    std::vector<const core::Timeframe*> chips =
        core::QuickTimeframes::Resolve(preferences_.QuickTimeframes, *timeframe_);
    chips.push_back(timeframe);
    core::Preferences changed = preferences_;
    changed.QuickTimeframes = core::QuickTimeframes::Serialize(chips);
    SavePreferences(changed);
    RefreshTimeframeChips();
  });
  connect(chips_, &TimeframeChips::RemoveRequested, this, [this](const core::Timeframe* timeframe) {
    core::Preferences changed = preferences_;
    changed.QuickTimeframes =
        core::QuickTimeframes::Remove(preferences_.QuickTimeframes, *timeframe_, *timeframe);
    SavePreferences(changed);
    RefreshTimeframeChips();
  });
}

// Takes pane index 0 or 1. The handlers capture the index and look up the stored row and the
// side's timeframe at signal time, so they follow later changes.
void ChartWindow::WireSideTimeframeChips(int side) {
  SidePane* pane = panes_[static_cast<size_t>(side)];
  connect(
      pane->Chips(), &TimeframeChips::Chosen, this,
      [this, side](const core::Timeframe* timeframe) { ChooseSideTimeframe(side, *timeframe); });
  connect(pane->AutoFollow(), &AutoFollowButton::Toggled, this,
          [this, side](bool on) { SetSideAutoFollow(side, on); });
  connect(pane->Chips(), &TimeframeChips::AddRequested, this,
          [this, side](const core::Timeframe* timeframe) {
            const std::string& stored = preferences_.QuickTimeframesOfSide(SideOf(side));
            std::vector<const core::Timeframe*> chips =
                core::QuickTimeframes::Resolve(stored, group_->SideTimeframe(side, *timeframe_));
            chips.push_back(timeframe);
            SavePreferences(preferences_.WithQuickTimeframesOfSide(
                SideOf(side), core::QuickTimeframes::Serialize(chips)));
            RefreshTimeframeChips();
          });
  connect(pane->Chips(), &TimeframeChips::RemoveRequested, this,
          [this, side](const core::Timeframe* timeframe) {
            const std::string& stored = preferences_.QuickTimeframesOfSide(SideOf(side));
            SavePreferences(preferences_.WithQuickTimeframesOfSide(
                SideOf(side), core::QuickTimeframes::Remove(
                                  stored, group_->SideTimeframe(side, *timeframe_), *timeframe)));
            RefreshTimeframeChips();
          });
}

// The current timeframe serves twice: to resolve the stored row and to tell the chips which one is
// active. Addable gets the resolved row, so a timeframe on show is not offered again.
void ChartWindow::ShowChips(TimeframeChips* chips, const std::string& stored,
                            const core::Timeframe& current) {
  const std::vector<const core::Timeframe*> shown = core::QuickTimeframes::Resolve(stored, current);
  chips->Show(shown, current, Addable(shown));
}

// Call this after any change to the stored rows, the main timeframe or a side's choice.
// SideTimeframesFor must return at least one entry per pane, in pane order, as both are read with
// the same index.
void ChartWindow::RefreshTimeframeChips() {
  ShowChips(chips_, preferences_.QuickTimeframes, *timeframe_);
  const std::vector<const core::Timeframe*> sides = group_->SideTimeframesFor(*timeframe_);
  for (size_t i = 0; i < panes_.size(); ++i) {
    const int side = static_cast<int>(i);
    ShowChips(panes_[i]->Chips(), preferences_.QuickTimeframesOfSide(SideOf(side)), *sides[i]);
    // Auto-follow shows as on exactly while the side has no timeframe of its own chosen.
    panes_[i]->AutoFollow()->Show(!group_->IsSideTimeframeChosen(side));
  }
}

// Does nothing once a row is stored. Otherwise it writes the defaults for the given timeframe into
// preferences_ directly, without calling SavePreferences, so that the row no longer depends on
// which timeframe is current.
void ChartWindow::FreezeQuickTimeframes(const core::Timeframe& current) {
  if (!preferences_.QuickTimeframes.empty()) return;
  preferences_.QuickTimeframes =
      core::QuickTimeframes::Serialize(core::QuickTimeframes::Default(current));
}

void ChartWindow::FreezeSideQuickTimeframes(int side, const core::Timeframe& current) {
  if (!preferences_.QuickTimeframesOfSide(SideOf(side)).empty()) return;
  preferences_ = preferences_.WithQuickTimeframesOfSide(
      SideOf(side), core::QuickTimeframes::Serialize(core::QuickTimeframes::Default(current)));
}

void ChartWindow::ChooseSideTimeframe(int side, const core::Timeframe& timeframe) {
  // Read before group_ is changed, since afterwards SideTimeframe would answer with the new choice
  // and the comparison below would find no difference.
  const core::Timeframe& current = group_->SideTimeframe(side, *timeframe_);
  FreezeSideQuickTimeframes(side, current);
  group_->ChooseSideTimeframe(side, &timeframe);
  // Choosing the timeframe already shown still pins it, turning auto-follow off, but needs no new
  // data, so the feed is left running.
  if (timeframe.Code != current.Code) {
    SidePane* pane = panes_[static_cast<size_t>(side)];
    // The pane's selector is set for the new timeframe first; the days it then reports go to
    // group_ before the feed restarts.
    pane->ShowHistoryDays(timeframe, 0);
    group_->SetSideHistoryDays(side, pane->HistoryDays());
    RestartFeed();
    UpdateTitle();
  }
  RefreshTimeframeChips();
}

void ChartWindow::SetSideAutoFollow(int side, bool follow) {
  const core::Timeframe& current = group_->SideTimeframe(side, *timeframe_);
  // Turning auto-follow off pins the timeframe now on show, so the pane's data stays the same and
  // no restart is needed.
  if (!follow) {
    group_->ChooseSideTimeframe(side, &current);
    RefreshTimeframeChips();
    return;
  }
  // Null clears the side's choice. The timeframe is then asked for again, because it now follows
  // from the main one and may differ from what the pane showed.
  group_->ChooseSideTimeframe(side, nullptr);
  const core::Timeframe& followed = group_->SideTimeframe(side, *timeframe_);
  if (followed.Code != current.Code) {
    SidePane* pane = panes_[static_cast<size_t>(side)];
    pane->ShowHistoryDays(followed, 0);
    group_->SetSideHistoryDays(side, pane->HistoryDays());
    RestartFeed();
    UpdateTitle();
  }
  RefreshTimeframeChips();
}

}  // namespace vc::app
