/*
 * Checks how a chart window loads, changes, saves and passes on its list of indicators. The tests
 * open windows on a file in a temporary folder, change the list through the legend, the catalog, a
 * settings dialog or ApplyIndicators, and compare the window's list with the file and with what
 * the charts received. A window opened with its own path saves there unless the file could not be
 * read; one given just the default path reads it and never writes. Injected file faults bring
 * about the read and write failures.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/indicators/ActiveIndicators.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/journal/TradesOnChartSettings.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"
#include "core/util/FileFaults.h"
#include "support/FutureWait.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

// Milliseconds. Long on purpose, since a wait that succeeds ends at once and only a failing one
// uses it up.
constexpr int kWaitMs = 30000;

// Keeps each window in a QPointer, which turns null when a test deletes the window itself, so
// TearDown can delete them all without a double delete.
class ChartWindowIndicatorsTest : public testing::Test {
 protected:
  void TearDown() override {
    for (const QPointer<ChartWindow>& window : windows_) delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ChartWindow* Open(std::optional<std::string> own_path) {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 7;
    inputs.IndicatorsPath = std::move(own_path);
    // With a path of its own the window reads and saves that file. Without one, the same file is
    // given only as the list to start from.
    if (!inputs.IndicatorsPath) inputs.DefaultIndicatorsPath = path_;
    auto* window = new ChartWindow(std::move(inputs));
    windows_.emplace_back(window);
    return window;
  }

  // Chooses the indicator with that title in the legend's "+" menu.
  static void AddFromLegend(ChartWindow* window, const QString& title) {
    window->Legend()->AddButton()->click();
    QMenu* menu = window->Legend()->AddMenu();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text() == title) {
        action->trigger();
        // trigger() runs the action without the mouse click that would dismiss the popup, so the
        // menu is closed by hand.
        menu->close();
        return;
      }
    }
    // FAIL leaves just this helper; the calling test goes on and meets the missing indicator in
    // its own checks.
    FAIL() << "no menu entry " << title.toStdString();
  }

  // Polls the engine's latest snapshot while events keep running, until an overlay carries the key
  // or the time is up. This shows that an indicator is computed, not merely listed.
  static bool PublishesInstance(const core::ChartEngine& engine, const std::string& key) {
    return QTest::qWaitFor(
        [&] {
          const core::ChartSnapshotPtr snapshot = engine.Latest();
          for (const core::IndicatorOverlay& overlay : snapshot->Overlays) {
            if (overlay.Key == key) return true;
          }
          return false;
        },
        kWaitMs);
  }

  test::TempDataFolder folder_;
  // Built after folder_, as members follow their declaration order, so the temporary folder is in
  // place when the path is worked out.
  const std::string path_ = core::DataFile("indicators.json");
  std::vector<QPointer<ChartWindow>> windows_;
};

TEST_F(ChartWindowIndicatorsTest, AnIndicatorAddedFromTheLegendIsSavedComputedAndRestored) {
  ChartWindow* first = Open(path_);
  EXPECT_EQ(first->Indicators(), core::ActiveIndicators::Defaults());
  EXPECT_EQ(first->Legend()->Indicators(), first->Indicators());
  EXPECT_FALSE(core::FileExists(path_));  // nothing is written until the user changes something

  AddFromLegend(first, QStringLiteral("CRT (Candle Range Theory)"));
  ASSERT_TRUE(first->Indicators().Contains("crt"));
  EXPECT_EQ(first->Legend()->Indicators(), first->Indicators());
  EXPECT_EQ(core::ActiveIndicators::Load(path_), first->Indicators());
  EXPECT_TRUE(PublishesInstance(*first->MainEngine(), "crt"));
  const core::ActiveIndicators saved = first->Indicators();
  // With the first window gone, the list of the second can come only from the file.
  delete first;

  ChartWindow* second = Open(path_);
  EXPECT_EQ(second->Indicators(), saved);
  second->Legend()->ToggleCollapsed();
  EXPECT_EQ(second->Legend()->Rows().size(), saved.Items().size());
}

TEST_F(ChartWindowIndicatorsTest, HidingAndRemovingFromTheLegendApplyAndSave) {
  ChartWindow* window = Open(path_);
  AddFromLegend(window, QStringLiteral("CRT (Candle Range Theory)"));
  // Emitting the legend's signal stands in for the user's click, so the checks look at the
  // window's side: it changes its list and writes the file at once.
  emit window->Legend()->VisibilityChanged(QStringLiteral("crt"), false);
  // Find gives null for an absent key, so this is asserted before the pointer is used.
  ASSERT_NE(window->Indicators().Find("crt"), nullptr);
  EXPECT_FALSE(window->Indicators().Find("crt")->Visible);
  EXPECT_FALSE(core::ActiveIndicators::Load(path_).Find("crt")->Visible);
  emit window->Legend()->RemoveRequested(QStringLiteral("crt"));
  EXPECT_FALSE(window->Indicators().Contains("crt"));
  EXPECT_FALSE(core::ActiveIndicators::Load(path_).Contains("crt"));
}

TEST_F(ChartWindowIndicatorsTest, AWindowWithoutItsOwnFileStartsFromTheSharedOneAndSavesNothing) {
  core::ActiveIndicators(nullptr, {}).Add("crt").Save(path_);
  // The raw text is kept, not a parsed list, so even a rewrite with the same indicators in another
  // layout would show.
  const std::string before = core::ReadFileIfExists(path_).value_or("");
  ChartWindow* window = Open(std::nullopt);
  EXPECT_TRUE(window->Indicators().Contains("crt"));
  emit window->Legend()->RemoveRequested(QStringLiteral("crt"));
  EXPECT_FALSE(window->Indicators().Contains("crt"));
  EXPECT_EQ(core::ReadFileIfExists(path_).value_or(""), before);
}

// A failed read leaves the window with an empty list, and saving from there would wipe the user's
// indicators. The window therefore works in memory, leaves the file as it was and says so in the
// status line.
TEST_F(ChartWindowIndicatorsTest, AFileThatCouldNotBeReadIsNeverSavedOver) {
  core::CreateParentFolders(path_);
  core::WriteFileAtomically(path_, "{\"crt\": {\"visible\": false}}");
  ChartWindow* window = nullptr;
  {
    // The fault ends with this block. The later save is not held back by it, so an unchanged file
    // means that the window chose not to write.
    core::InjectedFileFault fault(core::FileOperation::Read, path_, EIO);
    window = Open(path_);
  }
  EXPECT_TRUE(window->Indicators().Items().empty());
  AddFromLegend(window, QStringLiteral("CRT (Candle Range Theory)"));
  EXPECT_TRUE(window->Indicators().Contains("crt"));
  EXPECT_EQ(core::ReadFileIfExists(path_), "{\"crt\": {\"visible\": false}}");
  EXPECT_TRUE(window->FeedStatusText()->text().startsWith("No se guardan los indicadores"));
}

TEST_F(ChartWindowIndicatorsTest, AFailedSaveIsShownInTheStatusLine) {
  ChartWindow* window = Open(path_);
  // Set after the window has opened, so the failure falls on the save. The indicator stays in the
  // window's list although the disk is "full".
  core::InjectedFileFault fault(core::FileOperation::Write, path_, ENOSPC);
  AddFromLegend(window, QStringLiteral("CRT (Candle Range Theory)"));
  EXPECT_TRUE(window->Indicators().Contains("crt"));
  EXPECT_TRUE(
      window->FeedStatusText()->text().startsWith("No se pudieron guardar los indicadores: "))
      << window->FeedStatusText()->text().toStdString();
}

TEST_F(ChartWindowIndicatorsTest, TheCatalogAddsToTheMainChart) {
  ChartWindow* window = Open(path_);
  QPointer<IndicatorCatalogDialog> dialog = window->OpenIndicatorCatalog();
  IndicatorCard* crt = nullptr;
  for (IndicatorCard* card : dialog->Cards()) {
    if (card->Entry().Key == "crt") crt = card;
  }
  ASSERT_NE(crt, nullptr);
  crt->AddButton()->click();
  EXPECT_TRUE(window->Indicators().Contains("crt"));
  // The disabled button keeps the card from adding the same indicator a second time.
  EXPECT_FALSE(crt->AddButton()->isEnabled());
  EXPECT_TRUE(core::ActiveIndicators::Load(path_).Contains("crt"));
  dialog->CloseButton()->click();
}

TEST_F(ChartWindowIndicatorsTest, OnlyAVisibleTradesOnChartInstanceGivesTheMainChartItsSettings) {
  ChartWindow* window = Open(path_);
  EXPECT_FALSE(window->Journal().Path().has_value()) << "no journal given: one in memory";
  EXPECT_FALSE(window->Chart()->TradesSettings().has_value());

  // The list's methods return a changed list, which takes effect only when handed to
  // ApplyIndicators. The second argument says whether to save it too.
  window->ApplyIndicators(window->Indicators().Add("trades_on_chart"), true);
  EXPECT_EQ(window->Chart()->TradesSettings(), core::TradesOnChartSettings{});
  core::TradesOnChartSettings large;
  large.ArrowSize = 30;
  window->ApplyIndicators(
      window->Indicators().SetSettings("trades_on_chart", core::IndicatorSettings::Of(large)),
      true);
  EXPECT_EQ(window->Chart()->TradesSettings(), large);

  window->ApplyIndicators(window->Indicators().SetVisible("trades_on_chart", false), true);
  EXPECT_FALSE(window->Chart()->TradesSettings().has_value());
  // A hidden instance restored from the file gives none either.
  EXPECT_FALSE(Open(path_)->Chart()->TradesSettings().has_value());
}

TEST_F(ChartWindowIndicatorsTest, HiddenCrtStillDrivesTheChartButAHiddenBarTimerDoesNot) {
  ChartWindow* window = Open(path_);
  // Removing both first gives the same start whether or not the default list holds them; they then
  // go back in hidden, as one change.
  core::ActiveIndicators list = window->Indicators().Remove("crt").Remove("bar_timer");
  list = list.Add("crt").Add("bar_timer").SetVisible("crt", false).SetVisible("bar_timer", false);
  window->ApplyIndicators(list, false);
  // Crt() empties only when the indicator is removed, as the end of the test shows, whereas the
  // bar timer goes as soon as it is hidden.
  EXPECT_TRUE(window->Chart()->Crt().has_value());
  EXPECT_FALSE(window->BarTimer().has_value());
  EXPECT_EQ(window->Chart()->TimerSettings(), nullptr);

  window->ApplyIndicators(window->Indicators().SetVisible("bar_timer", true), false);
  EXPECT_TRUE(window->BarTimer().has_value());
  EXPECT_NE(window->Chart()->TimerSettings(), nullptr);

  window->ApplyIndicators(window->Indicators().Remove("crt"), false);
  EXPECT_FALSE(window->Chart()->Crt().has_value());
}

TEST_F(ChartWindowIndicatorsTest, StrongObSettingsReachOnlyAChartThatHasTheIndicator) {
  ChartWindow* window = Open(path_);
  window->ApplyIndicators(window->Indicators().Remove("strong_ob"), false);
  core::StrongObSettings wider;
  wider.MinObSizeTicks = 9;
  EXPECT_FALSE(window->ApplyStrongObToChart(wider));
  // For a list without the indicator this gives default settings. The refused change also leaves
  // no file behind.
  EXPECT_EQ(ChartWindow::StrongObSettingsOf(window->Indicators()), core::StrongObSettings{});
  EXPECT_FALSE(core::FileExists(path_));

  // A hidden instance is enough to take the settings. The false here saves nothing, so the file
  // read below was written by ApplyStrongObToChart.
  window->ApplyIndicators(window->Indicators().Add("strong_ob").SetVisible("strong_ob", false),
                          false);
  EXPECT_TRUE(window->ApplyStrongObToChart(wider));
  EXPECT_EQ(ChartWindow::StrongObSettingsOf(window->Indicators()), wider);
  const core::ActiveIndicators saved = core::ActiveIndicators::LoadOrDefaults(path_);
  EXPECT_EQ(ChartWindow::StrongObSettingsOf(saved), wider);
}

// The list must hold "sma" with moving-average settings, since neither pointer is checked before
// use.
bool SmaColoursByDirection(const core::ActiveIndicators& list) {
  return list.Find("sma")->Settings.As<core::MovingAverageSettings>()->ColorByDirection;
}

TEST_F(ChartWindowIndicatorsTest, TheLegendsSettingsPreviewAndOnlyAnAcceptedDialogSaves) {
  ChartWindow* window = Open(path_);
  window->show();
  EXPECT_EQ(window->OpenSettings(QStringLiteral("nada")), nullptr);
  const bool initial = SmaColoursByDirection(window->Indicators());
  // Cancelling comes first: it puts the old value back and writes no file, so the accepting round
  // starts from the same state and its "not saved while open" check still means something.
  for (const bool accept : {false, true}) {
    QPointer<IndicatorSettingsDialog> dialog = window->OpenSettings(QStringLiteral("sma"));
    ASSERT_NE(dialog, nullptr);
    auto* by_direction = qobject_cast<QCheckBox*>(dialog->EditorOf("ColorByDirection"));
    ASSERT_NE(by_direction, nullptr);
    by_direction->click();
    EXPECT_NE(SmaColoursByDirection(window->Indicators()), initial) << "previewed";
    EXPECT_FALSE(core::FileExists(path_)) << "not saved while open";
    QTest::mouseClick(accept ? dialog->AcceptButton() : dialog->CancelButton(), Qt::LeftButton);
    // The dialog deletes itself after closing; the null pointer tells that it is done, and only
    // then is the outcome read.
    ASSERT_TRUE(test::RunEventsUntil([&] { return dialog.isNull(); }));
    // With initial true, cancelling expects false != true, which is true, the old value; accepting
    // expects true != true, which is false, the flipped one.
    EXPECT_EQ(SmaColoursByDirection(window->Indicators()), accept != initial);
  }
  EXPECT_NE(SmaColoursByDirection(core::ActiveIndicators::Load(path_)), initial);
}

TEST_F(ChartWindowIndicatorsTest, TheMainChartsCrosshairShowsOnBothPanes) {
  ChartWindow* window = Open(path_);
  const CrosshairPoint point{1'700'000'000, 4500.25};
  emit window->Chart()->CrosshairMoved(point);
  for (SidePane* pane : window->Panes()) {
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return pane->Chart()->SyncedCrosshair() == point; }, kWaitMs));
  }
  // The chart that sent the point must not get it back as a synced one.
  EXPECT_FALSE(window->Chart()->SyncedCrosshair().has_value());
}

}  // namespace
}  // namespace vc::app
