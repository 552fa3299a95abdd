#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "TickCandles.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/RangeDetectorIndicator.h"

namespace vc::core {
namespace {

using test::kTickStart;

using Prices = test::PriceBar;

double TimeOf(int index) { return kTickStart + 60.0 * index; }

constexpr Prices kWide{100, 105, 95, 100};   // a range of 10, as wide as the average after it
constexpr Prices kQuiet{100, 101, 99, 100};  // compressed once the average is wide

// Four wide candles (the average true range is 10 at candle 3), then compressed candles 4 to 7
// whose highest high is 101.5 and lowest low 98.75, then `inside` more quiet candles.
std::vector<Prices> CompressionRun(int inside = 0) {
  std::vector<Prices> prices = {kWide, kWide, kWide, kWide};
  prices.push_back({100, 101, 99, 100});
  prices.push_back({100, 101.5, 99, 100});
  prices.push_back({100, 101, 98.75, 100});
  prices.push_back({100, 101, 99, 100});
  for (int i = 0; i < inside; ++i) prices.push_back(kQuiet);
  return prices;
}

RangeDetectorSettings KeepEvery() {
  RangeDetectorSettings settings;
  settings.MinFavourableTouches = 0;
  return settings;
}

TEST(RangeDetectorIndicatorTest, TheAverageTrueRangeStartsOnTheFourthCandle) {
  const std::vector<double> atr4 = RangeDetectorIndicator::WilderAverage(
      RangeDetectorIndicator::TrueRanges(test::PriceCandles({kWide, kWide, kWide, kWide, kQuiet})),
      4);
  ASSERT_EQ(atr4.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(atr4[static_cast<size_t>(i)])) << i;
  EXPECT_EQ(atr4[3], 10);
  EXPECT_EQ(atr4[4], 8);
}

TEST(RangeDetectorIndicatorTest, AGapInTheValuesRestartsTheAverageWithAFreshMean) {
  const double nan = std::nan("");
  const std::vector<double> values = {1, 2, 3, nan, 4, 6, 8, 10};
  const std::vector<double> average = RangeDetectorIndicator::WilderAverage(values, 2);
  const std::vector<double> expected = {nan, 1.5, 2.25, nan, nan, 5, 6.5, 8.25};
  ASSERT_EQ(average.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(average[i] == expected[i] || (std::isnan(average[i]) && std::isnan(expected[i])))
        << i << ": " << average[i];
  }
  // A period below 1 acts as 1: the values themselves.
  const std::vector<double> single = RangeDetectorIndicator::WilderAverage(values, 0);
  EXPECT_EQ(single[7], 10);
  EXPECT_TRUE(std::isnan(single[3]));
  EXPECT_EQ(RangeDetectorIndicator::WilderAverage(values, -5)[4], 4);
}

TEST(RangeDetectorIndicatorTest, ACompressionRunIsCommittedOnItsFourthCandleAndFollowed) {
  // Candles 0 to 2 are compressed in shape but have no average yet, and candle 3's range
  // equals the average: none of them starts the run.
  std::vector<Prices> prices = CompressionRun();
  std::vector<DetectedRange> ranges =
      RangeDetectorIndicator::Detect(test::PriceCandles(prices), KeepEvery());
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0], (DetectedRange{4, 7, 101.5, 98.75, true}));
  prices.pop_back();
  EXPECT_TRUE(RangeDetectorIndicator::Detect(test::PriceCandles(prices), KeepEvery()).empty());

  // The range grows while closes stay inside and ends on the first close outside.
  prices = CompressionRun(3);
  prices.push_back({100, 103, 99, 102});
  prices.push_back(kQuiet);
  ranges = RangeDetectorIndicator::Detect(test::PriceCandles(prices), KeepEvery());
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0], (DetectedRange{4, 11, 101.5, 98.75, false}));
}

TEST(RangeDetectorIndicatorTest, AWickEndsARangeOnlyUnderWickInvalidation) {
  std::vector<Prices> prices = CompressionRun(1);
  prices.push_back({100, 102, 99, 100.5});  // a wick above the top, the close back inside
  prices.push_back(kQuiet);
  for (const auto& [invalidation, active, last] :
       {std::tuple{"wick", false, 9}, std::tuple{"close", true, 10},
        std::tuple{"WICK", true, 10}}) {
    RangeDetectorSettings settings = KeepEvery();
    settings.Invalidation = invalidation;
    const std::vector<DetectedRange> ranges =
        RangeDetectorIndicator::Detect(test::PriceCandles(prices), settings);
    ASSERT_EQ(ranges.size(), 1u) << invalidation;
    EXPECT_EQ(ranges[0].IsActive, active) << invalidation;
    EXPECT_EQ(ranges[0].LastIndex, last) << invalidation;
  }
}

