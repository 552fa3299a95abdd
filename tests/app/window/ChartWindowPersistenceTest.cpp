/*
 * Drives real chart windows on a simulated feed and checks that drawings reach the disk and come
 * back. A change made through a chart is saved to that chart's own file, which the tests load
 * directly before a second window is opened on the same data. The temporary data folder belongs to
 * the fixture, so both windows of a test work on the same files.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/drawings/DrawingStore.h"
#include "core/util/DataFolder.h"
#include "core/util/FileFaults.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

class ChartWindowPersistenceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A test may already have deleted its window; the QPointer is null by then, and deleting null
    // does nothing.
    for (const QPointer<ChartWindow>& window : windows_) delete window.data();
    // No event loop runs here, so objects left to deleteLater are flushed by hand while the
    // fixture's folder still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ChartWindow* Open() {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 7;
    inputs.DrawingsPath = drawings_;
    inputs.ProfileRangesPath = core::DataFile(core::RangeProfile::RangesFileName);
    auto* window = new ChartWindow(std::move(inputs));
    windows_.emplace_back(window);
    return window;
  }

  test::TempDataFolder folder_;
  // Members are built in order of declaration, so the path is taken after folder_ is in place.
  const std::string drawings_ = core::DataFile(core::DrawingStore::FileName);
  std::vector<QPointer<ChartWindow>> windows_;
};

core::DrawingList TrendLine() {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Kind = core::DrawingKind::TrendLine;
  drawing->Points = core::MakePointList({{1700000000, 5000}, {1700000300, 5012.5}});
  drawing->Text = "Soporte";
  return std::make_shared<const std::vector<core::DrawingPtr>>(
      std::vector<core::DrawingPtr>{drawing});
}

TEST_F(ChartWindowPersistenceTest, TheMainChartsDrawingsComeBackInANewWindow) {
  const core::DrawingList drawn = TrendLine();
  ChartWindow* first = Open();
  first->Chart()->ChangeDrawings(drawn);
  // Loaded while the first window is still open, so the change itself must have saved, not the
  // closing of the window.
  const core::DrawingsBySymbol store = core::DrawingStore::Load(drawings_);
  const std::vector<core::DrawingPtr>* saved = store.Find("ES");
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->size(), 1u);
  delete first;

  ChartWindow* second = Open();
  ASSERT_EQ(second->Chart()->Drawings()->size(), 1u);
  // The loaded drawing is a new object, so the serialized text is compared rather than the
  // pointers.
  EXPECT_EQ(core::DrawingStore::Serialize(*second->Chart()->Drawings()->front()),
            core::DrawingStore::Serialize(*drawn->front()));
  EXPECT_EQ(second->Persistence().Symbol(), "ES");
  // The line shows the feed, nothing about the drawings.
  EXPECT_EQ(second->FeedStatusText()->text(), QStringLiteral("● Simulado ES: emitiendo ticks"));
}

TEST_F(ChartWindowPersistenceTest, AFailedSaveIsShownInTheStatusLine) {
  ChartWindow* window = Open();
  // Set up once the window is open, so it is the save caused by the next change that meets the
  // refused write.
  core::InjectedFileFault fault(core::FileOperation::Write, drawings_, EACCES);
  window->Chart()->ChangeDrawings(TrendLine());
  EXPECT_TRUE(window->FeedStatusText()->text().startsWith(
      QStringLiteral("No se pudieron guardar los dibujos: ")))
      << window->FeedStatusText()->text().toStdString();
}

TEST_F(ChartWindowPersistenceTest, EachSidePanePublishesItsTimeframeAndKeepsItsOwnDrawings) {
  ChartWindow* window = Open();
  const auto [top, bottom] = core::SideTimeframes::For(window->Timeframe());
  const core::Timeframe* expected[] = {top, bottom};
  // Same order as expected and Panes(): index 0 is the top pane, index 1 the bottom one.
  const std::string files[] = {core::DataFile("drawings_pane_top.json"),
                               core::DataFile("drawings_pane_bottom.json")};
  ASSERT_EQ(window->Panes().size(), 2u);
  for (size_t i = 0; i < window->Panes().size(); ++i) {
    SidePane* pane = window->Panes()[i];
    EXPECT_EQ(&pane->Timeframe(), expected[i]);
    // Runs the event loop for up to 30 s, since the candles arrive some time after the window
    // opens.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pane->Engine()->Latest()->Candles.Count() > 0; }, 30000))
        << "the chart group feeds pane " << i;
    EXPECT_EQ(pane->Engine()->Latest()->Timeframe, expected[i]);
    pane->Chart()->ChangeDrawings(TrendLine());
    const core::DrawingsBySymbol store = core::DrawingStore::Load(files[i]);
    ASSERT_NE(store.Find("ES"), nullptr) << files[i];
    EXPECT_EQ(store.Find("ES")->size(), 1u);
  }
  EXPECT_EQ(core::DrawingStore::Load(drawings_).Find("ES"), nullptr)
      << "the main chart's file is not the panes'";
  delete window;

  ChartWindow* second = Open();
  for (SidePane* pane : second->Panes()) EXPECT_EQ(pane->Chart()->Drawings()->size(), 1u);
  EXPECT_TRUE(second->Chart()->Drawings()->empty());
}

}  // namespace
}  // namespace vc::app
