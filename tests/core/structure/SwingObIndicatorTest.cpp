#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "TickCandles.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/SwingObIndicator.h"

namespace vc::core {
namespace {

using test::kQuarter;
using test::kTickStart;
using test::TickBar;
using test::TickCandles;
using Bar = SwingObIndicator::Bar;

// A bullish block 100-104 ticks (height 4): a bearish order-block candle, a bullish first
// displacement candle and a second one whose low leaves a gap above the block and whose close at
// 112 is two block heights above its top; then the forming candle.
std::vector<TickBar> BullishBlock() {
  return {
      {103, 104, 100, 101},  // order-block candle
      {101, 106, 101, 106},  // first displacement candle
      {107, 112, 107, 112},  // second displacement candle
      {112, 113, 111, 112},  // forming
  };
}

std::vector<FootprintCandle> Candles(const std::vector<TickBar>& bars) {
  std::vector<FootprintCandle> candles;
  double time = kTickStart;
  for (const TickBar& bar : bars) {
    candles.emplace_back(time, bar.Open * kQuarter, bar.High * kQuarter, bar.Low * kQuarter,
                         bar.Close * kQuarter, kQuarter);
    time += 60;
  }
  return candles;
}

double TimeOf(int index) { return kTickStart + 60.0 * index; }

TEST(SwingObIndicatorTest, ARegularBullishBlockCarriesItsEdgesPowerAndNoTouch) {
  const std::vector<SwingOrderBlock> blocks =
      SwingObIndicator::ComputeBlocks(Candles(BullishBlock()), SwingObSettings{});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], (SwingOrderBlock{.IsBullish = true,
                                        .IsHidden = false,
                                        .StartTime = kTickStart,
                                        .TouchTime = std::nullopt,
                                        .High = 26,
                                        .Low = 25,
                                        .Power = 2.0,
                                        .IsLiquidity = false,
                                        .HasBos = false}));
}

TEST(SwingObIndicatorTest, CandleShapesDecideWhetherABullishBlockForms) {
  struct Case {
    const char* name;
    int changed;  // index of the candle replaced
    TickBar bar;
    size_t blocks;
  };
  const Case cases[] = {
      // A doji first displacement candle is allowed; a doji second one is not.
      {"doji first displacement", 1, {103, 103, 101, 103}, 1},
      {"doji second displacement", 2, {107, 112, 107, 107}, 0},
      // A doji order-block candle counts for a bullish block with its close in the lower half
      // or at the middle only.
      {"doji block closing low", 0, {101, 104, 100, 101}, 1},
      {"doji block closing at the middle", 0, {102, 104, 100, 102}, 1},
      {"doji block closing high", 0, {103, 104, 100, 103}, 0},
      // A bullish order-block candle never makes a regular bullish block.
      {"bullish order-block candle", 0, {101, 104, 100, 103}, 0},
      // Gap one: one tick between the block's top and the second candle's low is no gap.
      {"gap of one tick", 2, {105, 112, 105, 112}, 0},
      {"gap of two ticks", 2, {106, 112, 106, 112}, 1},
      // A first displacement candle whose upper wick is above 35 % of its range.
      {"large opposite wick", 1, {101, 108, 101, 105}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TickBar> bars = BullishBlock();
    bars[static_cast<size_t>(c.changed)] = c.bar;
    EXPECT_EQ(SwingObIndicator::ComputeBlocks(Candles(bars), SwingObSettings{}).size(), c.blocks);
  }
}

TEST(SwingObIndicatorTest, ADojiIsAValidOrderBlockCandleOnlyOnTheSideOfItsClose) {
  struct Case {
    Bar bar;
    bool bullish;
    bool bearish;
  };
  const Case cases[] = {
      {{.Open = 101, .High = 104, .Low = 100, .Close = 101}, true, false},
      {{.Open = 102, .High = 104, .Low = 100, .Close = 102}, true, true},
      {{.Open = 103, .High = 104, .Low = 100, .Close = 103}, false, true},
      {{.Open = 100, .High = 100, .Low = 100, .Close = 100}, false, false},  // no range
      {{.Open = 103, .High = 104, .Low = 100, .Close = 101}, true, true},    // not a doji
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SwingObIndicator::IsValidObCandle(c.bar, 1), c.bullish) << c.bar.Close;
    EXPECT_EQ(SwingObIndicator::IsValidObCandle(c.bar, -1), c.bearish) << c.bar.Close;
  }
}