TEST(RangeDetectorIndicatorTest, ASecondRunOverlappingTheActiveRangeWidensItUnlessMergingIsOff) {
  // After the first range, a candle with a wide body inside it breaks the run; then a second
  // run of four compressed candles reaching `high`.
  const auto with_second_run = [](double high) {
    std::vector<Prices> prices = CompressionRun();
    prices.push_back({99.25, 101, 99, 100.75});
    for (int i = 0; i < 4; ++i) prices.push_back({100, high, 99.5, 100});
    return test::PriceCandles(prices);
  };
  struct Case {
    const char* name;
    bool merge;
    double second_high;
    std::vector<DetectedRange> ranges;
  };
  const Case cases[] = {
      {"merged", true, 102, {{4, 12, 102, 98.75, true}}},
      // The first range is no longer followed once the second is committed.
      {"apart", false, 102, {{4, 11, 101.5, 98.75, true}, {9, 12, 102, 99.5, true}}},
      // The second run's top equals the current one: its candidate stays pending.
      {"same top", false, 101.5, {{4, 12, 101.5, 98.75, true}}},
  };
  for (const Case& c : cases) {
    RangeDetectorSettings settings = KeepEvery();
    settings.MergeOverlap = c.merge;
    EXPECT_EQ(RangeDetectorIndicator::Detect(with_second_run(c.second_high), settings), c.ranges)
        << c.name;
  }
}

TEST(RangeDetectorIndicatorTest, AVisualBoxIsOfferedTwentyOneCandlesAfterItsSeed) {
  // Tiny candles, then candle 5 seeds a taller box that price keeps to.
  std::vector<Prices> prices(5, Prices{100, 100.5, 99.5, 100});
  for (int i = 5; i < 27; ++i) prices.push_back(kQuiet);
  RangeDetectorSettings settings = KeepEvery();
  settings.DetectionMode = "visual";
  std::vector<DetectedRange> ranges =
      RangeDetectorIndicator::Detect(test::PriceCandles(prices), settings);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0], (DetectedRange{4, 26, 101, 99, true}));
  prices.pop_back();
  EXPECT_TRUE(RangeDetectorIndicator::Detect(test::PriceCandles(prices), settings).empty());

  settings.DetectionMode = "Visual";  // modes are compared exactly
  EXPECT_TRUE(
      RangeDetectorIndicator::Detect(test::PriceCandles(CompressionRun()), settings).empty());
  settings.DetectionMode = std::nullopt;
  EXPECT_TRUE(
      RangeDetectorIndicator::Detect(test::PriceCandles(CompressionRun()), settings).empty());
}

// A random walk whose moves shrink to a tick every other 40 candles, so that ranges form.
std::vector<FootprintCandle> Walk(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Prices> prices;
  double close = 5000;
  for (int i = 0; i < count; ++i) {
    const bool quiet = (i / 40) % 2 == 1;
    const int reach = quiet ? 2 : 12;
    const double open = close;
    close += 0.25 * (static_cast<int>(random() % static_cast<unsigned>(2 * reach + 1)) - reach);
    if (!quiet) close += 0.5;  // trending between the quiet stretches
    const double high = std::max(open, close) + 0.25 * static_cast<int>(random() % 4);
    const double low = std::min(open, close) - 0.25 * static_cast<int>(random() % 4);
    prices.push_back({open, high, low, close});
  }
  return test::PriceCandles(prices);
}

TEST(RangeDetectorIndicatorTest, TheFirstAdxValueNeedsLengthPlusSmoothingCandles) {
  const std::vector<double> adx = RangeDetectorIndicator::Adx(Walk(40, 3), 10, 10);
  ASSERT_EQ(adx.size(), 40u);
  for (int i = 0; i < 19; ++i) EXPECT_TRUE(std::isnan(adx[static_cast<size_t>(i)])) << i;
  for (int i = 19; i < 40; ++i) {
    EXPECT_GE(adx[static_cast<size_t>(i)], 0) << i;
    EXPECT_LE(adx[static_cast<size_t>(i)], 100) << i;
  }
}

// Closes rising from 100 to 110 over candles 0 to 10, then a range 108-112 from candle 10 whose
// candles reach its top in the given pattern.
std::vector<FootprintCandle> AfterARise(const std::vector<bool>& touches) {
  std::vector<Prices> prices;
  for (int i = 0; i <= 10; ++i) prices.push_back({100.0 + i, 110, 100, 100.0 + i});
  for (const bool touch : touches) prices.push_back({110, touch ? 111.75 : 111, 108, 110});
  return test::PriceCandles(prices);
}

