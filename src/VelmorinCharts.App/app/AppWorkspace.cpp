/*
 * Opens, registers, saves and closes the application's windows. Saved layouts become chart windows
 * through OpenWindow, which gathers the services into one set of inputs and hands the result to
 * Register; from then on the window's signals lead back to the methods here. The list of open
 * windows is the shared state: its order is what gets saved, and the first saved entry becomes the
 * main window at the next start. Once a shutdown has been decided, windows that close no longer
 * change the saved workspace.
 */
#include <QGuiApplication>
#include <algorithm>
#include <memory>
#include <system_error>
#include <utility>

#include "VelmorinCharts.App/connections/ConnectionsDialog.h"
#include "VelmorinCharts.App/options/GammaComparisonWindow.h"
#include "VelmorinCharts.App/shell/SplashWindow.h"
#include "app/App.h"
#include "core/trading/SessionFutures.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"

namespace vc::app {

namespace {

constexpr int kNewWindowOffset = 30;

// A tool window already open comes back from the task bar and to the front.
void BringToFront(QWidget* window) {
  // Only for a minimized window: showNormal would also take a maximized one out of that state.
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
}

}  // namespace

core::WindowLayout App::DefaultLayout() {
  core::WindowLayout layout;
  layout.Symbol = "ES";
  layout.TimeframeCode = std::string(core::Timeframes::M5.Code);
  layout.X = 0;
  layout.Y = 0;
  layout.Width = ChartWindow::DefaultWidth;
  layout.Height = ChartWindow::DefaultHeight;
  layout.LeftPanelVisible = true;
  return layout;
}

void App::RestoreWorkspace(SplashWindow* splash) {
  std::vector<core::WindowLayout> layouts = workspace_.Load().Windows;
  // An empty list still has to give a main window, so the default layout stands in.
  if (layouts.empty()) layouts.push_back(DefaultLayout());
  const core::WindowLayout first = layouts.front();
  // Only the main window receives indicators_path_ as its own file; the windows opened below pass
  // no path and get it as their default instead.
  ChartWindow* main = OpenWindow(first.Symbol, std::nullopt, indicators_path_, first, true);
  main_window_ = main;
  // The list is built anew on each call, so windows opened or closed later are taken into account.
  main->SetOtherWindows([this] {
    std::vector<ChartWindow*> others;
    for (ChartWindow* window : open_windows_) {
      if (window != main_window_) others.push_back(window);
    }
    return others;
  });
  connect(main, &ChartWindow::MainCloseConfirmed, this, &App::SaveWorkspaceForShutdown);
  connect(main, &ChartWindow::MainCloseDiscarded, this, &App::DiscardWorkspaceForShutdown);
  // Until this is set, OnShutdownRequested saves nothing, so a shutdown during start-up can't
  // replace the saved workspace with an empty one.
  saves_on_shutdown_request_ = true;
  splash_ = splash;
  // Connected before show(), so the signal can't be missed if showing the window already emits it.
  connect(main, &ChartWindow::Opened, this, &App::CloseSplash);
  main->show();
  // From here on, closing the last window ends the application; while the splash and the terms
  // dialog came and went it must not.
  QGuiApplication::setQuitOnLastWindowClosed(true);
  // Starts at 1 because entry 0 is already the main window. Opening in saved order keeps that
  // order in the open list and so in the next save.
  for (size_t i = 1; i < layouts.size(); ++i) {
    OpenWindow(layouts[i].Symbol, std::nullopt, std::nullopt, layouts[i], false)->show();
  }
}

ChartWindow* App::OpenWindow(const std::string& symbol, std::optional<int32_t> seed,
                             std::optional<std::string> own_indicators_path,
                             std::optional<core::WindowLayout> layout, bool is_main) {
  ChartWindowInputs inputs;
  inputs.Symbol = symbol;
  inputs.SimulatedSeed = seed;
  const bool own_indicators = own_indicators_path.has_value();
  inputs.IndicatorsPath = std::move(own_indicators_path);
  inputs.Ibkr = ibkr_.get();
  // Ticks and History give null when their database can't be opened, and the window is built
  // without them. Hotkeys and Quotes throw instead if their creation failed, which ends this
  // method before a window exists.
  inputs.TickStore = Ticks();
  inputs.ProfileRangesPath = DataPath("profile_ranges.json");
  inputs.DrawingsPath = DataPath("drawings.json");
  inputs.Hotkeys = &Hotkeys();
  inputs.PreferencesStore.emplace(DataPath(core::PreferencesStore::FileName));
  inputs.Layout = std::move(layout);
  inputs.Alerts = &alerts_;
  inputs.HedgeStore.emplace(DataPath("hedge.json"));
  inputs.Quotes = &Quotes();
  inputs.Journal = &Journal();
  inputs.HistoryCache = History();
  // The services are dereferenced when the dialog is asked for, not here, so the saved connections
  // must have been read by then.
  inputs.OpenConnectionsDialog = [this](QWidget* owner) -> QDialog* {
    return new ConnectionsDialog(*connections_, *ibkr_, *rithmic_, owner);
  };
  if (!own_indicators) inputs.DefaultIndicatorsPath = indicators_path_;
  inputs.Destinations = destinations_.get();
  inputs.Brokers = trading_ports_;
  inputs.Rithmic = rithmic_.get();
  inputs.Updates = updates_.get();
  inputs.IsMain = is_main;
  inputs.MacroCalendar = &MacroCalendarService::Shared();

  ChartWindow* window = build_window_(std::move(inputs));
  // Comes after the build, so a builder that throws leaves the open list as it was.
  Register(window);
  return window;
}

ChartWindow* App::CreateReplayChart(const std::string& symbol) {
  // Held here until the window exists: a builder that throws frees the connection, and afterwards
  // the window owns it as its parent.
  auto ibkr = std::make_unique<IbkrConnection>(std::nullopt);
  ChartWindowInputs inputs;
  inputs.Symbol = symbol;
  inputs.Ibkr = ibkr.get();
  inputs.Hotkeys = &Hotkeys();
  inputs.PreferencesStore.emplace(DataPath(core::PreferencesStore::FileName));
  inputs.Alerts = &alerts_;
  inputs.DefaultIndicatorsPath = indicators_path_;
  ChartWindow* window = build_window_(std::move(inputs));
  // A child of the window goes after the window's own feeds and status bar that use it.
  ibkr.release()->setParent(window);
  // Its menu still opens strategy back-tests, which this object keeps like any other.
  connect(window, &ChartWindow::StrategyReplayRequested, this, &App::OpenStrategyReplay);
  // Entries of replay windows already deleted are dropped on each new one, so the list doesn't
  // grow with every replay.
  std::erase_if(replay_windows_, [](const QPointer<ChartWindow>& gone) { return gone.isNull(); });
  replay_windows_.emplace_back(window);
  return window;
}

void App::Register(ChartWindow* window) {
  // Appended at the end: the main window is opened first and so stays in front, where
  // RestoreWorkspace looks for it after a save.
  open_windows_.push_back(window);
  connect(window, &ChartWindow::Closed, this, [this, window] { OnWindowClosed(window); });
  connect(window, &ChartWindow::NewWindowRequested, this,
          [this, window](const std::string& requested) { OpenNewWindow(window, requested); });
  connect(window, &ChartWindow::GammaComparisonWindowRequested, this,
          &App::ShowGammaComparisonWindow);
  connect(window, &ChartWindow::GreeksWindowRequested, this, &App::ShowGreeksWindow);
  connect(window, &ChartWindow::OptionChainWindowRequested, this, &App::ShowOptionChainWindow);
  connect(window, &ChartWindow::DiaryWindowRequested, this, &App::ShowDiaryWindow);
  connect(window, &ChartWindow::StrategyReplayRequested, this, &App::OpenStrategyReplay);
  connect(window, &ChartWindow::WorkspaceSaveRequested, this, &App::SaveWorkspace);
}

// The pointer empties itself when the window is deleted, which WA_DeleteOnClose brings about on
// closing; the next request then builds a new one. The greeks, option chain and diary windows work
// the same way.
void App::ShowGammaComparisonWindow() {
  if (GammaComparisonWindow* open = gamma_comparison_) {
    BringToFront(open);
    return;
  }
  auto* window = new GammaComparisonWindow(core::GammaComparisonLog::Default());
  window->setAttribute(Qt::WA_DeleteOnClose);
  gamma_comparison_ = window;
  window->show();
}

void App::ShowGreeksWindow() {
  if (GreeksWindow* open = greeks_window_) {
    BringToFront(open);
    return;
  }
  auto* window = new GreeksWindow(Greeks(), data_folder_);
  window->setAttribute(Qt::WA_DeleteOnClose);
  greeks_window_ = window;
  window->show();
}

void App::ShowOptionChainWindow() {
  if (OptionChainWindow* open = option_chain_window_) {
    BringToFront(open);
    return;
  }
  auto* window = new OptionChainWindow(OptionChains(), Quotes(), data_folder_);
  window->setAttribute(Qt::WA_DeleteOnClose);
  option_chain_window_ = window;
  window->show();
}

void App::ShowDiaryWindow() {
  if (DiaryWindow* open = diary_) {
    BringToFront(open);
    return;
  }
  auto* window = new DiaryWindow(Journal());
  window->setAttribute(Qt::WA_DeleteOnClose);
  diary_ = window;
  window->show();
}

void App::OpenStrategyReplay() {
  auto* window = new ReplayWindow;
  window->setAttribute(Qt::WA_DeleteOnClose);
  std::erase_if(strategy_replays_,
                [](const QPointer<ReplayWindow>& gone) { return gone.isNull(); });
  strategy_replays_.emplace_back(window);
  window->show();
}

void App::OnWindowClosed(ChartWindow* window) {
  // Taken out before the save below, so the file no longer lists the closed window.
  std::erase(open_windows_, window);
  std::erase_if(closed_windows_, [](const QPointer<ChartWindow>& closed) { return !closed; });
  closed_windows_.emplace_back(window);
  // During a decided shutdown the windows close one by one; saving each time would shrink the file
  // from, say, three windows to none.
  if (!shutdown_decided_) SaveWorkspace();
}

void App::OpenNewWindow(ChartWindow* requester, const std::string& symbol) {
  // The main window's layout is the pattern for a new window, whichever window asked; the
  // requester serves only when there is no main window.
  ChartWindow* source = main_window_ ? main_window_.data() : requester;
  core::WindowLayout layout = source->CaptureLayout();
  layout.Symbol = symbol;
  // From a main window at (100, 50) the new one opens at (130, 80), so it doesn't cover its model
  // exactly. The maximized state is cleared below because it would hide the shift.
  layout.X += kNewWindowOffset;
  layout.Y += kNewWindowOffset;
  layout.IsMaximized = false;
  layout.SideTimeframes.clear();
  OpenWindow(symbol, std::nullopt, std::nullopt, std::move(layout), false)->show();
  // Saved after OpenWindow has registered the window, so the file includes it.
  SaveWorkspace();
}

void App::SaveWorkspace() {
  // The measurement leaves the user's workspace as it was.
  if (measuring_) return;
  core::WorkspaceLayout workspace;
  for (const ChartWindow* window : open_windows_) {
    workspace.Windows.push_back(window->CaptureLayout());
  }
  try {
    workspace_.Save(workspace);
  } catch (const std::exception&) {
    // A read-only or unreachable file, or a layout that cannot be written, keeps what the file
    // had; the user goes on either way.
    core::AppLog::Warning("No se pudo guardar el espacio de trabajo en " + workspace_.Path(),
                          std::current_exception());
  }
}

void App::SaveWorkspaceForShutdown() {
  // Only the first decision counts: a later call would find fewer windows open and overwrite the
  // complete list.
  if (shutdown_decided_) return;
  SaveWorkspace();
  // Set after the save; from here OnWindowClosed leaves the file alone.
  shutdown_decided_ = true;
}

void App::DiscardWorkspaceForShutdown() { shutdown_decided_ = true; }

void App::OnShutdownRequested() {
  if (saves_on_shutdown_request_) SaveWorkspaceForShutdown();
}

// The newest window first and the main window last; the first window that stays open stops the
// shutdown, so a refusal never leaves the application without its main window.
QFuture<bool> App::TryShutdownAsync() {
  // Runs before the first window closes, while the list is still complete.
  OnShutdownRequested();
  // Copied: each window that closes leaves the list.
  return CloseForShutdownAsync({open_windows_.rbegin(), open_windows_.rend()});
}

// Each call closes one window and passes the rest on to the next call. The pointers are guarded
// because a window may be deleted while an earlier one waits for its question to be answered.
QFuture<bool> App::CloseForShutdownAsync(std::vector<QPointer<ChartWindow>> windows) {
  std::erase_if(windows, [](const QPointer<ChartWindow>& gone) { return gone.isNull(); });
  if (windows.empty()) {
    if (gamma_comparison_) gamma_comparison_->close();
    // The open list is checked again, because a window opened during the closing isn't in the
    // copied list; it makes the result false.
    return core::CompletedFuture(open_windows_.empty());
  }
  ChartWindow* next = windows.front();
  windows.erase(windows.begin());
  // The continuation returns a future itself, so the result is nested; unwrap flattens it into the
  // single answer for the whole chain.
  return core::ContinueOn(this, next->CloseForAsync(WindowCloseReason::ApplicationShutdown),
                          [this, rest = std::move(windows)](bool closed) {
                            if (!closed) return core::CompletedFuture(false);
                            return CloseForShutdownAsync(rest);
                          })
      .unwrap();
}

}  // namespace vc::app
