/*
 * Checks when a fair value gap turns into an inverse zone and when that zone ends. Bars are
 * written in whole ticks, turned into one-minute candles and passed to Detect, whose zones are
 * compared with the expected ones. The first tests each pin down a rule on small hand-made series,
 * most of them around one bullish gap. The last runs random series through both Detect and
 * WalkLists, a second form of the same search, which must agree on the order of the zones as well
 * as their content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "TickCandles.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/InverseFvgIndicator.h"

namespace vc::core {
namespace {

using test::kQuarter;
using test::kTickStart;
using test::TickBar;

double T(int index) { return kTickStart + 60.0 * index; }
double P(int ticks) { return ticks * kQuarter; }

// A candle's open time follows from its place in the list, so bar n opens at T(n), the form in
// which the tests state expected times.
std::vector<FootprintCandle> Candles(const std::vector<TickBar>& bars) {
  std::vector<FootprintCandle> candles;
  for (const TickBar& bar : bars) {
    candles.emplace_back(T(static_cast<int>(candles.size())), P(bar.Open), P(bar.High), P(bar.Low),
                         P(bar.Close), kQuarter);
  }
  return candles;
}

// A bullish gap between candle 0's high of 100 ticks and candle 2's low of 104 ticks, followed
// by the given candles.
std::vector<FootprintCandle> BullishGapThen(std::vector<TickBar> after) {
  // These bars take indices 0 to 2, so the first of the added ones is candle 3.
  std::vector<TickBar> bars = {{98, 100, 97, 99}, {99, 105, 99, 104}, {104, 107, 104, 106}};
  bars.insert(bars.end(), after.begin(), after.end());
  return Candles(bars);
}

// Without the height test, which has its own cases.
InverseFvgSettings Settings(int max_crossing = 2) {
  InverseFvgSettings settings;
  settings.MaxGapAtr = 0;
  settings.MaxCrossingCandles = max_crossing;
  return settings;
}

std::vector<InverseFairValueGap> Detect(const std::vector<FootprintCandle>& candles,
                                        const InverseFvgSettings& settings = Settings()) {
  return InverseFvgIndicator::Detect(candles, kQuarter, settings);
}

// The bullish gap, inverted into a bearish zone by candle `at`.
InverseFairValueGap BearishZone(int at, std::optional<double> end = std::nullopt) {
  // The direction is the opposite of the gap's, the bounds are the gap's own, and the last value
  // is the open time of the gap's middle candle.
  return {-1, P(100), P(104), T(at), end, T(1)};
}

constexpr TickBar kInsideDown{106, 106, 102, 103};  // bearish, closes inside the gap
constexpr TickBar kBelow{103, 103, 99, 99};         // bearish, closes below the gap

TEST(InverseFvgIndicatorTest, OneBearishCloseBelowABullishGapInvertsIt) {
  // Candle 3 opens at 106 and closes at 99, under the gap's bottom of 100, so one candle is
  // enough. Candle 4 does not close above the top of 104, so the zone stays open.
  const std::vector<FootprintCandle> candles =
      BullishGapThen({{106, 106, 98, 99}, {99, 100, 98, 99}});
  EXPECT_EQ(Detect(candles), std::vector<InverseFairValueGap>{BearishZone(3)});

  // The origin gap from its middle candle to the inversion, then the bearish zone.
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const Zone origin{T(1), T(3), P(100), P(104), "#332ea67a", "#e62ea67a", ""};
  const Zone inverse{T(3), std::nullopt, P(100), P(104), "#33d6584f", "#e6d6584f", ""};
  EXPECT_EQ(InverseFvgIndicator().ComputeClosed(input, Settings())->Zones,
            (std::vector<Zone>{origin, inverse}));
  InverseFvgSettings without_origin = Settings();
  without_origin.ShowOriginFvg = false;
  EXPECT_EQ(InverseFvgIndicator().ComputeClosed(input, without_origin)->Zones,
            std::vector<Zone>{inverse});
}

TEST(InverseFvgIndicatorTest, ACrossingTakesOnlyCounterCandlesWithinTheLimit) {
  struct Case {
    const char* name;
    std::vector<TickBar> after;
    int max_crossing;
    std::vector<InverseFairValueGap> zones;
  };
  // The gap spans 100 to 104: a close under 104 is a crossing, one under 100 completes it. Closes
  // at 103, 102 and 101 are three crossings, so with a limit of 2 the gap is gone before the close
  // at 98. In the reset case the close at 105 sets the count to 0, and 102 and 99 are then
  // crossings one and two, which inverts on candle 6.
  const Case cases[] = {
      {"a bullish candle closes inside", {{101, 103, 101, 102}, {102, 102, 96, 97}}, 2, {}},
      {"three bearish closes inside",
       {kInsideDown, {103, 103, 101, 102}, {102, 102, 101, 101}, {101, 101, 97, 98}},
       2,
       {}},
      {"two bearish closes, the second below", {kInsideDown, kBelow}, 2, {BearishZone(4)}},
      {"the same with one crossing candle allowed", {kInsideDown, kBelow}, 1, {}},
      {"a close back above resets the count",
       {kInsideDown, {103, 106, 101, 105}, {105, 105, 102, 102}, {102, 102, 98, 99}},
       2,
       {BearishZone(6)}},
      {"a close back above whose low reached the bottom ends the tracking",
       {kInsideDown, {103, 106, 100, 105}, {105, 105, 102, 102}, {102, 102, 98, 99}},
       2,
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Detect(BullishGapThen(c.after), Settings(c.max_crossing)), c.zones) << c.name;
  }
}

TEST(InverseFvgIndicatorTest, AGapTooOldIsDroppedDuringItsCrossing) {
  // The gap's third candle is candle 2; the crossing ends on candle 4.
  for (const auto& [max_age, inverts] : {std::pair{2, true}, std::pair{1, false}}) {
    InverseFvgSettings settings = Settings();
    settings.MaxAgeCandles = max_age;
    EXPECT_EQ(Detect(BullishGapThen({kInsideDown, kBelow}), settings).size(), inverts ? 1u : 0u)
        << max_age;
  }
}

TEST(InverseFvgIndicatorTest, TheHeightTestComparesWithTheRangesBeforeTheGap) {
  struct Case {
    int before;  // candles of a range of 10 ticks before the gap's three candles
    int gap;     // ticks
    double max_gap_atr;
    bool inverts;
  };
  const Case cases[] = {
      // Third candle 16: at most 0.6 x the mean range of candles 0 to 13, 6 ticks.
      {14, 6, 0.6, true},
      {14, 7, 0.6, false},
      {14, 7, 0, true},
      // Third candle 15: no test yet.
      {13, 7, 0.6, true},
  };
  for (const Case& c : cases) {
    std::vector<TickBar> bars(static_cast<size_t>(c.before), TickBar{100, 105, 95, 100});
    // The gap's first candle is narrower, so a window one candle late would show.
    bars.push_back({100, 101, 99, 100});
    bars.push_back({101, 108, 101, 107});
    // The low lies the wanted number of ticks above 101, the high of the gap's first candle.
    bars.push_back({109, 110, 101 + c.gap, 109});
    // Closes at 98, below the gap's bottom of 101, so a gap that passed the height test inverts
    // here at once.
    bars.push_back({109, 109, 98, 98});
    InverseFvgSettings settings = Settings();
    settings.MaxGapAtr = c.max_gap_atr;
    EXPECT_EQ(Detect(Candles(bars), settings).size(), c.inverts ? 1u : 0u)
        << c.before << " " << c.gap << " " << c.max_gap_atr;
  }
}

TEST(InverseFvgIndicatorTest, OnlyACloseBackThroughTheBandEndsAZone) {
  // Candle 4's wick reaches above the zone; candle 5 closes above it.
  const std::vector<FootprintCandle> candles =
      BullishGapThen({{106, 106, 98, 99}, {99, 110, 99, 103}, {103, 106, 102, 105}});
  InverseFvgSettings settings = Settings();
  settings.ShowEnded = true;
  // Without candle 5 the last close is 103, not above the top of 104, so the wick up to 110 leaves
  // the zone open.
  std::vector<FootprintCandle> until_wick(candles.begin(), candles.end() - 1);
  EXPECT_EQ(Detect(until_wick, settings), std::vector<InverseFairValueGap>{BearishZone(3)});
  EXPECT_EQ(Detect(candles, settings), std::vector<InverseFairValueGap>{BearishZone(3, T(5))});
  EXPECT_TRUE(Detect(candles).empty());  // ShowEnded off
}

// The inverse gap search written as plain walks over the lists, the way it reads; without the
// height test.
std::vector<InverseFairValueGap> WalkLists(const std::vector<FootprintCandle>& candles,
                                           const InverseFvgSettings& settings) {
  // A gap still waiting for its inversion. `third` is the index of its third candle, from which
  // its age counts, and `crossings` counts the crossing candles in a row.
  struct Gap {
    int direction;
    double bottom;
    double top;
    int third;
    int crossings = 0;
  };
  std::vector<InverseFairValueGap> active;
  std::vector<InverseFairValueGap> ended;
  std::vector<Gap> tracked;
  // Half a tick lets a gap of one tick pass, while rounding errors cannot turn touching prices
  // into a gap.
  const double threshold = 0.5 * kQuarter;
  for (int i = 0; i < static_cast<int>(candles.size()); ++i) {
    const FootprintCandle& c = candles[static_cast<size_t>(i)];
    // Walks from the newest to the oldest, so erasing an entry does not shift those still to come,
    // and zones that end on the same candle are stored newest first. Zones come before tracked
    // gaps, so a zone made on this candle is first tested on the next.
    for (int k = static_cast<int>(active.size()) - 1; k >= 0; --k) {
      InverseFairValueGap zone = active[static_cast<size_t>(k)];
      // A close exactly on the edge keeps the zone.
      if (zone.Direction >= 0 ? zone.Bottom > c.Close : c.Close > zone.Top) {
        zone.EndTime = c.OpenTime;
        ended.push_back(zone);
        active.erase(active.begin() + k);
      }
    }
    for (int k = static_cast<int>(tracked.size()) - 1; k >= 0; --k) {
      Gap& t = tracked[static_cast<size_t>(k)];
      bool drop = i - t.third > settings.MaxAgeCandles;
      bool crossing = false;
      bool counter = false;
      bool beyond = false;
      if (!drop && t.direction > 0) {
        // For a bullish gap a close exactly at the top is not a crossing. If the low of such a
        // candle still reached the bottom, the gap is filled and dropped. The other branch mirrors
        // this for a bearish gap.
        crossing = !(c.Close >= t.top);
        drop = !crossing && t.bottom >= c.Low;
        counter = c.Open > c.Close;
        beyond = t.bottom > c.Close;
      } else if (!drop) {
        crossing = !(t.bottom >= c.Close);
        drop = !crossing && c.High >= t.top;
        counter = c.Close > c.Open;
        beyond = c.Close > t.top;
      }
      if (!drop && !crossing) t.crossings = 0;
      if (!drop && crossing) {
        t.crossings += 1;
        // The limit is tested before the close beyond the gap: with a limit of 1, a second
        // crossing drops the gap even if it closes right through it.
        drop = !counter || t.crossings > settings.MaxCrossingCandles;
        if (!drop && beyond) {
          active.push_back({-t.direction, t.bottom, t.top, c.OpenTime, std::nullopt,
                            candles[static_cast<size_t>(t.third - 1)].OpenTime});
          // An inverted gap is no longer tracked, so it yields at most one zone.
          drop = true;
        }
      }
      if (drop) tracked.erase(tracked.begin() + k);
    }
    // A gap needs the candle two places back. It is added after the tracking step, so its third
    // candle is not tested against it.
    if (i >= 2) {
      const FootprintCandle& a = candles[static_cast<size_t>(i - 2)];
      if (c.Low - a.High > threshold) {
        tracked.push_back({1, a.High, c.Low, i});
      } else if (a.Low - c.High > threshold) {
        tracked.push_back({-1, c.High, a.Low, i});
      }
    }
  }
  // Ended zones come first in the order they ended, then the open ones in the order they were
  // made.
  ended.insert(ended.end(), active.begin(), active.end());
  return ended;
}

TEST(InverseFvgIndicatorTest, ZonesEndingTogetherEndNewestFirst) {
  InverseFvgSettings settings = Settings(3);
  // WalkLists returns ended zones whatever the settings say, so Detect must show them too.
  settings.ShowEnded = true;
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    std::vector<TickBar> bars;
    int close = 20'000;
    for (int i = 0; i < 3000; ++i) {
      const int open = close;
      close += static_cast<int>(random() % 21) - 10;
      // Values in braces are evaluated from left to right, so the high takes its random number
      // before the low and a seed repeats the same series.
      bars.push_back({open, std::max(open, close) + static_cast<int>(random() % 3),
                      std::min(open, close) - static_cast<int>(random() % 3), close});
    }
    const std::vector<FootprintCandle> candles = Candles(bars);
    const std::vector<InverseFairValueGap> zones = Detect(candles, settings);
    // Makes sure that the comparison below covers a fair number of zones and not two nearly empty
    // lists.
    ASSERT_GT(zones.size(), 50u);
    EXPECT_EQ(zones, WalkLists(candles, settings)) << seed;
  }
}

}  // namespace
}  // namespace vc::core
