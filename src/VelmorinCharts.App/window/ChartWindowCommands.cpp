/*
 * Every preference change here ends in SavePreferences, which normalizes the values, stores them
 * and pushes them into the charts, engines and trading panels. The preferences dialog and the
 * bracket switch both hand it a complete set rather than touching single widgets. The dialog also
 * receives two callbacks, one that measures the cache files and one that empties the history
 * cache, so it needs no knowledge of where they lie. Storage errors caught here end as text for
 * the user, not as a failed command.
 */
#include <QFuture>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "VelmorinCharts.App/dialogs/PreferencesDialog.h"
#include "VelmorinCharts.App/updates/UpdateController.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/DataFolder.h"
#include "core/util/UncaughtExceptions.h"
#include "storage/HistoryCache.h"
#include "storage/StorageFailure.h"

// The window's own commands behind its menu and dialogs, and the one path by which changed
// preferences reach the window.
namespace vc::app {

namespace {

constexpr auto kHistoryFile = "history.sqlite";
constexpr auto kTicksFile = "ticks.sqlite";

}  // namespace

// Replaces the whole set, so a caller that changes one field must start from a copy of the current
// preferences. The new values take effect in the window even when writing them fails with a system
// error; that error is logged and shown in the status text.
void ChartWindow::SavePreferences(const core::Preferences& preferences) {
  const core::Preferences changed = preferences.Normalized();
  const bool lower_window_changed =
      changed.LowerTimeframeWindow != preferences_.LowerTimeframeWindow;
  preferences_ = changed;
  // Without a store the change lives only in this window's memory.
  if (preferences_store_) {
    try {
      preferences_store_->Save(preferences_);
    } catch (const std::system_error& error) {
      const std::string text =
          std::string("No se pudieron guardar las preferencias: ") + error.what();
      core::AppLog::Warning(text);
      feed_status_text_->setText(QString::fromStdString(text));
    }
  }
  ApplyNumberPreferences();
  ApplyLeftPanelPreferences();
  settings_button_->ShowLowerTimeframeWindow(preferences_.LowerTimeframeWindow);
  settings_button_->ShowLowerTimeframeSize(preferences_.LowerTimeframeWidth,
                                           preferences_.LowerTimeframeHeight);
  lower_window_->SetSize(preferences_.LowerTimeframeWidth, preferences_.LowerTimeframeHeight);
  ApplyBarTimer();
  lower_window_->Engine()->SetPublishInterval(preferences_.RepaintIntervalMs);
  if (lower_window_changed) ApplyLowerTimeframeWindow();
  main_engine_->SetPublishInterval(preferences_.RepaintIntervalMs);
  for (SidePane* pane : panes_) {
    pane->Engine()->SetPublishInterval(preferences_.RepaintIntervalMs);
  }
  UpdateChartMacroEvents();
  ApplyCandlePreferences();
  for (TradingPanel* panel : AllTradingPanels()) panel->ApplyPreferences(preferences_);
  RefreshCrossTradingButtons();
  RefreshTimeframeChips();
}

// The early return spares a file write and a full pass over the panels when the switch already has
// this value.
void ChartWindow::SaveBracketEnabled(bool enabled) {
  if (enabled == preferences_.BracketEnabled) return;
  core::Preferences changed = preferences_;
  changed.BracketEnabled = enabled;
  SavePreferences(changed);
}

// Returns at once; the continuation runs when the dialog closes, and an empty result leaves
// everything as it was.
void ChartWindow::OpenPreferences() {
  QFuture<std::optional<core::Preferences>> closed = PreferencesDialog::ShowAsync(
      this, preferences_, &ChartWindow::CacheSizes, [this] { ClearHistoryCache(); });
  // Nobody awaits the dialog: a failure reaches the log as one of the UI thread.
  core::ContinueOn(this, std::move(closed),
                   [this](const std::optional<core::Preferences>& accepted) {
                     if (!accepted) return;
                     SavePreferences(*accepted);
                     // Reads the channel from preferences_ after the save, so the updater gets the
                     // normalized value and not the raw one from the dialog.
                     if (updates_ != nullptr) updates_->SetChannel(preferences_.UpdateChannel);
                   })
      .onFailed(this, [] {
        core::AppLog::Uncaught(core::UncaughtWhere::UiThread, std::current_exception());
      });
}

HistoryCacheSizes ChartWindow::CacheSizes() {
  return {.HistoryBytes = SizeOf(core::DataFile(kHistoryFile)),
          .TickBytes = SizeOf(core::DataFile(kTicksFile))};
}

// The error_code overload reports a missing or unreadable file without throwing, and such a file
// counts as 0 bytes.
int64_t ChartWindow::SizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<int64_t>(size);
}

// Clears the history file only; the tick file counted in CacheSizes is not touched. Exceptions
// that are not storage failures are rethrown to the caller.
void ChartWindow::ClearHistoryCache() {
  try {
    storage::HistoryCache(core::DataFile(kHistoryFile)).Clear();
  } catch (const std::exception& error) {
    if (!storage::IsStorageFailure(error)) throw;
    ShowNotice(QStringLiteral("No se pudo borrar la caché de histórico: ") +
               QString::fromUtf8(error.what()));
    return;
  }
  ShowNotice(
      QStringLiteral("Caché de histórico borrada: se vuelve a descargar en la próxima conexión."));
}

void ChartWindow::RefreshAmounts() {
  if (TradingPanel* panel = MainTradingPanel()) panel->RefreshPnl();
  // update() only queues a repaint, and findChildren descends through all levels, so nested
  // widgets are redrawn too.
  for (QWidget* child : findChildren<QWidget*>()) child->update();
}

}  // namespace vc::app
