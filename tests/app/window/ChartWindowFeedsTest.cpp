/*
 * Checks which live feeds a chart window creates and what it passes on to its charts. A window
 * given broker connections gets one feed for each, and the status a feed reports must reach the
 * window's status label; without connections both feeds are null. A recorded tick store has to
 * arrive at both the main chart and the lower-timeframe chart.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <memory>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/chart/LowerTimeframeWindow.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "support/Polling.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

class ChartWindowFeedsTest : public ::testing::Test {
 protected:
  // The window goes first, while the connections it was given still exist. The pointer stays null
  // if a test opened nothing.
  ~ChartWindowFeedsTest() override {
    delete window_;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Keeps a single window, so a test should call this once.
  ChartWindow* Open(bool with_brokers, std::shared_ptr<storage::TickStore> tick_store = nullptr) {
    ChartWindowInputs inputs;
    inputs.TickStore = std::move(tick_store);
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 7;
    if (with_brokers) {
      inputs.Ibkr = &ibkr_;
      inputs.Rithmic = &rithmic_;
    }
    window_ = new ChartWindow(std::move(inputs));
    return window_;
  }

  // Until the posted status reaches the label.
  bool Shows(const QString& text) {
    // Events are processed in every round, because a posted status is delivered only by the event
    // loop.
    return test::Eventually([&] {
      QCoreApplication::processEvents();
      return window_->FeedStatusText()->text() == text;
    });
  }

  test::TempDataFolder folder_;
  IbkrConnection ibkr_{std::nullopt};
  RithmicConnection rithmic_;
  ChartWindow* window_ = nullptr;
};

TEST_F(ChartWindowFeedsTest, EachConnectionGetsItsFeedWhoseStatusesReachTheStatusText) {
  Open(true);
  ASSERT_NE(window_->IbkrFeed(), nullptr);
  ASSERT_NE(window_->RithmicFeed(), nullptr);
  // The connection is not established, so starting the feed leads only to the waiting message.
  window_->IbkrFeed()->Start(window_->Instrument(), window_->Timeframe(), 0);
  EXPECT_TRUE(Shows("Esperando conexión con IBKR (abre Conexiones)"));
  window_->RithmicFeed()->Start(window_->Instrument(), window_->Timeframe(), 0);
  EXPECT_TRUE(Shows("Esperando conexión con Rithmic (abre Conexiones)"));
  EXPECT_EQ(window_->Latency().AverageMilliseconds(), std::nullopt);
}

TEST_F(ChartWindowFeedsTest, AWindowWithoutConnectionsHasNoLiveFeeds) {
  Open(false);
  EXPECT_EQ(window_->IbkrFeed(), nullptr);
  EXPECT_EQ(window_->RithmicFeed(), nullptr);
}

TEST_F(ChartWindowFeedsTest, TheChartsGetTheRecordedTicksForTheCrtStatistics) {
  // SQLite creates a missing database file but not its folder.
  QDir().mkpath(QString::fromStdString(folder_.DataFolder()));
  const auto store = std::make_shared<storage::TickStore>(folder_.DataFolder() + "/ticks.sqlite");
  Open(false, store);
  // Compares the pointers, so both charts must share this very store and not open one of their
  // own.
  EXPECT_EQ(window_->Chart()->RecordedTicks(), store);
  EXPECT_EQ(window_->LowerWindow()->Chart()->RecordedTicks(), store);
}

}  // namespace
}  // namespace vc::app