TEST(SwingObIndicatorTest, ABlockOfExactlyTheMinimumHeightQualifies) {
  for (const auto& [minimum, blocks] : {std::pair{4, 1u}, std::pair{5, 0u}}) {
    SwingObSettings settings;
    settings.MinObSizeTicks = minimum;
    EXPECT_EQ(SwingObIndicator::ComputeBlocks(Candles(BullishBlock()), settings).size(), blocks)
        << minimum;
  }
}

TEST(SwingObIndicatorTest, TheNextCandleRaisesThePowerWhenItLeavesTheSecondGap) {
  std::vector<TickBar> bars = BullishBlock();
  bars[3] = {112, 116, 112, 116};  // leaves a gap above the first candle, closes beyond 112
  bars.push_back({116, 118, 115, 117});
  const std::vector<SwingOrderBlock> blocks =
      SwingObIndicator::ComputeBlocks(Candles(bars), SwingObSettings{});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_DOUBLE_EQ(blocks[0].Power, 3.0);
  EXPECT_FALSE(blocks[0].TouchTime);

  // Closing bearish, the next candle leaves the power at the second candle's close.
  bars[3] = {116, 116, 112, 113};
  EXPECT_DOUBLE_EQ(SwingObIndicator::ComputeBlocks(Candles(bars), SwingObSettings{})[0].Power, 2.0);
}

TEST(SwingObIndicatorTest, ABlockConfirmedOnTheSecondToLastCandleStaysUntouched) {
  std::vector<TickBar> bars = BullishBlock();
  bars[3] = {112, 112, 103, 105};  // the forming candle trades through the block's top
  std::vector<SwingOrderBlock> blocks =
      SwingObIndicator::ComputeBlocks(Candles(bars), SwingObSettings{});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FALSE(blocks[0].TouchTime);

  bars.push_back({105, 106, 104, 105});  // once another candle exists the touch is seen
  blocks = SwingObIndicator::ComputeBlocks(Candles(bars), SwingObSettings{});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].TouchTime, TimeOf(3));
}

// Seven falling candles around a swing high of 420 at candle 3, then a bullish block 400-410
// whose second displacement candle closes at 429, above the swing: power 1.9 with an internal
// break of structure.
std::vector<TickBar> BlockBreakingASwing() {
  return {
      {411, 412, 406, 407}, {413, 414, 408, 409},
      {415, 416, 410, 411}, {419, 420, 414, 415},  // the swing high
      {415, 416, 410, 411}, {413, 414, 408, 409},
      {411, 412, 406, 407}, {409, 410, 400, 401},  // order-block candle
      {401, 408, 401, 408},                        // first displacement candle
      {412, 429, 412, 429},                        // second displacement candle
      {429, 431, 428, 430},                        // forming
  };
}

