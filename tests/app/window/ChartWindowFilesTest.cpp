/*
 * Checks the paths that ChartWindowFiles derives for strategies, side panes, hedge state and
 * favourites. Most tests split a path into folder and name and compare the two separately. Names
 * depend on the window, the symbol and the pane, and the folder is that of a given base file.
 * Without a base file, strategies and hedge settings go to the private temporary folder, while
 * side pane files get no path.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <string>

#include "VelmorinCharts.App/window/ChartWindowFiles.h"
#include "core/util/DataFolder.h"
#include "core/util/Errors.h"

namespace vc::app {
namespace {

std::string Name(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}
std::string Folder(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}
// Made absolute in the same way as Folder does it, so that the two strings can be compared
// directly.
std::string PrivateTemp() {
  return QDir(QString::fromStdString(core::PrivateTempFolder())).absolutePath().toStdString();
}

TEST(ChartWindowFilesTest, StrategyFilesAreNamedPerWindowAndPaneBesideTheDrawings) {
  // Only the folder of this path matters for the strategy files; its file name does not show up in
  // the results.
  const std::optional<std::string> drawings = "/data/VelmorinCharts/drawings.json";
  struct Case {
    bool is_main;
    std::string symbol;
    std::optional<int> pane;
    std::string expected;
  };
  // The main window's names leave the symbol out, while other windows include it. A missing pane
  // number means the window's own chart, 0 the top pane and 1 the bottom one.
  const Case cases[] = {
      {true, "ES", std::nullopt, "strategies_main.json"},
      {true, "ES", 0, "strategies_main_pane_top.json"},
      {true, "ES", 1, "strategies_main_pane_bottom.json"},
      {false, "ES", std::nullopt, "strategies_window_ES.json"},
      {false, "ES", 0, "strategies_window_ES_pane_top.json"},
      {false, "ES", 1, "strategies_window_ES_pane_bottom.json"},
      // A symbol never carries a path out of the folder.
      {false, "../../etc/passwd", std::nullopt, "strategies_window_.._.._etc_passwd.json"},
      {false, "BRK/B", 0, "strategies_window_BRK_B_pane_top.json"},
      {false, "A:B\\C", std::nullopt, "strategies_window_A_B_C.json"},
  };
  for (const Case& c : cases) {
    const std::string path = ChartWindowFiles::StrategyFile(drawings, c.is_main, c.symbol, c.pane);
    EXPECT_EQ(Name(path), c.expected) << c.symbol;
    // Checking the folder as well proves that the symbol with parent steps stays inside: its
    // slashes turn into underscores, its dots remain, and the whole becomes one plain file name.
    EXPECT_EQ(Folder(path), "/data/VelmorinCharts") << c.symbol;
  }
}

TEST(ChartWindowFilesTest, WithoutADrawingsFileStrategiesGoToThePrivateTemporaryFolder) {
  // The symbol is cleaned in the fallback folder too: x/../y becomes x_.._y.
  const std::string path = ChartWindowFiles::StrategyFile(std::nullopt, false, "x/../y", 1);
  EXPECT_EQ(Folder(path), PrivateTemp());
  EXPECT_EQ(Name(path), "strategies_window_x_.._y_pane_bottom.json");
  // Masks out the owner's bits and expects nothing to remain, so neither the group nor others may
  // read or write the folder.
  EXPECT_EQ(QFileInfo(QString::fromStdString(PrivateTemp())).permissions() &
                (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
}

TEST(ChartWindowFilesTest, SidePaneFilesSitBesideTheirBaseFiles) {
  const std::optional<std::string> drawings = "/d/drawings.json";
  const std::optional<std::string> ranges = "/r/profile_ranges.json";
  const std::optional<std::string> indicators = "/i/indicators.json";
  EXPECT_EQ(ChartWindowFiles::PaneDrawingsFile(drawings, 0), "/d/drawings_pane_top.json");
  EXPECT_EQ(ChartWindowFiles::PaneDrawingsFile(drawings, 1), "/d/drawings_pane_bottom.json");
  // Only the folder comes from the ranges file. The name is built on that of the pane's drawings,
  // so profile_ranges.json does not appear as such.
  EXPECT_EQ(ChartWindowFiles::PaneProfileRangesFile(ranges, 0),
            "/r/drawings_pane_top_profile_ranges.json");
  EXPECT_EQ(ChartWindowFiles::PaneProfileRangesFile(ranges, 1),
            "/r/drawings_pane_bottom_profile_ranges.json");
  // Indicator files number the panes from one: pane 0 is side1 and pane 1 is side2.
  EXPECT_EQ(ChartWindowFiles::PaneIndicatorsFile(indicators, 0), "/i/indicators-side1.json");
  EXPECT_EQ(ChartWindowFiles::PaneIndicatorsFile(indicators, 1), "/i/indicators-side2.json");
  // No base file means nothing to sit beside, so the answer is empty and there is no temporary
  // fallback.
  EXPECT_EQ(ChartWindowFiles::PaneDrawingsFile(std::nullopt, 0), std::nullopt);
  EXPECT_EQ(ChartWindowFiles::PaneProfileRangesFile(std::nullopt, 1), std::nullopt);
  EXPECT_EQ(ChartWindowFiles::PaneIndicatorsFile(std::nullopt, 0), std::nullopt);
  // Panes 0 and 1 are valid; 2 is the first number beyond them.
  EXPECT_THROW(ChartWindowFiles::PaneName(2), core::ArgumentOutOfRangeError);
}

TEST(ChartWindowFilesTest, HedgeAndFavouritesFallBackToThePrivateTemporaryFolder) {
  EXPECT_EQ(ChartWindowFiles::HedgeSettingsFile("/data/hedge.json"), "/data/hedge.json");
  // The suffix goes before the extension, in the same folder, so both hedge files stay together
  // wherever the settings lie.
  EXPECT_EQ(ChartWindowFiles::HedgeRealStateFile("/data/hedge.json"), "/data/hedge-real.json");
  const std::string hedge = ChartWindowFiles::HedgeSettingsFile(std::nullopt);
  EXPECT_EQ(Folder(hedge), PrivateTemp());
  EXPECT_EQ(Name(hedge), "hedge.json");
  EXPECT_EQ(Folder(ChartWindowFiles::HedgeRealStateFile(hedge)), PrivateTemp());
  EXPECT_EQ(Folder(ChartWindowFiles::FallbackFavoritesFile()), PrivateTemp());
  EXPECT_EQ(Name(ChartWindowFiles::FallbackFavoritesFile()), "favorites.json");
}

}  // namespace
}  // namespace vc::app
