#include <gtest/gtest.h>

#include <QTest>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "app/chart/ChartEngineFixture.h"

namespace vc::app {
namespace {

// A trade of the test chart's candles: bought at 5001 in candle `entry`, sold at 5002 in
// candle `exit`.
core::ClosedTrade TradeBetween(int entry, int exit) {
  return {.Symbol = "ES",
          .TradedSymbol = "ES",
          .IsBuy = true,
          .Quantity = 1,
          .EntryTime = test::FirstOpen + 60.0 * entry + 5,
          .EntryPrice = 5001,
          .ExitTime = test::FirstOpen + 60.0 * exit + 5,
          .ExitPrice = 5002,
          .TickSize = 0.25,
          .PointValue = 50};
}

class ChartControlTradesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control_.resize(700, 400);
    control_.Attach(test::EngineWithCandles(20));
    control_.grab();
    ASSERT_TRUE(control_.Layout().has_value());
  }

  std::shared_ptr<const core::TradesOverlay> Overlay() {
    return control_.CurrentTradesOverlay(*control_.Layout(), *control_.Engine()->Latest());
  }

  FootprintChartControl control_;
};

TEST_F(ChartControlTradesTest, WithoutSettingsTradesOrCandlesThereIsNoOverlay) {
  EXPECT_FALSE(control_.TradesSettings().has_value());
  EXPECT_TRUE(control_.Trades().empty());
  control_.SetTrades({TradeBetween(15, 17)});
  EXPECT_EQ(Overlay(), nullptr) << "no settings";

  control_.SetTradesSettings(core::TradesOnChartSettings{});
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_EQ(Overlay()->Marks.size(), 1u);
  EXPECT_EQ(Overlay()->Settings, core::TradesOnChartSettings{});

  const core::ChartSnapshot no_candles;
  EXPECT_EQ(control_.CurrentTradesOverlay(*control_.Layout(), no_candles), nullptr);
  control_.SetTrades({TradeBetween(-50, -40)});
  EXPECT_EQ(Overlay(), nullptr) << "no mark in view";
  control_.SetTrades({});
  EXPECT_EQ(Overlay(), nullptr) << "no trades";
}

TEST_F(ChartControlTradesTest, UnchangedInputsKeepTheSameOverlayAndTheDrawnFrame) {
  control_.SetTrades({TradeBetween(15, 17), TradeBetween(16, 18)});
  control_.SetTradesSettings(core::TradesOnChartSettings{});
  const std::shared_ptr<const core::TradesOverlay> first = Overlay();
  ASSERT_NE(first, nullptr);
  control_.SetTrades({TradeBetween(15, 17), TradeBetween(16, 18)});
  control_.SetTradesSettings(core::TradesOnChartSettings{});
  EXPECT_EQ(Overlay(), first) << "equal values hand out the same object";

  control_.grab();
  RenderLoad::Take();
  control_.grab();
  test::LoadTotals totals;
  totals.Take();
  EXPECT_EQ(totals.ReusedFrames, 1) << "an unchanged frame is drawn from the cache";

  core::TradesOnChartSettings no_exit;
  no_exit.ShowExit = false;
  control_.SetTradesSettings(no_exit);
  EXPECT_NE(Overlay(), first);
  control_.SetTrades({TradeBetween(15, 17)});
  EXPECT_EQ(Overlay()->Marks.size(), 1u);
}

}  // namespace
}  // namespace vc::app
