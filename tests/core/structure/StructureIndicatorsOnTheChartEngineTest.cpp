/*
 * Runs the structure indicators inside a real chart engine and checks which part of the last
 * published snapshot holds their drawings. Each test sets its selections before it feeds the
 * trades, so the whole feed is computed with them, and then reads the overlays by position, in the
 * order of the selections. Errors from an indicator arrive through a signal in a list guarded by a
 * mutex, which each test expects to find empty. A selection with changed settings sits beside a
 * default one of the same indicator, so their counts can be compared or content checked where the
 * defaults may draw nothing.
 */
#include <gtest/gtest.h>

#include <QFuture>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/indicators/IndicatorCatalog.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "core/structure/BosPullbackSettings.h"
#include "core/structure/ElliottSettings.h"
#include "core/structure/InverseFvgSettings.h"
#include "core/structure/KeyCandleSettings.h"
#include "core/structure/RangeDetectorSettings.h"
#include "core/structure/RangeStrategySettings.h"
#include "core/structure/SmcSettings.h"
#include "core/structure/StrongObSettings.h"
#include "core/structure/SwingObSettings.h"
#include "support/SeededChart.h"

namespace vc::core {
namespace {

// A real chart engine with the program's catalog, fed seeded simulated trades, with the
// structure indicators selected: every publication carries their overlays and none fails.
class StructureIndicatorsOnTheChartEngineTest : public testing::Test {
 protected:
  StructureIndicatorsOnTheChartEngineTest() : engine_(Instruments::Get("ES"), Timeframes::M1, 0) {
    // Connected without a context object, the lambda runs directly on the thread that emits the
    // signal, which need not be the test's own, so the list is only touched under the lock.
    QObject::connect(&engine_, &ChartEngine::IndicatorFailed,
                     [this](std::string id, std::exception_ptr) {
                       std::lock_guard lock(gate_);
                       failures_.push_back(id);
                     });
  }
  // Members are destroyed in reverse order, failures_ and gate_ before engine_. Disposing in the
  // destructor body comes before all of that, while the lambda's targets still exist.
  ~StructureIndicatorsOnTheChartEngineTest() override { engine_.Dispose(); }

  // 400 one-minute candles of 300 trades, posted in chunks with a publication after each.
  ChartSnapshotPtr FeedSeededTrades() {
    SimulatedTickSource source(*Instruments::Get("ES"), 5);
    const std::vector<Tick> ticks = source.InitialTicks(Timeframes::M1, 400, test::SeededNow, 300);
    constexpr size_t kChunk = 10'000;
    ChartSnapshotPtr latest;
    // With 400 x 300 = 120,000 trades the loop makes 12 rounds. The tests read the returned
    // snapshot without a null check, so the source must yield at least one trade.
    for (size_t i = 0; i < ticks.size(); i += kChunk) {
      const auto first = ticks.begin() + static_cast<std::ptrdiff_t>(i);
      // Caps the last chunk at the end of the trades, since an iterator beyond end() would be
      // undefined.
      const auto last =
          ticks.begin() + static_cast<std::ptrdiff_t>(std::min(i + kChunk, ticks.size()));
      // The range constructor copies the chunk, so the posted vector does not depend on the local
      // one.
      engine_.PostTicks(std::make_shared<const std::vector<Tick>>(first, last));
      QFuture<ChartSnapshotPtr> flushed = engine_.FlushAsync();
      // Waiting here keeps posting and publishing in step: the next chunk goes in only after this
      // one's snapshot is out.
      flushed.waitForFinished();
      latest = flushed.result();
    }
    return latest;
  }

  // Returns a copy made under the lock, so the caller can inspect it while the engine is still
  // running.
  std::vector<std::string> Failures() {
    std::lock_guard lock(gate_);
    return failures_;
  }

