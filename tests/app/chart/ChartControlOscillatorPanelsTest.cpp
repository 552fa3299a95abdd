/*
 * Checks that the chart layout reserves one panel for each oscillator and none for indicators
 * drawn as lines over the candles.
 */
#include <gtest/gtest.h>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "app/chart/ChartEngineFixture.h"
#include "core/indicators/IndicatorCatalog.h"

namespace vc::app {
namespace {

TEST(ChartControlOscillatorPanelsTest, OnePanelIsReservedPerOscillatorAndNoneForLines) {
  const std::shared_ptr<core::ChartEngine> engine = test::EngineWithCandles(60);
  core::ChartIndicators indicators;
  // Four of these take a panel: rsi, stochastic, stoch_rsi and macd. The two averages, sma and
  // ema, do not.
  for (const char* key : {"rsi", "sma", "stochastic", "stoch_rsi", "macd", "ema"}) {
    indicators.Selections.push_back(core::IndicatorCatalog::DefaultSelection(key));
  }
  engine->SetIndicators(indicators);
  // The selections must be processed before the chart attaches.
  engine->FlushAsync().waitForFinished();

  FootprintChartControl control;
  control.resize(900, 700);
  control.Attach(engine);
  // Painting computes the layout, which the checks below need.
  control.grab();
  ASSERT_TRUE(control.Layout().has_value());
  EXPECT_EQ(control.Layout()->OscillatorPanels, 4);
  EXPECT_GT(control.Layout()->OscillatorHeight, 0);
  engine->Dispose();
}

}  // namespace
}  // namespace vc::app
