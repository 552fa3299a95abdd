#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <optional>
#include <string>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/panels/left/LeftPanel.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "app/App.h"
#include "core/journal/TradeJournal.h"
#include "core/settings/ConnectionStore.h"
#include "core/trading/NoCopyGroups.h"
#include "core/trading/TradingDestinations.h"
#include "support/LocalHttpServer.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

// What the charts and the left panel of a window get at one size.
struct RoomShares {
  int Window = 0;
  bool PanelShown = false;
  int Panel = 0;
  int MainChart = 0;
  int TopPane = 0;
  int BottomPane = 0;
};

// The main window as the first start opens it: the default layout, the left panel over the
// application's services, on the simulated feed.
class ChartWindowRoomTest : public testing::Test {
 protected:
  ChartWindowRoomTest() { server_.Answer("/calendar.json", {.Status = 404}); }
  ~ChartWindowRoomTest() override {
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ChartWindow& Open(core::WindowLayout layout) {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.IsMain = true;
    inputs.SimulatedSeed = 3;
    inputs.Journal = &journal_;
    inputs.Destinations = &destinations_;
    inputs.Quotes = &quotes_;
    inputs.MacroCalendar = &calendar_;
    inputs.Layout = std::move(layout);
    inputs.PlaySound = [](std::string_view) {};
    inputs.Push = [](std::string_view, std::string_view, std::string_view, std::string_view) {};
    window_ = new ChartWindow(std::move(inputs));
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
    return *window_;
  }

  // Resizes the window and lets its layout settle.
  RoomShares At(int width, int height = 700) {
    window_->resize(width, height);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const LeftPanelChrome* chrome = window_->LeftChrome();
    return {window_->width(),          chrome->Panel()->isVisible(), chrome->Panel()->width(),
            window_->Chart()->width(), window_->Panes()[0]->width(), window_->Panes()[1]->width()};
  }

  test::TempDataFolder folder_;
  test::LocalHttpServer server_;
  core::TradeJournal journal_{folder_.DataFolder() + "/trades.json"};
  core::ConnectionStore connections_{folder_.DataFolder() + "/connections.json"};
  core::NoCopyGroups groups_;
  core::TradingDestinations destinations_{connections_, groups_};
  IbkrConnection ibkr_{std::nullopt};
  QuotesService quotes_{ibkr_, core::FavoritesStore(folder_.DataFolder() + "/favorites.json")};
  MacroCalendarService calendar_{{.FeedUrl = server_.Url("/calendar.json")}};
  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowRoomTest, TheFirstStartShowsTheMainChartBesideAPanelAtItsMinimumWidth) {
  ChartWindow& window = Open(App::DefaultLayout());
  const RoomShares first = At(1100);
  EXPECT_EQ(first.Window, 1100);
  EXPECT_TRUE(first.PanelShown);
  EXPECT_EQ(first.Panel, LeftPanelChrome::MinWidth);
  EXPECT_GE(first.MainChart, 400);
  EXPECT_GE(first.TopPane, 200);
  EXPECT_GE(first.BottomPane, 200);
  // The panel's own tables elide or scroll inside it.
  EXPECT_LE(window.Left()->width(), LeftPanelChrome::MinWidth);
  const core::WindowLayout captured = window.CaptureLayout();
  EXPECT_TRUE(captured.LeftPanelVisible);
  EXPECT_EQ(captured.LeftPanelWidth, LeftPanelChrome::MinWidth);

  // Too narrow for the panel beside usable charts: it gives way, its tab stays.
  const RoomShares narrow = At(960);
  EXPECT_FALSE(narrow.PanelShown);
  EXPECT_TRUE(window.LeftChrome()->Tab()->isVisible());
  EXPECT_EQ(window.LeftChrome()->Tab()->Arrow()->text(), QStringLiteral("›"));
  EXPECT_GE(narrow.MainChart, 400);
  EXPECT_GE(narrow.TopPane, 200);
  // The user still wants it: saved as shown, and back once there is room.
  EXPECT_TRUE(window.CaptureLayout().LeftPanelVisible);
  EXPECT_TRUE(At(1100).PanelShown);
}

TEST_F(ChartWindowRoomTest, NarrowingGivesUpTheSideColumnThenThePanelWidthThenThePanel) {
  core::WindowLayout layout = App::DefaultLayout();
  layout.LeftPanelWidth = 520;
  ChartWindow& window = Open(layout);
  bool hidden_seen = false;
  for (int width = 1700; width >= 700; width -= 10) {
    const RoomShares shares = At(width);
    ASSERT_EQ(shares.Window, width);
    SCOPED_TRACE(width);
    EXPECT_GE(shares.MainChart, 400);
    EXPECT_GE(shares.TopPane, 200);
    EXPECT_EQ(shares.TopPane, shares.BottomPane);
    if (shares.PanelShown) {
      // Shown again only when wider: hiding is the last step.
      EXPECT_FALSE(hidden_seen);
      EXPECT_GE(shares.Panel, LeftPanelChrome::MinWidth);
      EXPECT_LE(shares.Panel, 520);
      // The panel narrows only once the side column is down to its minimum.
      if (shares.Panel < 520) {
        EXPECT_LE(shares.TopPane, 201);
      }
    } else {
      hidden_seen = true;
    }
    EXPECT_TRUE(window.LeftChrome()->Tab()->isVisible());
  }
  EXPECT_TRUE(hidden_seen);
  EXPECT_EQ(window.CaptureLayout().LeftPanelWidth, 520);
  const RoomShares wide = At(1700);
  EXPECT_TRUE(wide.PanelShown);
  EXPECT_EQ(wide.Panel, 520);
}

TEST_F(ChartWindowRoomTest, AskingForThePanelWithoutRoomWidensTheWindow) {
  ChartWindow& window = Open(App::DefaultLayout());
  ASSERT_FALSE(At(900).PanelShown);
  window.ToggleLeftPanel();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.LeftPanelVisible());
  EXPECT_EQ(window.LeftChrome()->Panel()->width(), LeftPanelChrome::MinWidth);
  EXPECT_GE(window.Chart()->width(), 400);
  EXPECT_GT(window.width(), 900);
  // And the tab hides it again as usual.
  window.ToggleLeftPanel();
  EXPECT_FALSE(window.LeftPanelVisible());
  EXPECT_FALSE(window.CaptureLayout().LeftPanelVisible);
}

}  // namespace
}  // namespace vc::app