TEST(RangeDetectorIndicatorTest, TouchesOnTheImpulseSideCountOncePerRun) {
  const RangeDetectorSettings settings;  // tolerance 10 % of the height: a high of 111.6
  const DetectedRange range{10, 16, 112, 108, true};
  // Candle 10 itself reaches 110 only; then touch, touch, none, touch, none, touch.
  const std::vector<FootprintCandle> candles = AfterARise({true, true, false, true, false, true});
  EXPECT_EQ(RangeDetectorIndicator::ImpulseDirection(candles, range, 10), 1);
  EXPECT_EQ(RangeDetectorIndicator::FavourableTouches(candles, range, settings), 3);
  // Only up to the range's last candle.
  EXPECT_EQ(RangeDetectorIndicator::FavourableTouches(candles, {10, 14, 112, 108, true}, settings),
            2);
  // A range that starts the list, or after flat closes, has no direction and no touch.
  EXPECT_EQ(RangeDetectorIndicator::ImpulseDirection(candles, {0, 16, 112, 108, true}, 10), 0);
  EXPECT_EQ(RangeDetectorIndicator::FavourableTouches(candles, {0, 16, 112, 108, true}, settings),
            0);
  EXPECT_EQ(RangeDetectorIndicator::ImpulseDirection(candles, {12, 16, 112, 108, true}, 2), 0);
  // A negative look-back acts as 0 rather than reading closes past the list's end.
  EXPECT_EQ(RangeDetectorIndicator::ImpulseDirection(candles, {14, 16, 112, 108, true}, -5), 0);
}

TEST(RangeDetectorIndicatorTest, OnlyRangesWithEnoughTouchesAreKeptUnlessTheMinimumIsZero) {
  // The compression run follows flat closes: no impulse, no touch.
  const std::vector<FootprintCandle> candles = test::PriceCandles(CompressionRun());
  EXPECT_TRUE(RangeDetectorIndicator::Detect(candles, RangeDetectorSettings{}).empty());
  EXPECT_EQ(RangeDetectorIndicator::Detect(candles, KeepEvery()).size(), 1u);
}

std::vector<FootprintCandle> WithLevels(std::vector<FootprintCandle> candles) {
  // Inside the range 98.75-101.5 (395 to 406 ticks): 5 bought and 3 sold; outside it more.
  candles[5].AddLevelVolume(400, 4, 1);
  candles[6].AddLevelVolume(406, 1, 2);
  candles[6].AddLevelVolume(407, 50, 0);
  candles[2].AddLevelVolume(400, 0, 50);  // before the range
  return candles;
}

TEST(RangeDetectorIndicatorTest, TheBoxIsSplitByTheVolumeBoughtAndSoldInsideIt) {
  const std::vector<FootprintCandle> candles = WithLevels(test::PriceCandles(CompressionRun(2)));
  const DetectedRange range{4, 9, 101.5, 98.75, true};
  EXPECT_EQ(RangeDetectorIndicator::DeltaVolume(candles, range, 0.25),
            (RangeDetectorIndicator::RangeVolume{5, 3}));

  const RangeDetectorSettings settings;
  OverlayPtr overlay =
      RangeDetectorIndicator::BuildOverlay(candles, {&range, 1}, settings, 0.25, 60);
  const double split = 98.75 + 2.75 * 0.625;
  ASSERT_EQ(overlay->Zones.size(), 2u);
  EXPECT_EQ(overlay->Zones[0],
            (Zone{TimeOf(4), std::nullopt, 98.75, split, "#7f26a69a", "#00000000", "63%"}));
  EXPECT_EQ(overlay->Zones[1],
            (Zone{TimeOf(4), std::nullopt, split, 101.5, "#7fef5350", "#00000000", "37%"}));
  EXPECT_TRUE(overlay->Segments.empty());

  RangeDetectorSettings unlabelled;
  unlabelled.ShowDeltaPercent = false;
  overlay = RangeDetectorIndicator::BuildOverlay(candles, {&range, 1}, unlabelled, 0.25, 60);
  EXPECT_EQ(overlay->Zones[0].Label, "");
  EXPECT_EQ(overlay->Zones[1].Label, "");

  // Without footprint detail, or with the split off, one grey box.
  const Zone grey{TimeOf(4), std::nullopt, 98.75, 101.5, "#66808080", "#00000000", ""};
  overlay = RangeDetectorIndicator::BuildOverlay(test::PriceCandles(CompressionRun(2)), {&range, 1},
                                                 settings, 0.25, 60);
  EXPECT_EQ(overlay->Zones, std::vector<Zone>{grey});
  RangeDetectorSettings no_delta;
  no_delta.ShowDelta = false;
  overlay = RangeDetectorIndicator::BuildOverlay(candles, {&range, 1}, no_delta, 0.25, 60);
  EXPECT_EQ(overlay->Zones, std::vector<Zone>{grey});
}

