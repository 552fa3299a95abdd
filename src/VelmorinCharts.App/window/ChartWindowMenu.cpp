/*
 * Builds the table of commands behind a chart window's menu and the strip that holds it. Four
 * helpers each fill a part of one WindowMenuCommands with lambdas that capture the window, so
 * state is read when an entry is asked or chosen, not when the table is built. Entries that need a
 * broker, a trading panel, quotes or an updater are assigned only if the window has it at that
 * time. Commands that finish later go through one helper that sends their failures to the log.
 */
#include "VelmorinCharts.App/window/ChartWindowMenu.h"

#include <QFrame>
#include <QHBoxLayout>
#include <exception>
#include <optional>
#include <utility>

#include "VelmorinCharts.App/dialogs/HotkeysDialog.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "VelmorinCharts.App/replay/ReplayChartLauncher.h"
#include "VelmorinCharts.App/shell/AboutDialog.h"
#include "VelmorinCharts.App/shell/SettingsTransferCommands.h"
#include "VelmorinCharts.App/updates/UpdateController.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/HideAmountsButton.h"
#include "core/util/ContinueOn.h"
#include "core/util/UncaughtExceptions.h"
#include "render/FootprintRenderer.h"

namespace vc::app {

namespace {

constexpr int kPrivacyButtonLeftMargin = 6;

// Nobody awaits a menu command: a failure reaches the log as one of the UI thread.
template <typename T, typename Function>
void WhenDone(ChartWindow* window, QFuture<T> future, Function&& function) {
  // The failure handler hangs on the future of the continuation, so it is reached when the command
  // itself fails, in which case the function is skipped.
  core::ContinueOn(window, std::move(future), std::forward<Function>(function))
      .onFailed(window, [] {
        core::AppLog::Uncaught(core::UncaughtWhere::UiThread, std::current_exception());
      });
}

// An outcome has three cases: no value and an empty text both stay silent, and a text is shown as
// a notice. A failed transfer goes to the log instead.
void ShowOutcome(ChartWindow* window, QFuture<std::optional<QString>> transfer) {
  WhenDone(window, std::move(transfer), [window](const std::optional<QString>& outcome) {
    if (outcome && !outcome->isEmpty()) window->ShowNotice(*outcome);
  });
}

// Choosing a style that is already on sets it again: the toggle has no off state, because another
// style has to take its place.
WindowMenuCommands::Switch StyleSwitch(ChartWindow* window, core::ChartStyle style) {
  return {.IsOn = [window, style] { return window->Style() == style; },
          .Toggle = [window, style] { window->SetChartStyle(style); }};
}

void AddFileCommands(ChartWindow* window, WindowMenuCommands& commands) {
  commands.NewWindow = [window] { emit window->NewWindowRequested(window->Instrument()->Symbol); };
  commands.SaveWorkspace = [window] {
    emit window->WorkspaceSaveRequested();
    window->ShowNotice(QStringLiteral("Workspace guardado"));
  };
  commands.ExportSettings = [window] {
    ShowOutcome(window, SettingsTransferCommands::ExportAsync(window));
  };
  commands.ImportSettings = [window] {
    ShowOutcome(window, SettingsTransferCommands::ImportAsync(window));
  };
  // The panel must exist when the menu is built for the entry to be assigned, and it is fetched
  // again at each use rather than captured.
  if (window->MainTradingPanel() != nullptr) {
    commands.CloseAll = [window] {
      if (TradingPanel* panel = window->MainTradingPanel()) panel->CloseAllFromHotkeyAsync();
    };
  }
  commands.CloseWindow = [window] { window->close(); };
}

void AddViewCommands(ChartWindow* window, WindowMenuCommands& commands) {
  // Captured by pointer in the entries below, so the window must keep this same chart for as long
  // as the menu can be used.
  ChartControl* chart = window->Chart();
  // Asked at every opening: the panel is docked after the menu is built.
  commands.LeftPanel = {.IsOn = [window] { return window->LeftPanelVisible(); },
                        .Toggle = [window] { window->ToggleLeftPanel(); },
                        .Available = [window] { return window->LeftChrome() != nullptr; }};
  commands.TradingPanel = {.IsOn = [window] { return window->TradingPanelVisible(); },
                           .Toggle = [window] { window->ToggleTradingPanel(); },
                           .Available = [window] { return window->MainTradingPanel() != nullptr; }};
  commands.MacroEvents = {.IsOn = [chart] { return chart->ShowMacroEvents(); },
                          .Toggle =
                              [chart] {
                                // Changed on the chart directly, without going through the
                                // preferences, so the repaint has to be asked for here.
                                chart->SetShowMacroEvents(!chart->ShowMacroEvents());
                                chart->RequestRepaint(ChartControl::RepaintView);
                              }};
  // What the chart shows decides, not the stored preference: the two may differ.
  commands.ContractNumbers = {.IsOn = [chart] { return chart->View().ShowContractNumbers; },
                              .Toggle =
                                  [window, chart] {
                                    // SavePreferences takes a whole set: the current one is copied
                                    // and a single field changed, which leaves the other
                                    // preferences as they are.
                                    core::Preferences changed = window->Preferences();
                                    changed.ShowContractNumbers =
                                        !chart->View().ShowContractNumbers;
                                    window->SavePreferences(changed);
                                  }};
  commands.Footprint = {.IsOn = [window] { return window->FootprintMode(); },
                        .Toggle = [window] { window->SetFootprintMode(!window->FootprintMode()); }};
  commands.CandleStyle = StyleSwitch(window, core::ChartStyle::Candles);
  commands.LineStyle = StyleSwitch(window, core::ChartStyle::Line);
  commands.HeikinAshiStyle = StyleSwitch(window, core::ChartStyle::HeikinAshi);
  // As with the contract numbers, the new value is the opposite of what the renderer draws now,
  // and it is applied by saving the preferences.
  commands.CandlePointOfControl = {
      .IsOn = [chart] { return chart->Renderer().ShowCandlePointOfControl.load(); },
      .Toggle =
          [window, chart] {
            core::Preferences changed = window->Preferences();
            changed.ShowCandlePointOfControl = !chart->Renderer().ShowCandlePointOfControl.load();
            window->SavePreferences(changed);
          }};
  // Without this connection both entries stay unassigned.
  if (window->Ibkr()) {
    commands.Greeks = [window] { emit window->GreeksWindowRequested(); };
    commands.OptionChain = [window] { emit window->OptionChainWindowRequested(); };
  }
  commands.Diary = [window] { emit window->DiaryWindowRequested(); };
  // Each choice opens a window of its own, which the application keeps.
  commands.StrategyReplay = [window] { emit window->StrategyReplayRequested(); };
  commands.ChartReplay = [window] {
    // Nothing is left to do once the replay chart is open; the empty continuation is there so that
    // a failure is logged.
    WhenDone(window, ReplayChartLauncher::OpenAsync(window), [] {});
  };
  commands.GammaComparison = [window] { emit window->GammaComparisonWindowRequested(); };
  commands.ResetView = [chart] { chart->ResetView(); };
  commands.FullScreen = {.IsOn = [window] { return window->isFullScreen(); },
                         .Toggle = [window] { window->ToggleFullScreen(); }};
}

void AddSettingsCommands(ChartWindow* window, WindowMenuCommands& commands) {
  // Decided once, while the table is built: a window that gains the ability later needs a new
  // table to offer the entry.
  if (window->CanOpenConnections()) {
    commands.Connections = [window] { window->OpenConnectionsDialog(); };
  }
  if (window->Quotes() != nullptr) commands.Favorites = [window] { window->OpenFavorites(); };
  commands.IndicatorCatalog = [window] { window->OpenIndicatorCatalog(); };
  commands.Preferences = [window] { window->OpenPreferences(); };
  commands.Hotkeys = [window] {
    WhenDone(window, HotkeysDialog::ShowAsync(window, window->Hotkeys()), [] {});
  };
}

void AddHelpCommands(ChartWindow* window, WindowMenuCommands& commands) {
  // The updater is captured as a pointer, so it has to outlive the menu's commands.
  if (UpdateController* updates = window->Updates()) {
    // The check logs its own failures.
    commands.CheckUpdates = [window, updates] { updates->CheckManuallyAsync(window); };
  }
  commands.About = [window] {
    // The dialog only informs: each way of closing it is accepted and gives true, and the
    // continuation drops that value.
    WhenDone(window,
             OpenModal(
                 new AboutDialog(window), [](QDialog*, int) { return true; }, true),
             [](bool) {});
  };
}

}  // namespace

// The helpers write to separate fields, so their order does not matter. A field none of them
// assigns keeps its default.
WindowMenuCommands ChartWindowMenu::CommandsFor(ChartWindow& window) {
  WindowMenuCommands commands;
  AddFileCommands(&window, commands);
  AddViewCommands(&window, commands);
  AddSettingsCommands(&window, commands);
  AddHelpCommands(&window, commands);
  return commands;
}

// The returned strip has no parent yet, so the caller must place it. The menu and the button
// become its children through the layout and are destroyed with it.
QWidget* ChartWindowMenu::BuildMenuWithHideAmountsButton(ChartWindow& window, WindowMenu* menu) {
  auto* bar = new QFrame;
  bar->setObjectName(QStringLiteral("MenuStrip"));
  bar->setStyleSheet(QStringLiteral(
      "#MenuStrip { background: #232b37; border: none; border-bottom: 1px solid #3a4556; }"));
  auto* row = new QHBoxLayout(bar);
  // The one pixel at the bottom keeps the row off the border line that the style sheet draws
  // there.
  row->setContentsMargins(0, 0, 0, 1);
  row->setSpacing(0);
  // Maximum keeps the menu from growing past its size hint. Together with the stretch at the end
  // of the row, which takes the spare width, this holds the button right beside the menu.
  menu->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  row->addWidget(menu, 0, Qt::AlignVCenter);
  row->addSpacing(kPrivacyButtonLeftMargin);
  row->addWidget(new HideAmountsButton([&window] { window.RefreshAmounts(); }), 0,
                 Qt::AlignVCenter);
  row->addStretch(1);
  return bar;
}

}  // namespace vc::app
