#pragma once

#include <optional>
#include <string>

namespace vc::app {

// The per-window and per-pane files of a chart window, derived from the base files the
// application hands it. A name built from a symbol goes through SafeFileName, so a symbol can
// never lead a file out of its folder. Files that would otherwise land in the shared system
// temporary folder go to the user's private one.
struct ChartWindowFiles {
  static constexpr int PaneCount = 2;

  // "pane_top" (0) and "pane_bottom" (1).
  static std::string PaneName(int pane);

  // "main" for the main window, else "window_" and the symbol.
  static std::string StrategyName(bool is_main, const std::string& symbol);
  // "strategies_" + name + ".json" for the main chart, "strategies_" + name + "_" + pane name +
  // ".json" for a side pane; next to the drawings file, or in the private temporary folder
  // without one.
  static std::string StrategyFile(const std::optional<std::string>& drawings_path, bool is_main,
                                  const std::string& symbol, std::optional<int> pane);

  // "drawings_" + pane name + ".json" beside the drawings file; none without one.
  static std::optional<std::string> PaneDrawingsFile(
      const std::optional<std::string>& drawings_path, int pane);
  // "drawings_" + pane name + "_profile_ranges.json" beside the profile-ranges file.
  static std::optional<std::string> PaneProfileRangesFile(
      const std::optional<std::string>& profile_ranges_path, int pane);
  // "indicators-side1.json" (top) or "indicators-side2.json" (bottom) beside the indicators file.
  static std::optional<std::string> PaneIndicatorsFile(
      const std::optional<std::string>& indicators_path, int pane);

  // The given hedge settings file, else "hedge.json" in the private temporary folder.
  static std::string HedgeSettingsFile(const std::optional<std::string>& hedge_path);
  // "hedge-real.json" in the folder of the hedge settings file.
  static std::string HedgeRealStateFile(const std::string& hedge_settings_file);
  // "favorites.json" in the private temporary folder, for a window without the quotes service.
  static std::string FallbackFavoritesFile();

 private:
  static std::string Beside(const std::string& base_path, const std::string& name);
};

}  // namespace vc::app