TEST(RangeDetectorIndicatorTest, BandsRunToTheRangesEndOrOneCandlePastTheLastOne) {
  const std::vector<FootprintCandle> candles = test::PriceCandles(CompressionRun(4));
  RangeDetectorSettings settings;
  settings.ShowDelta = false;
  settings.ShowBands = true;
  settings.ShowBand2 = true;
  const std::vector<DetectedRange> ranges = {{4, 9, 102, 100, false}, {10, 11, 101, 99, true}};
  const OverlayPtr overlay =
      RangeDetectorIndicator::BuildOverlay(candles, ranges, settings, 0.25, 60);
  ASSERT_EQ(overlay->Zones.size(), 2u);
  EXPECT_EQ(overlay->Zones[0].EndTime, TimeOf(9));
  EXPECT_EQ(overlay->Zones[1].EndTime, std::nullopt);
  const auto band = [](double start, double end, double price, const char* color) {
    return Segment{start, price, end, price, color, 1, true, ""};
  };
  const std::vector<Segment> expected = {
      band(TimeOf(4), TimeOf(9), 104, "#ccef5350"),
      band(TimeOf(4), TimeOf(9), 98, "#cc26a69a"),
      band(TimeOf(4), TimeOf(9), 107, "#ccef5350"),
      band(TimeOf(4), TimeOf(9), 95, "#cc26a69a"),
      band(TimeOf(10), TimeOf(11) + 60, 103, "#ccef5350"),
      band(TimeOf(10), TimeOf(11) + 60, 97, "#cc26a69a"),
      band(TimeOf(10), TimeOf(11) + 60, 106, "#ccef5350"),
      band(TimeOf(10), TimeOf(11) + 60, 94, "#cc26a69a"),
  };
  EXPECT_EQ(overlay->Segments, expected);

  // Only the last ShowLastZones ranges are drawn; none at 0 or below.
  settings.ShowLastZones = 1;
  EXPECT_EQ(RangeDetectorIndicator::BuildOverlay(candles, ranges, settings, 0.25, 60)->Zones.size(),
            1u);
  settings.ShowLastZones = -1;
  EXPECT_TRUE(RangeDetectorIndicator::BuildOverlay(candles, ranges, settings, 0.25, 60)->IsEmpty());
  EXPECT_TRUE(RangeDetectorIndicator::BuildOverlay({}, ranges, settings, 0.25, 60)->IsEmpty());
}

TEST(RangeDetectorIndicatorTest, SettingsOutsideTheirRangeActAsTheNearestUsableValue) {
  struct Case {
    const char* name;
    const char* mode;
    std::function<void(RangeDetectorSettings&, int)> set;
    int clamped;
    bool finds = true;
  };
  const Case cases[] = {
      // A length of 1 keeps the ADX high: a higher threshold lets ranges form.
      {"AdxLength", "adx",
       [](RangeDetectorSettings& s, int v) {
         s.AdxLength = v;
         s.AdxThreshold = 70;
       },
       1},
      {"AdxSmoothing", "adx", [](RangeDetectorSettings& s, int v) { s.AdxSmoothing = v; }, 1},
      {"MinCompressedCandles", "candles",
       [](RangeDetectorSettings& s, int v) { s.MinCompressedCandles = v; }, 1},
      // Without a look-back no range has an impulse, so none has a touch.
      {"ImpulseLookback", "candles", [](RangeDetectorSettings& s, int v) { s.ImpulseLookback = v; },
       0, false},
      {"MinCandlesInRange", "visual",
       [](RangeDetectorSettings& s, int v) { s.MinCandlesInRange = v; }, 0},
  };
  const std::vector<FootprintCandle> candles = Walk(600, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RangeDetectorSettings settings;
    settings.DetectionMode = c.mode;
    settings.MinFavourableTouches = 1;
    c.set(settings, c.clamped);
    const std::vector<DetectedRange> expected = RangeDetectorIndicator::Detect(candles, settings);
    EXPECT_EQ(!expected.empty(), c.finds);
    for (const int value : {0, -5}) {
      c.set(settings, value);
      EXPECT_EQ(RangeDetectorIndicator::Detect(candles, settings), expected) << value;
    }
  }
}

TEST(RangeDetectorIndicatorTest, TheClosedPartDrawsTheRangesOfTheClosedCandles) {
  std::vector<Prices> prices = CompressionRun(2);
  prices.push_back({100, 110, 100, 110});  // forming: would end the range
  const std::vector<FootprintCandle> candles = WithLevels(test::PriceCandles(prices));
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const OverlayPtr overlay = RangeDetectorIndicator().ComputeClosed(input, KeepEvery());
  ASSERT_EQ(overlay->Zones.size(), 2u);
  EXPECT_EQ(overlay->Zones[0].EndTime, std::nullopt);
  EXPECT_EQ(overlay->Zones[0].Label, "63%");
}

}  // namespace
}  // namespace vc::core