  ChartEngine engine_;
  std::mutex gate_;
  std::vector<std::string> failures_;
};

TEST_F(StructureIndicatorsOnTheChartEngineTest, OrderBlocksPublishTheirLiveParts) {
  // Looser than the defaults on both counts: weak blocks are kept and hidden ones are searched for
  // too. A block of power 1.9, under the default threshold of 2, is one that the default selection
  // can drop.
  SwingObSettings every_block;
  every_block.OnlyPowerObs = false;
  every_block.DetectHidden = true;
  ChartIndicators indicators;
  // The third field is an id that tells the second selection of the same indicator from the first.
  // The published Key stays the indicator's own, so the tests tell the two apart by index.
  indicators.Selections = {
      IndicatorCatalog::DefaultSelection("swing_ob"),
      {"swing_ob", IndicatorSettings::Of(every_block), "swing_ob#2"},
      IndicatorCatalog::DefaultSelection("strong_ob"),
  };
  engine_.SetIndicators(indicators);
  const ChartSnapshotPtr snapshot = FeedSeededTrades();

  EXPECT_TRUE(Failures().empty());
  ASSERT_EQ(snapshot->Overlays.size(), 3u);
  EXPECT_EQ(snapshot->Overlays[0].Key, "swing_ob");
  EXPECT_EQ(snapshot->Overlays[2].Key, "strong_ob");
  for (const IndicatorOverlay& overlay : snapshot->Overlays) {
    EXPECT_TRUE(overlay.Closed->IsEmpty()) << overlay.Key;  // everything is the live part
  }
  const Overlay& every = *snapshot->Overlays[1].Live;
  EXPECT_FALSE(every.Zones.empty());
  // Power labels are on by default, and each block gives one zone and one label.
  EXPECT_EQ(every.Markers.size(), every.Zones.size());
  EXPECT_LE(snapshot->Overlays[0].Live->Zones.size(), every.Zones.size());
}

TEST_F(StructureIndicatorsOnTheChartEngineTest, TheRangeDetectorPublishesItsClosedPart) {
  RangeDetectorSettings every_range;
  // The default asks for 3 favourable touches; 0 lets ranges through without one.
  every_range.MinFavourableTouches = 0;
  every_range.ShowBands = true;
  ChartIndicators indicators;
  indicators.Selections = {
      IndicatorCatalog::DefaultSelection("range_detector"),
      {"range_detector", IndicatorSettings::Of(every_range), "range_detector#2"},
  };
  engine_.SetIndicators(indicators);
  const ChartSnapshotPtr snapshot = FeedSeededTrades();

  EXPECT_TRUE(Failures().empty());
  ASSERT_EQ(snapshot->Overlays.size(), 2u);
  for (const IndicatorOverlay& overlay : snapshot->Overlays) {
    EXPECT_EQ(overlay.Key, "range_detector");
    // Compares pointers, not contents: the live part must be the shared empty overlay itself, and
    // a newly built overlay with nothing in it would fail.
    EXPECT_EQ(overlay.Live, Overlay::Empty());  // nothing for the forming candle
  }
  // Only the loosened selection must draw something; the default one may filter out every range.
  const Overlay& every = *snapshot->Overlays[1].Closed;
  EXPECT_FALSE(every.Zones.empty());
  EXPECT_FALSE(every.Segments.empty());
}

TEST_F(StructureIndicatorsOnTheChartEngineTest, GapsAndPullbacksPublishTheirClosedParts) {
  InverseFvgSettings every_inversion;
  // The defaults are 0.6 and false. The zone comparison below relies on this pair never giving
  // fewer zones than they do.
  every_inversion.MaxGapAtr = 0;
  every_inversion.ShowEnded = true;
  BosPullbackSettings loose_pullbacks;
  loose_pullbacks.MinUntouchedBars = 0;
  // Ten times the default of 4 ticks; at 0.25 points a tick, 40 ticks are 10 points.
  loose_pullbacks.TouchTicks = 40;
  ChartIndicators indicators;
  indicators.Selections = {
      IndicatorCatalog::DefaultSelection("fvg"),
      IndicatorCatalog::DefaultSelection("ifvg"),
      {"ifvg", IndicatorSettings::Of(every_inversion), "ifvg#2"},
      IndicatorCatalog::DefaultSelection("bos"),
      {"bos", IndicatorSettings::Of(loose_pullbacks), "bos#2"},
  };
  engine_.SetIndicators(indicators);
  const ChartSnapshotPtr snapshot = FeedSeededTrades();

  EXPECT_TRUE(Failures().empty());
  ASSERT_EQ(snapshot->Overlays.size(), 5u);
  for (const IndicatorOverlay& overlay : snapshot->Overlays) {
    EXPECT_EQ(overlay.Live, Overlay::Empty()) << overlay.Key;  // closed candles only
  }
  EXPECT_FALSE(snapshot->Overlays[0].Closed->Zones.empty());
  EXPECT_FALSE(snapshot->Overlays[2].Closed->Zones.empty());
  EXPECT_LE(snapshot->Overlays[1].Closed->Zones.size(), snapshot->Overlays[2].Closed->Zones.size());
  EXPECT_EQ(snapshot->Overlays[4].Key, "bos");
  EXPECT_FALSE(snapshot->Overlays[4].Closed->Segments.empty());
}

TEST_F(StructureIndicatorsOnTheChartEngineTest, WavesAndKeyCandlesPublishTheirClosedParts) {
  // A finer zigzag than the default, which counts no wave on these 400 candles.
  ElliottSettings finer;
  finer.AtrMultiple = 1.5;
  KeyCandleSettings with_trend;
  with_trend.OnlyWithTrend = true;
  ChartIndicators indicators;
  indicators.Selections = {
      {"elliott", IndicatorSettings::Of(finer), std::nullopt},
      IndicatorCatalog::DefaultSelection("key_candle"),
      {"key_candle", IndicatorSettings::Of(with_trend), "key_candle#2"},
  };
  engine_.SetIndicators(indicators);
  const ChartSnapshotPtr snapshot = FeedSeededTrades();

  EXPECT_TRUE(Failures().empty());
  ASSERT_EQ(snapshot->Overlays.size(), 3u);
  for (const IndicatorOverlay& overlay : snapshot->Overlays) {
    EXPECT_EQ(overlay.Live, Overlay::Empty()) << overlay.Key;  // closed candles only
  }
  EXPECT_EQ(snapshot->Overlays[0].Key, "elliott");
  EXPECT_FALSE(snapshot->Overlays[0].Closed->Segments.empty());
  const Overlay& key_candles = *snapshot->Overlays[1].Closed;
  EXPECT_FALSE(key_candles.Segments.empty());
  EXPECT_FALSE(key_candles.Zones.empty());
  // The trend filter only takes signals away.
  EXPECT_LE(snapshot->Overlays[2].Closed->Zones.size(), key_candles.Zones.size());
}

TEST_F(StructureIndicatorsOnTheChartEngineTest, SmartMoneyStructurePublishesItsClosedPart) {
  SmcSettings everything;
  // The default length is 50, an eighth of the 400 candles; 10 leaves room for many more swings.
  // The three flags below are off by default.
  everything.SwingLength = 10;
  everything.ShowSwingPoints = true;
  everything.ShowZones = true;
  everything.ShowDaily = true;
  ChartIndicators indicators;
  indicators.Selections = {
      IndicatorCatalog::DefaultSelection("smc"),
      {"smc", IndicatorSettings::Of(everything), "smc#2"},
  };
  engine_.SetIndicators(indicators);
  const ChartSnapshotPtr snapshot = FeedSeededTrades();

  EXPECT_TRUE(Failures().empty());
  ASSERT_EQ(snapshot->Overlays.size(), 2u);
  for (const IndicatorOverlay& overlay : snapshot->Overlays) {
    EXPECT_EQ(overlay.Key, "smc");
    EXPECT_EQ(overlay.Live, Overlay::Empty());  // closed candles only
  }
  const Overlay& defaults = *snapshot->Overlays[0].Closed;
  EXPECT_FALSE(defaults.Segments.empty());
  EXPECT_FALSE(defaults.Markers.empty());
  const Overlay& every = *snapshot->Overlays[1].Closed;
  EXPECT_EQ(every.Zones.size(), 3u);
  // Strictly greater, so the extra settings must really add markers and not merely be accepted.
  EXPECT_GT(every.Markers.size(), defaults.Markers.size());
}

TEST_F(StructureIndicatorsOnTheChartEngineTest, RangesAndBreakoutsPublishTheirClosedPart) {
  // Each limit is lowered from its default: impulse 3 to 1, touches 3 to 2, range candles 24 to 6,
  // pattern candles 20 to 10.
  RangeStrategySettings loose;
  loose.ImpulseAtrMultiple = 1;
  loose.MinTouches = 2;
  loose.MinRangeCandles = 6;
  loose.MinPatternCandles = 10;
  loose.TradeRange = true;
  // An hour of the day is at most 23, so it stays below this cutoff; the default is 19.
  loose.EveningCutoffHour = 24;
  ChartIndicators indicators;
  indicators.Selections = {
      IndicatorCatalog::DefaultSelection("rangos_rupturas"),
      {"rangos_rupturas", IndicatorSettings::Of(loose), "rangos_rupturas#2"},
  };
  engine_.SetIndicators(indicators);
  const ChartSnapshotPtr snapshot = FeedSeededTrades();

  EXPECT_TRUE(Failures().empty());
  ASSERT_EQ(snapshot->Overlays.size(), 2u);
  for (const IndicatorOverlay& overlay : snapshot->Overlays) {
    EXPECT_EQ(overlay.Key, "rangos_rupturas");
    EXPECT_EQ(overlay.Live, Overlay::Empty());  // closed candles only
  }
  // No zones are demanded of the default selection, whose stricter limits may find no range in
  // this feed.
  EXPECT_FALSE(snapshot->Overlays[1].Closed->Zones.empty());
}

}  // namespace
}  // namespace vc::core
