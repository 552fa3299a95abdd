/*
 * Runs a group of three chart engines on a simulated feed in real time and checks that they all
 * keep publishing. The test polls the engines' latest snapshots, keeps one of each as a midpoint,
 * then waits until every engine has gone past it. The feed is stopped before the final checks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "VelmorinCharts.App/feeds/SimulatedFeedDriver.h"
#include "core/marketdata/ChartGroup.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;

// A window's three engines on the simulated feed: every engine keeps publishing as trades come.
TEST(ChartGroupFeedTest, ThreeEnginesFollowTheSimulatedFeed) {
  const core::InstrumentPtr es = core::Instruments::Get("ES");
  // The side timeframes are derived from the main one, so all three engines show the same
  // instrument at different candle lengths.
  const auto [first_side, second_side] = core::SideTimeframes::For(core::Timeframes::M1);
  std::vector<std::shared_ptr<core::ChartEngine>> engines = {
      std::make_shared<core::ChartEngine>(es, core::Timeframes::M1, 33),
      std::make_shared<core::ChartEngine>(es, *first_side, 33),
      std::make_shared<core::ChartEngine>(es, *second_side, 33)};
  core::ChartGroup group(engines[0], {engines[1], engines[2]});
  SimulatedFeedDriver feed(group, es, 1);
  feed.Start(core::Timeframes::M1);

  // Polled against a generous deadline: a loaded machine may take its time, never fails it.
  const auto wait_until = [](const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    // Asked once more after the loop, so a condition that comes true just as the deadline passes
    // still counts.
    return condition();
  };
  const auto all_published = [&] {
    for (const auto& engine : engines) {
      // Revision 0 counts as nothing published yet, and a snapshot without candles is not enough
      // either.
      if (engine->Latest()->Revision == 0 || engine->Latest()->Candles.Count() == 0) return false;
    }
    return engines[0]->Latest()->Candles.Count() >= 200;
  };
  ASSERT_TRUE(wait_until(all_published));
  // Holding these snapshots gives the second wait a fixed point to compare with while the engines
  // publish newer ones.
  std::vector<core::ChartSnapshotPtr> halfway;
  for (const auto& engine : engines) halfway.push_back(engine->Latest());
  ASSERT_TRUE(wait_until([&] {
    for (size_t i = 0; i < engines.size(); ++i) {
      const core::ChartSnapshotPtr last = engines[i]->Latest();
      if (last->Revision <= halfway[i]->Revision || !last->Bid || !last->Ask) return false;
    }
    return true;
  }));
  feed.Stop();

  for (size_t i = 0; i < engines.size(); ++i) {
    const core::ChartSnapshotPtr last = engines[i]->Latest();
    SCOPED_TRACE(std::string(last->Timeframe->Code));
    EXPECT_GT(halfway[i]->Revision, 0);
    EXPECT_GT(last->Revision, halfway[i]->Revision);
    EXPECT_GT(halfway[i]->Candles.Count(), 0);
    // Equal is enough here: a new revision may only update the last candle.
    EXPECT_GE(last->Candles.Count(), halfway[i]->Candles.Count());
    EXPECT_TRUE(last->Bid && last->Ask);
    EXPECT_EQ(last->DiscardedTicks, 0);
  }
  EXPECT_GE(engines[0]->Latest()->Candles.Count(), 200);
}

}  // namespace
}  // namespace vc::app