TEST(SwingObIndicatorTest, AWeakBlockIsKeptOnlyWithAnInternalBreakThatIsHighlighted) {
  struct Case {
    const char* name;
    bool only_power;
    bool highlight;
    int swing_strength;
    int flat_top;                 // candle whose high is raised to 420 beside the swing, or -1
    std::optional<bool> has_bos;  // none: the block is dropped
  };
  const Case cases[] = {
      {"highlighted break", true, true, 3, -1, true},
      {"break not highlighted", true, false, 3, -1, std::nullopt},
      {"no power filter", false, false, 3, -1, true},
      {"strength 1 never breaks", true, true, 1, -1, std::nullopt},
      {"strength 1 without filter", false, true, 1, -1, false},
      {"an equal neighbour is no swing", false, true, 3, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TickBar> bars = BlockBreakingASwing();
    if (c.flat_top >= 0) bars[static_cast<size_t>(c.flat_top)].High = 420;
    SwingObSettings settings;
    settings.OnlyPowerObs = c.only_power;
    settings.HighlightWithBos = c.highlight;
    settings.InternalSwingLeftRight = c.swing_strength;
    const std::vector<SwingOrderBlock> blocks =
        SwingObIndicator::ComputeBlocks(Candles(bars), settings);
    ASSERT_EQ(blocks.size(), c.has_bos ? 1u : 0u);
    if (!c.has_bos) continue;
    EXPECT_DOUBLE_EQ(blocks[0].Power, 1.9);
    EXPECT_EQ(blocks[0].StartTime, TimeOf(7));
    EXPECT_EQ(blocks[0].HasBos, *c.has_bos);
  }
}

TEST(SwingObIndicatorTest, AHighEqualToANeighboursIsNoInternalSwing) {
  const std::vector<FootprintCandle> candles = Candles(BlockBreakingASwing());
  std::vector<Bar> bars = SwingObIndicator::ToBars(candles);
  EXPECT_TRUE(SwingObIndicator::IsInternalSwing(bars, 3, 3, true));
  EXPECT_EQ(SwingObIndicator::LatestInternalSwingBefore(bars, 7, 1, 3), 3);
  EXPECT_EQ(SwingObIndicator::LatestInternalSwingBefore(bars, 7, 1, 1), -1);
  bars[4].High = 420;
  EXPECT_FALSE(SwingObIndicator::IsInternalSwing(bars, 3, 3, true));
}

// A bullish hidden block: a bullish order-block candle whose upper wick (105-106) was bought into
// and a bullish first candle opening below its high whose lower wick (400-401) was sold into.
std::vector<FootprintCandle> HiddenBlock(double wick_sell) {
  std::vector<FootprintCandle> candles = TickCandles({
      {400, 406, 399, 404},
      {402, 408, 400, 408},
      {409, 416, 409, 416},
      {416, 418, 415, 417},
  });
  candles[0].AddLevelVolume(405, 3, wick_sell);
  candles[0].AddLevelVolume(406, 3, 0);
  candles[1].AddLevelVolume(400, 1, 4);
  candles[1].AddLevelVolume(401, 0, 0);  // a traded level without volume changes nothing
  return candles;
}

TEST(SwingObIndicatorTest, WickAbsorptionMakesAHiddenBlockWhenAskedFor) {
  struct Case {
    const char* name;
    bool detect_hidden;
    double wick_sell;  // selling in the order-block candle's upper wick, against 6 bought
    size_t blocks;
  };
  const Case cases[] = {
      {"hidden detected", true, 4, 1},        // 6 >= 1.5 x 4
      {"hidden not asked for", false, 4, 0},  // a bullish candle makes no regular block
      {"buying not dominant", true, 4.1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SwingObSettings settings;
    settings.DetectHidden = c.detect_hidden;
    const std::vector<SwingOrderBlock> blocks =
        SwingObIndicator::ComputeBlocks(HiddenBlock(c.wick_sell), settings);
    ASSERT_EQ(blocks.size(), c.blocks);
    if (c.blocks == 0) continue;
    // Edges: the order-block candle's high and the first candle's open.
    EXPECT_EQ(blocks[0], (SwingOrderBlock{.IsBullish = true,
                                          .IsHidden = true,
                                          .StartTime = kTickStart,
                                          .High = 101.5,
                                          .Low = 100.5,
                                          .Power = 2.5}));
  }
}

TEST(SwingObIndicatorTest, WickVolumesCountMissingLevelsAsZero) {
  const std::vector<FootprintCandle> candles = HiddenBlock(2);
  const Bar bar = SwingObIndicator::ToBars(candles)[0];
  EXPECT_EQ(SwingObIndicator::WickVolumes(bar, 405, 406), (SwingObIndicator::WickVolume{6, 2}));
  EXPECT_EQ(SwingObIndicator::WickVolumes(bar, 390, 405), (SwingObIndicator::WickVolume{3, 2}));
  // A wick far wider than the candle's levels is summed over the levels.
  EXPECT_EQ(SwingObIndicator::WickVolumes(bar, -2'000'000'000, 2'000'000'000),
            (SwingObIndicator::WickVolume{6, 2}));
  EXPECT_EQ(SwingObIndicator::WickVolumes(bar, 406, 405), (SwingObIndicator::WickVolume{}));
}

SwingOrderBlock Block(double power, bool liquidity = false, bool bos = false) {
  return SwingOrderBlock{.IsBullish = true,
                         .StartTime = kTickStart,
                         .High = 104,
                         .Low = 100,
                         .Power = power,
                         .IsLiquidity = liquidity,
                         .HasBos = bos};
}

TEST(SwingObIndicatorTest, TheZoneAlphaGrowsWithPowerLiquidityAndABreak) {
  struct Case {
    SwingOrderBlock block;
    double scale;
    const char* fill;
  };
  const Case cases[] = {
      {Block(1), 1, "#32008000"},              // 50
      {Block(2.5), 1, "#7f008000"},            // 127
      {Block(4), 1, "#cc008000"},              // 204
      {Block(7), 1, "#cc008000"},              // 204
      {Block(4, true), 1, "#e0008000"},        // 224
      {Block(4, true, true), 1, "#f5008000"},  // 245
      {Block(1), 0.45, "#16008000"},           // 22.5 rounds to 22
      {Block(1), 0.01, "#0c008000"},           // never below 12
      {Block(1), 1000, "#ff008000"},           // never above 255
      {Block(1), -3, "#0c008000"},
  };
  for (const Case& c : cases) {
    SwingObSettings settings;
    settings.OpacityScale = c.scale;
    const OverlayPtr overlay = SwingObIndicator::BuildOverlay({&c.block, 1}, kTickStart, settings);
    ASSERT_EQ(overlay->Zones.size(), 1u);
    EXPECT_EQ(overlay->Zones[0].FillColor, c.fill) << c.block.Power << " x " << c.scale;
  }
  EXPECT_EQ(SwingObIndicator::AlphaFromPower(2.5), 127);
  EXPECT_EQ(SwingObIndicator::AlphaFromPower(0), 50);
}

TEST(SwingObIndicatorTest, ABlockIsDrawnAsAZoneToItsTouchWithALabel) {
  const SwingOrderBlock hidden{.IsBullish = true,
                               .IsHidden = true,
                               .StartTime = kTickStart,
                               .High = 104,
                               .Low = 100,
                               .Power = 2.34,
                               .HasBos = true};
  SwingOrderBlock touched = Block(1.5);
  touched.IsBullish = false;
  touched.TouchTime = kTickStart + 600;
  const std::vector<SwingOrderBlock> blocks = {hidden, touched};
  const OverlayPtr overlay = SwingObIndicator::BuildOverlay(blocks, kTickStart + 900, {});

  ASSERT_EQ(overlay->Zones.size(), 2u);
  EXPECT_EQ(overlay->Zones[0], (Zone{.StartTime = kTickStart,
                                     .EndTime = std::nullopt,
                                     .Bottom = 100,
                                     .Top = 104,
                                     .FillColor = "#41008000",  // (119 + 25) x 0.45 = 64.8
                                     .BorderColor = "#ffd700",
                                     .Label = ""}));
  EXPECT_EQ(overlay->Zones[1].EndTime, kTickStart + 600);
  EXPECT_EQ(overlay->Zones[1].BorderColor, "#00000000");
  ASSERT_EQ(overlay->Markers.size(), 2u);
  EXPECT_EQ(overlay->Markers[0], (Marker{.Time = kTickStart + 900,
                                         .Price = 100,
                                         .Kind = "label",
                                         .Color = "#00ff00",
                                         .Text = "HOB P 2.3 SUPER",
                                         .Direction = 1,
                                         .Size = 5,
                                         .OffsetY = 0,
                                         .MinColumnPitch = 0}));
  EXPECT_EQ(overlay->Markers[1].Time, kTickStart + 600);
  EXPECT_EQ(overlay->Markers[1].Price, 104);  // a bearish block's label sits on its top
  EXPECT_EQ(overlay->Markers[1].Color, "#cd5c5c");
  EXPECT_EQ(overlay->Markers[1].Text, "OB P 1.5");

  SwingObSettings quiet;
  quiet.ShowPowerLabels = false;
  quiet.HighlightWithBos = false;
  const OverlayPtr plain = SwingObIndicator::BuildOverlay(blocks, kTickStart + 900, quiet);
  EXPECT_TRUE(plain->Markers.empty());
  EXPECT_EQ(plain->Zones[0].BorderColor, "#32cd32");  // power above 2 without the gold outline
}

TEST(SwingObIndicatorTest, TheLivePartDrawsTheBlocksOfTheWholeList) {
  const std::vector<FootprintCandle> none;
  const IndicatorInput empty_input(none, *Instruments::Get("ES"), Timeframes::M1);
  const SwingObIndicator indicator;
  EXPECT_EQ(indicator.ComputeLive(empty_input, SwingObSettings{}), Overlay::Empty());

  const std::vector<FootprintCandle> candles = Candles(BullishBlock());
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const OverlayPtr overlay = indicator.ComputeLive(input, SwingObSettings{});
  ASSERT_EQ(overlay->Zones.size(), 1u);
  ASSERT_EQ(overlay->Markers.size(), 1u);
  EXPECT_EQ(overlay->Markers[0].Time, TimeOf(3));
  EXPECT_EQ(overlay->Markers[0].Text, "OB P 2.0");
}

// The search finds each block's internal swing in one forward pass; it must agree with the
// backward search from every block.
TEST(SwingObIndicatorTest, TheRunningSwingSearchAgreesWithTheBackwardOne) {
  std::mt19937 random(7);
  std::vector<FootprintCandle> candles;
  int32_t close = 20'000;
  for (int i = 0; i < 3000; ++i) {
    const int32_t open = close + static_cast<int32_t>(random() % 5) - 2;
    close = open + static_cast<int32_t>(random() % 25) - 12;
    const int32_t high = std::max(open, close) + static_cast<int32_t>(random() % 4);
    const int32_t low = std::min(open, close) - static_cast<int32_t>(random() % 4);
    candles.emplace_back(kTickStart + 60.0 * i, open * kQuarter, high * kQuarter, low * kQuarter,
                         close * kQuarter, kQuarter);
  }
  const std::vector<Bar> bars = SwingObIndicator::ToBars(candles);
  for (const auto& [strength, bars_after, fresh] :
       {std::tuple{3, 8, true}, std::tuple{2, 1, false}, std::tuple{5, 2, false}}) {
    SCOPED_TRACE(testing::Message() << "strength " << strength << ", bars after " << bars_after);
    SwingObSettings settings;
    settings.OnlyPowerObs = false;
    settings.InternalSwingLeftRight = strength;
    settings.MaxBarsAfterOb = bars_after;
    settings.RequireFreshExtreme = fresh;
    const auto found = SwingObIndicator::FindBlocks(candles, settings);
    ASSERT_GT(found.size(), 50u);
    int with_bos = 0;
    for (const SwingObIndicator::IndexedBlock& entry : found) {
      const int direction = entry.Block.IsBullish ? 1 : -1;
      EXPECT_EQ(entry.Block.HasBos,
                SwingObIndicator::HasInternalBosAfter(bars, entry.ObIndex, direction, settings))
          << entry.ObIndex;
      with_bos += entry.Block.HasBos ? 1 : 0;
    }
    EXPECT_GT(with_bos, 0);
    EXPECT_LT(with_bos, static_cast<int>(found.size()));
  }
}

}  // namespace
}  // namespace vc::core
