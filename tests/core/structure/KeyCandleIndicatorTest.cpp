#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "WaveCandles.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/KeyCandleIndicator.h"

namespace vc::core {
namespace {

constexpr double kStart = 1'736'953'200;
const std::string kResistance = "#FF089981";
const std::string kExpired = "#FF787B86";

double T(int index) { return kStart + 60.0 * index; }

struct Bar {
  double Open = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;
};

// Flat candles with a pivot high of 105 at candle 2, a breakout candle at 13 with a body of 8
// through it, the candle at 14 whose low of 108 leaves a gap above the 101 of candle 12, and a
// forming candle.
std::vector<FootprintCandle> FlatBreakout() {
  std::vector<Bar> bars(13, Bar{100, 101, 99, 100});
  bars[2] = {100, 105, 99, 100};
  bars.push_back({102, 110.5, 101.5, 110});
  bars.push_back({110, 112, 108, 111});
  bars.push_back({111, 111.5, 110.5, 111});
  std::vector<FootprintCandle> candles;
  for (const Bar& bar : bars) {
    candles.emplace_back(T(static_cast<int>(candles.size())), bar.Open, bar.High, bar.Low,
                         bar.Close, 0.25);
  }
  return candles;
}

// Waves falling two points every eight candles, a bearish structure, then at candle 61 a candle
// that closes through the wave tops of 4989.25 (candle 58) and 4991.25 (candle 50), and at 62
// one that leaves a gap above candle 60; a forming candle follows.
std::vector<FootprintCandle> BreakoutAgainstAFallingMarket() {
  std::vector<FootprintCandle> candles = test::WaveCandles(61, 3, 5, kStart);
  for (const Bar& bar : {Bar{4987, 4992.25, 4986.75, 4992}, Bar{4992, 4993.5, 4990, 4993},
                         Bar{4993, 4993.5, 4992.5, 4993}}) {
    candles.emplace_back(T(static_cast<int>(candles.size())), bar.Open, bar.High, bar.Low,
                         bar.Close, 0.25);
  }
  return candles;
}

// Pivots of two candles on each side.
KeyCandleSettings Settings() {
  KeyCandleSettings settings;
  settings.PivotLeftBars = 2;
  settings.PivotRightBars = 2;
  return settings;
}

OverlayPtr Compute(const std::vector<FootprintCandle>& candles, const KeyCandleSettings& settings) {
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  return KeyCandleIndicator().ComputeClosed(input, settings);
}

TEST(KeyCandleIndicatorTest, TwoClosedCandlesDrawNothing) {
  std::vector<FootprintCandle> candles = FlatBreakout();
  candles.erase(candles.begin() + 3, candles.end());
  EXPECT_EQ(Compute(candles, Settings()), Overlay::Empty());
}

TEST(KeyCandleIndicatorTest, ASignalledBreakoutDrawsItsBoxLineArrowAndLabel) {
  const OverlayPtr overlay = Compute(FlatBreakout(), Settings());
  // The box runs five candles past the confirming candle 14, the newest closed one.
  EXPECT_EQ(overlay->Zones,
            (std::vector<Zone>{{T(13), T(14) + 5 * 60.0, 101, 108, "#26089981", kResistance, ""}}));
  EXPECT_EQ(overlay->Segments,
            (std::vector<Segment>{{T(2), 105, T(13), 105, kResistance, 2, false, ""}}));
  // Without a trend the breakout has no structure.
  EXPECT_EQ(overlay->Markers,
            (std::vector<Marker>{{T(14), 107, "arrow", kResistance, "", 1, 5, 0, 0},
                                 {T(14), 108, "tag", kExpired, "S/E", 1, 5, 24, 0}}));

  KeyCandleSettings unlabelled = Settings();
  unlabelled.ShowStructureLabels = false;
  EXPECT_EQ(Compute(FlatBreakout(), unlabelled)->Markers.size(), 1u);
}

TEST(KeyCandleIndicatorTest, AnExpiredBreakoutIsGreyWithoutArrowOrLabel) {
  KeyCandleSettings settings = Settings();
  settings.MaxLevelAgeBars = 5;
  const OverlayPtr overlay = Compute(FlatBreakout(), settings);
  EXPECT_EQ(overlay->Zones,
            (std::vector<Zone>{{T(13), T(19), 101, 108, "#26787B86", kExpired, ""}}));
  EXPECT_EQ(overlay->Segments,
            (std::vector<Segment>{{T(2), 105, T(13), 105, kExpired, 2, false, ""}}));
  EXPECT_TRUE(overlay->Markers.empty());
}

TEST(KeyCandleIndicatorTest, TheBoxFillFollowsTheTransparency) {
  struct Case {
    int transparency;
    const char* fill;
  };
  const Case cases[] = {{100, "#00089981"}, {0, "#FF089981"}, {85, "#26089981"}, {70, "#4C089981"}};
  for (const Case& c : cases) {
    KeyCandleSettings settings = Settings();
    settings.BoxBackgroundTransparency = c.transparency;
    const OverlayPtr overlay = Compute(FlatBreakout(), settings);
    ASSERT_EQ(overlay->Zones.size(), 1u) << c.transparency;
    EXPECT_EQ(overlay->Zones[0].FillColor, c.fill) << c.transparency;
    EXPECT_EQ(overlay->Zones[0].BorderColor, kResistance) << c.transparency;
  }
}

TEST(KeyCandleIndicatorTest, WithAlphaReplacesOrAddsTheAlphaDigits) {
  EXPECT_EQ(KeyCandleIndicator::WithAlpha("#089981", 38), "#26089981");
  EXPECT_EQ(KeyCandleIndicator::WithAlpha("#FF089981", 38), "#26089981");
  EXPECT_EQ(KeyCandleIndicator::WithAlpha("##ff089981", 255), "#FF089981");
  EXPECT_EQ(KeyCandleIndicator::WithAlpha("089981", 0), "#00089981");
}

TEST(KeyCandleIndicatorTest, ABullishBreakoutInABearishStructureIsAChangeOfCharacter) {
  const OverlayPtr overlay = Compute(BreakoutAgainstAFallingMarket(), Settings());
  // The falling waves break supports of their own on the way down; both wave tops break on the
  // last closed candle, the newer first.
  ASSERT_GT(overlay->Markers.size(), 4u);
  const std::vector<Marker> last(overlay->Markers.end() - 4, overlay->Markers.end());
  const Marker arrow{T(62), 4989, "arrow", kResistance, "", 1, 5, 0, 0};
  const Marker choch{T(62), 4990, "tag", "#FFFFA000", "CHoCH", 1, 5, 24, 0};
  EXPECT_EQ(last, (std::vector<Marker>{arrow, choch, arrow, choch}));
}

TEST(KeyCandleIndicatorTest, OnlyWithTrendABreakoutAgainstTheTrendLeavesDashedLevels) {
  KeyCandleSettings settings = Settings();
  settings.OnlyWithTrend = true;
  const OverlayPtr overlay = Compute(BreakoutAgainstAFallingMarket(), settings);
  EXPECT_TRUE(overlay->Zones.empty());
  EXPECT_TRUE(overlay->Markers.empty());
  std::vector<Segment> crossed;
  for (const Segment& segment : overlay->Segments) {
    EXPECT_TRUE(segment.Dashed);
    if (segment.EndTime == T(61)) crossed.push_back(segment);
  }
  // Each ends at its first wick crossing, the breakout candle.
  EXPECT_EQ(crossed,
            (std::vector<Segment>{{T(58), 4989.25, T(61), 4989.25, kResistance, 2, true, ""},
                                  {T(50), 4991.25, T(61), 4991.25, kResistance, 2, true, ""}}));
}

TEST(KeyCandleIndicatorTest, ActiveLevelsRunToTheFormingCandle) {
  std::vector<FootprintCandle> candles = FlatBreakout();
  candles.erase(candles.begin() + 9, candles.end());  // the pivot is known at candle 4; 8 forms
  const OverlayPtr overlay = Compute(candles, Settings());
  EXPECT_EQ(overlay->Segments,
            (std::vector<Segment>{{T(2), 105, T(8), 105, kResistance, 2, true, ""}}));
}

TEST(KeyCandleIndicatorTest, AnyStoredWholeNumberKeepsTheComputationWithinTheCandles) {
  using S = KeyCandleSettings;
  constexpr int32_t kExtremes[] = {std::numeric_limits<int32_t>::min(), -1, 0,
                                   std::numeric_limits<int32_t>::max()};
  for (int32_t S::*field :
       {&S::PivotLeftBars, &S::PivotRightBars, &S::MaxActiveLevels, &S::FvgBoxExtendBars,
        &S::MaxLevelAgeBars, &S::BoxBackgroundTransparency}) {
    for (const int32_t value : kExtremes) {
      KeyCandleSettings settings = Settings();
      settings.*field = value;
      const OverlayPtr overlay = Compute(BreakoutAgainstAFallingMarket(), settings);
      for (const Zone& zone : overlay->Zones) {
        EXPECT_EQ(zone.FillColor.size(), 9u) << value;
      }
    }
  }
}

}  // namespace
}  // namespace vc::core
