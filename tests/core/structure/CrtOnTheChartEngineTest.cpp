/*
 * Runs seeded trades through a whole ChartEngine and checks the CRT results it publishes against a
 * direct call of CrtPattern::ComputePatterns. Both tests take the candles from the published
 * snapshot, so the two sides work on the same prices. One test runs without a trend filter, the
 * other with a TrendHistory built from those candles.
 */
#include <gtest/gtest.h>

#include <QFuture>
#include <memory>
#include <vector>

#include "core/indicators/ChartIndicators.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "core/structure/CrtPattern.h"
#include "core/structure/CrtSettings.h"
#include "core/structure/TrendHistory.h"
#include "support/SeededChart.h"

namespace vc::core {
namespace {

// The latest snapshot of an M5 engine fed 300 candles of seeded ES trades with a visible "crt"
// selection carrying these settings.
ChartSnapshotPtr PublishedWith(const CrtSettings& settings) {
  // The selection is set before the ticks are posted, and the flush must finish before Latest is
  // read, or the snapshot could predate the trades. The fixed seed keeps the candles the same from
  // run to run.
  const InstrumentPtr es = Instruments::Get("ES");
  SimulatedTickSource source(*es, 3);
  const std::vector<Tick> ticks = source.InitialTicks(Timeframes::M5, 300, test::SeededNow, 200);
  ChartEngine engine(es, Timeframes::M5, 0);
  engine.SetIndicators(ChartIndicators::From(
      {IndicatorSelection{.Key = "crt", .Settings = IndicatorSettings::Of(settings)}}));
  engine.PostTicks(std::make_shared<const std::vector<Tick>>(ticks));
  engine.FlushAsync().waitForFinished();
  ChartSnapshotPtr latest = engine.Latest();
  engine.Dispose();
  return latest;
}

// The snapshot's candles as the engine's own candle type, prices only.
std::vector<FootprintCandle> PricesOf(const CandleList& candles) {
  std::vector<FootprintCandle> out;
  for (const FrozenCandle& candle : candles) {
    out.emplace_back(candle.OpenTime, candle.Open, candle.High, candle.Low, candle.Close,
                     candle.TickSize);
  }
  return out;
}

TEST(CrtOnTheChartEngineTest, SeededTradesPublishTheSetupsOfTheChartsCandles) {
  CrtSettings settings;
  settings.LookbackBars = 250;
  settings.RiskRewardRatio = 1;
  const ChartSnapshotPtr latest = PublishedWith(settings);
  ASSERT_GT(latest->Candles.Count(), 250);
  ASSERT_FALSE(latest->CrtResults.empty());
  const std::vector<FootprintCandle> candles = PricesOf(latest->Candles);
  EXPECT_EQ(latest->CrtResults, CrtPattern::ComputePatterns(candles, 0.25, 1, 250, nullptr));
  // Of 300 candles, for example, the oldest range candle allowed is number 50, because the
  // lookback of 250 covers 50 to 299.
  EXPECT_GE(latest->CrtResults.front().RangeTime, candles[candles.size() - 250].OpenTime);
}

TEST(CrtOnTheChartEngineTest, TrendOnlyFiltersByTheChartsTrendHistory) {
  CrtSettings settings;
  settings.LookbackBars = 250;
  settings.RiskRewardRatio = 1;
  settings.TrendOnly = true;
  const ChartSnapshotPtr latest = PublishedWith(settings);
  const std::vector<FootprintCandle> candles = PricesOf(latest->Candles);
  TrendHistory trend(Timeframes::M5);
  trend.Update(candles, static_cast<int>(candles.size()) - 1);
  EXPECT_EQ(latest->CrtResults, CrtPattern::ComputePatterns(candles, 0.25, 1, 250, &trend));
  EXPECT_FALSE(latest->CrtResults.empty());
  // Fewer results than without the filter, but not none: this shows that the filter really refused
  // setups in this data, which the equality above alone would not.
  EXPECT_LT(latest->CrtResults.size(),
            CrtPattern::ComputePatterns(candles, 0.25, 1, 250, nullptr).size());
}

}  // namespace
}  // namespace vc::core
