/*
 * Runs a seeded series of simulated ES ticks through a chart engine and checks the HUD in what it
 * publishes. The ticks are posted in chunks, each flushed before the next; a callback gathers the
 * HUDs, and the last one must equal that of the engine's latest snapshot.
 */
#include <gtest/gtest.h>

#include <QFuture>
#include <memory>
#include <vector>

#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "support/SeededChart.h"

namespace vc::core {
namespace {

TEST(HudOnTheChartEngineTest, SeededTradesOnFiveMinutesPublishATrendingHud) {
  const InstrumentPtr es = Instruments::Get("ES");
  SimulatedTickSource source(*es, 11);
  const std::vector<Tick> ticks = source.InitialTicks(Timeframes::M5, 600, test::SeededNow, 300);
  ChartEngine engine(es, Timeframes::M5, 0);
  std::vector<HudSnapshot> published;
  QObject::connect(&engine, &ChartEngine::Published, [&published](ChartSnapshotPtr snapshot) {
    if (snapshot->Hud) published.push_back(*snapshot->Hud);  // on the engine thread, in order
  });
  constexpr size_t kChunk = 20'000;
  for (size_t i = 0; i < ticks.size(); i += kChunk) {
    const auto first = ticks.begin() + static_cast<std::ptrdiff_t>(i);
    const auto last =
        ticks.begin() + static_cast<std::ptrdiff_t>(std::min(i + kChunk, ticks.size()));
    engine.PostTicks(std::make_shared<const std::vector<Tick>>(first, last));
    engine.FlushAsync().waitForFinished();
  }
  const ChartSnapshotPtr latest = engine.Latest();
  // The callback fills the list on the engine thread without a lock, so the list is read only
  // after the last flush and this call.
  engine.Dispose();

  ASSERT_FALSE(published.empty());
  for (const HudSnapshot& hud : published) {
    EXPECT_EQ(*hud.Labels, (std::vector<std::string>{"M5", "M15", "H1"}));
  }
  ASSERT_TRUE(latest->Hud);
  EXPECT_EQ(*latest->Hud, published.back());
  EXPECT_GT(latest->Hud->VolatilityTicks, 0);
  // One ES tick is a quarter point, worth 12.5 dollars.
  EXPECT_DOUBLE_EQ(latest->Hud->VolatilityDollars, latest->Hud->VolatilityTicks * 12.5);
  EXPECT_NE((*latest->Hud->Directions)[0], TrendDirection::None);
}

}  // namespace
}  // namespace vc::core
