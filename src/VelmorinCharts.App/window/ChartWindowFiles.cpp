/*
 * Turns a base file path plus a pane, symbol or role into the full path of a related file, working
 * on strings without opening the files. Related names land in the folder of their base file. When
 * the base is absent, pane drawings, profile ranges and indicators get no path, while strategies
 * and hedge settings fall back to the private temporary folder.
 */
#include "VelmorinCharts.App/window/ChartWindowFiles.h"

#include <QDir>
#include <QFileInfo>

#include "core/util/DataFolder.h"
#include "core/util/Errors.h"

namespace vc::app {
namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
  return QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name)).toStdString();
}

// Accepts 0 and 1; -1 or 2 throws.
void CheckPane(int pane) {
  if (pane < 0 || pane >= ChartWindowFiles::PaneCount) {
    throw core::ArgumentOutOfRangeError("Panel lateral inexistente: " + std::to_string(pane));
  }
}

}  // namespace

std::string ChartWindowFiles::PaneName(int pane) {
  CheckPane(pane);
  return pane == 0 ? "pane_top" : "pane_bottom";
}

// The symbol is inserted as it comes, so the result is not yet fit to be a file name; StrategyFile
// cleans it.
std::string ChartWindowFiles::StrategyName(bool is_main, const std::string& symbol) {
  return is_main ? "main" : "window_" + symbol;
}

// For a window on ES that is not the main one, pane 1 and drawings in /data/drawings.json, the
// parts join to /data/strategies_window_ES_pane_bottom.json.
std::string ChartWindowFiles::StrategyFile(const std::optional<std::string>& drawings_path,
                                           bool is_main, const std::string& symbol,
                                           std::optional<int> pane) {
  std::string name = "strategies_" + StrategyName(is_main, symbol);
  if (pane) name += "_" + PaneName(*pane);
  // Cleaned before the folder is joined on, so only the name is altered and the folder's
  // separators stay.
  name = core::SafeFileName(name + ".json");
  return drawings_path ? Beside(*drawings_path, name) : InFolder(core::PrivateTempFolder(), name);
}

std::optional<std::string> ChartWindowFiles::PaneDrawingsFile(
    const std::optional<std::string>& drawings_path, int pane) {
  // The name is built before the base is tested, so an invalid pane throws even when there is no
  // drawings file.
  const std::string name = "drawings_" + PaneName(pane) + ".json";
  if (!drawings_path) return std::nullopt;
  return Beside(*drawings_path, name);
}

std::optional<std::string> ChartWindowFiles::PaneProfileRangesFile(
    const std::optional<std::string>& profile_ranges_path, int pane) {
  const std::string name = "drawings_" + PaneName(pane) + "_profile_ranges.json";
  if (!profile_ranges_path) return std::nullopt;
  return Beside(*profile_ranges_path, name);
}

std::optional<std::string> ChartWindowFiles::PaneIndicatorsFile(
    const std::optional<std::string>& indicators_path, int pane) {
  CheckPane(pane);
  if (!indicators_path) return std::nullopt;
  // Panes count from 0 but these file names from 1: pane 0 gives indicators-side1.json.
  return Beside(*indicators_path, "indicators-side" + std::to_string(pane + 1) + ".json");
}

std::string ChartWindowFiles::HedgeSettingsFile(const std::optional<std::string>& hedge_path) {
  return hedge_path ? *hedge_path : InFolder(core::PrivateTempFolder(), "hedge.json");
}

std::string ChartWindowFiles::HedgeRealStateFile(const std::string& hedge_settings_file) {
  return Beside(hedge_settings_file, "hedge-real.json");
}

std::string ChartWindowFiles::FallbackFavoritesFile() {
  return InFolder(core::PrivateTempFolder(), "favorites.json");
}

// A relative base is resolved against the current working directory, and the base file need not
// exist.
std::string ChartWindowFiles::Beside(const std::string& base_path, const std::string& name) {
  return InFolder(QFileInfo(QString::fromStdString(base_path)).absolutePath().toStdString(), name);
}

}  // namespace vc::app
