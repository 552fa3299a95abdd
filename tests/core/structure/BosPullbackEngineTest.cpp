#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "TickCandles.h"
#include "core/structure/BosPullbackIndicator.h"

namespace vc::core {
namespace {

using test::kTickStart;

using Prices = test::PriceBar;

double T(int index) { return kTickStart + 60.0 * index; }

// Pivots of two candles on each side, a touch allowance of one point (4 ticks) and two
// untouched candles before a retest.
BosPullbackSettings Settings() {
  BosPullbackSettings settings;
  settings.LeftBars = 2;
  settings.RightBars = 2;
  settings.MinUntouchedBars = 2;
  return settings;
}

// A swing high of 105 at candle 2 (known at candle 4), broken by the close of candle 6; the move
// peaks at 108 on candle 7, stands two candles, comes back to 105 on candle 10 and closes beyond
// 108 on candle 11.
std::vector<Prices> BullishSetup() {
  return {
      {100, 101, 99, 100},      {101, 103, 100, 102},       {102, 105, 101, 103},
      {103, 104, 100, 101},     {101, 102, 99, 100},        {100, 104, 100, 104},
      {104, 107, 104, 106.5},   {106.5, 108, 106, 107.5},   {107.5, 107.75, 106, 106.5},
      {106.5, 107, 105.5, 106}, {106, 106.5, 104.5, 105.5}, {105.5, 108.5, 105.5, 108.25},
  };
}

std::vector<BosSetupResult> Setups(const std::vector<Prices>& prices,
                                   const BosPullbackSettings& settings = Settings()) {
  return BosPullbackIndicator::Engine(test::PriceCandles(prices), 0.25, settings).Run();
}

const BosSetupResult kConfirmed{.Direction = 1,
                                .Status = BosStatus::Confirmed,
                                .Reference = 105,
                                .ReferenceTime = T(2),
                                .Target = 108,
                                .ExtremeTime = T(7),
                                .RetestTime = T(10),
                                .EndTime = T(11)};

TEST(BosPullbackEngineTest, ABreakPullbackAndCloseBeyondTheExtremeConfirmTheSetup) {
  EXPECT_EQ(Setups(BullishSetup()), std::vector<BosSetupResult>{kConfirmed});

  // Before the completing candle the setup is reported open, up to the last candle.
  std::vector<Prices> prices = BullishSetup();
  prices.pop_back();
  BosSetupResult pullback = kConfirmed;
  pullback.Status = BosStatus::Pullback;
  pullback.EndTime = T(10);
  EXPECT_EQ(Setups(prices), std::vector<BosSetupResult>{pullback});
  prices.pop_back();
  BosSetupResult developing = pullback;
  developing.Status = BosStatus::Developing;
  developing.RetestTime = std::nullopt;
  developing.EndTime = T(9);
  EXPECT_EQ(Setups(prices), std::vector<BosSetupResult>{developing});
}

TEST(BosPullbackEngineTest, TooFewCandlesForASwingGiveNothing) {
  std::vector<Prices> prices = BullishSetup();
  prices.resize(4);  // fewer than LeftBars + RightBars + 1
  EXPECT_TRUE(Setups(prices).empty());
  EXPECT_TRUE(Setups({}).empty());
}

TEST(BosPullbackEngineTest, AnEqualNeighbourKeepsTheSwingAndAHigherOneCancelsIt) {
  struct Case {
    double neighbour_high;  // of candle 3
    double reference;
    double reference_time;
  };
  const Case cases[] = {{104, 105, T(2)}, {105, 105, T(2)}, {105.25, 105.25, T(3)}};
  for (const Case& c : cases) {
    std::vector<Prices> prices = BullishSetup();
    prices[3].High = c.neighbour_high;
    const std::vector<BosSetupResult> results = Setups(prices);
    ASSERT_EQ(results.size(), 1u) << c.neighbour_high;
    EXPECT_EQ(results[0].Reference, c.reference) << c.neighbour_high;
    EXPECT_EQ(results[0].ReferenceTime, c.reference_time) << c.neighbour_high;
  }
}

TEST(BosPullbackEngineTest, ABreakNeedsACloseBeyondTheExtensionAfterACloseAtOrBelowTheSwing) {
  struct Case {
    const char* name;
    double close5;
    double close6;
    bool opens;
  };
  const Case cases[] = {
      {"exactly one tick beyond", 104, 105.25, false},
      {"two ticks beyond", 104, 105.5, true},
      {"previous close already beyond", 105.25, 106.5, false},
      {"previous close at the swing", 105, 106.5, true},
  };
  for (const Case& c : cases) {
    std::vector<Prices> prices = BullishSetup();
    prices[5] = {100, c.close5, 100, c.close5};
    prices[6].Close = c.close6;
    const std::vector<BosSetupResult> results = Setups(prices);
    EXPECT_EQ(!results.empty(), c.opens) << c.name;
    if (!results.empty()) {
      EXPECT_EQ(results[0].Reference, 105) << c.name;
    }
  }
}

TEST(BosPullbackEngineTest, ATouchBeforeTheExtremeHasStoodRestartsTheUntouchedCount) {
  struct Case {
    const char* name;
    bool early_touch;  // candle 8, one candle after the extreme, reaches 105
    int min_untouched;
    BosStatus status;
    std::optional<double> retest;
  };
  const Case cases[] = {
      {"no early touch", false, 2, BosStatus::Confirmed, T(10)},
      {"early touch", true, 2, BosStatus::Developing, std::nullopt},
      {"early touch, no untouched candles needed", true, 0, BosStatus::Confirmed, T(10)},
  };
  for (const Case& c : cases) {
    std::vector<Prices> prices = BullishSetup();
    if (c.early_touch) prices[8].Low = 104.5;
    BosPullbackSettings settings = Settings();
    settings.MinUntouchedBars = c.min_untouched;
    const std::vector<BosSetupResult> results = Setups(prices, settings);
    ASSERT_EQ(results.size(), 1u) << c.name;
    EXPECT_EQ(results[0].Status, c.status) << c.name;
    EXPECT_EQ(results[0].RetestTime, c.retest) << c.name;
  }
}

TEST(BosPullbackEngineTest, ACandleThatTouchesTheLevelAndClosesBeyondTheExtremeDoesNotComplete) {
  // Candle 10 reaches down to 105 and closes above 108: its high is the new extreme, which has
  // not stood yet, so the touch is no retest and nothing completes.
  std::vector<Prices> prices = BullishSetup();
  prices[10] = {106, 108.5, 104.5, 108.25};
  BosSetupResult developing = kConfirmed;
  developing.Status = BosStatus::Developing;
  developing.Target = 108.5;
  developing.ExtremeTime = T(10);
  developing.RetestTime = std::nullopt;
  EXPECT_EQ(Setups(prices), std::vector<BosSetupResult>{developing});
}

TEST(BosPullbackEngineTest, ACloseBackThroughTheReferenceBeyondTheAllowanceDropsTheSetup) {
  for (const auto& [close, kept] : {std::pair{104.0, true}, std::pair{103.75, false}}) {
    std::vector<Prices> prices = BullishSetup();
    prices[10] = {106, 106.5, 103.5, close};
    const std::vector<BosSetupResult> results = Setups(prices);
    ASSERT_EQ(results.size(), kept ? 1u : 0u) << close;
    if (kept) {
      EXPECT_EQ(results[0], kConfirmed) << close;
    }
  }
}

TEST(BosPullbackEngineTest, ASetupWaitsMaxWaitBarsCandlesAfterItsBreak) {
  BosPullbackSettings settings = Settings();
  settings.MaxWaitBars = 3;
  std::vector<Prices> prices = BullishSetup();
  prices.resize(10);  // the break on candle 6, candle 9 is the third after it
  EXPECT_EQ(Setups(prices, settings).size(), 1u);
  prices = BullishSetup();
  prices.resize(11);
  EXPECT_TRUE(Setups(prices, settings).empty());
}

TEST(BosPullbackEngineTest, AConfirmationWinsOverABreakInItsDirectionOnTheSameCandle) {
  // Candle 10 closes at the swing of 105 and candle 11 closes far above it: a break of 105.
  std::vector<Prices> prices = BullishSetup();
  prices[10].Close = 105;
  prices[11].Close = 108.5;
  EXPECT_EQ(Setups(prices).size(), 1u);
  EXPECT_EQ(Setups(prices)[0].Status, BosStatus::Confirmed);

  // Without the retest nothing completes, nothing retires the swing of 108 at candle 7, and
  // candle 11 opens a second setup on it.
  BosPullbackSettings settings = Settings();
  settings.MinUntouchedBars = 10;
  const std::vector<BosSetupResult> results = Setups(prices, settings);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].Status, BosStatus::Developing);
  EXPECT_EQ(results[1].Status, BosStatus::Developing);
  EXPECT_EQ(results[1].Target, 108.5);
}

TEST(BosPullbackEngineTest, ABullishBreakDropsTheBearishSetups) {
  // A swing low of 96 at candle 2, broken by candle 5; a swing high of 99 at candle 4 (level
  // with candle 2's high), which candle 8 may break. A wide allowance keeps the bearish setup
  // alive through candle 8's close.
  const auto prices = [](double close8) {
    return std::vector<Prices>{
        {100, 101, 99, 100},  {100, 100.5, 98, 99},   {99, 99, 96, 97},
        {97, 98.5, 96.5, 98}, {98, 99, 97, 98.5},     {98.5, 98.5, 95, 95.5},
        {95.5, 96, 94, 94.5}, {94.5, 97, 94.5, 96.5}, {96.5, 99.5, 96, close8},
    };
  };
  BosPullbackSettings settings = Settings();
  settings.TouchTicks = 40;
  std::vector<BosSetupResult> results = Setups(prices(99.25), settings);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].Direction, -1);
  EXPECT_EQ(results[0].Reference, 96);
  EXPECT_EQ(results[0].Target, 94);

  results = Setups(prices(99.5), settings);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].Direction, 1);
  EXPECT_EQ(results[0].Reference, 99);
  EXPECT_EQ(results[0].ReferenceTime, T(4));
}

TEST(BosPullbackEngineTest, TheExtremeOfACompletedSetupCannotBeBrokenAgain) {
  // After the completion on candle 11, the swing high of 108 (candle 7) is a retired level:
  // candle 13 closing above it after a close below it opens nothing.
  std::vector<Prices> prices = BullishSetup();
  prices.push_back({108.25, 108.5, 107, 107.5});
  prices.push_back({107.5, 109, 107.5, 108.75});
  EXPECT_EQ(Setups(prices), std::vector<BosSetupResult>{kConfirmed});

  // Without the completion the same candle breaks it.
  BosPullbackSettings settings = Settings();
  settings.MinUntouchedBars = 10;
  const std::vector<BosSetupResult> results = Setups(prices, settings);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].Reference, 108);
  EXPECT_EQ(results[1].ReferenceTime, T(7));
}

TEST(BosPullbackEngineTest, ANegativeRightBarsActsAsZero) {
  // A random walk with setups of every kind.
  std::mt19937 random(4);
  std::vector<Prices> prices;
  double close = 5000;
  for (int i = 0; i < 400; ++i) {
    const double open = close;
    close += 0.25 * (static_cast<int>(random() % 17) - 8);
    prices.push_back({open, std::max(open, close) + 0.25 * static_cast<int>(random() % 4),
                      std::min(open, close) - 0.25 * static_cast<int>(random() % 4), close});
  }
  BosPullbackSettings negative = Settings();
  negative.RightBars = -3;
  BosPullbackSettings zero = Settings();
  zero.RightBars = 0;
  // Known on its own candle, a swing high is the breaking candle itself whenever a close
  // clears the previous swings: no setup opens.
  EXPECT_TRUE(Setups(prices, zero).empty());
  EXPECT_TRUE(Setups(prices, negative).empty());
  negative.RightBars = 1;
  EXPECT_FALSE(Setups(prices, negative).empty());
  negative.RightBars = -3;
  negative.LeftBars = -3;  // a negative left side reaches no candle before the list either
  EXPECT_NO_THROW(Setups(prices, negative));
}

TEST(BosPullbackEngineTest, TheDominantSwingSkipsRetiredLevelsAndKeepsTheEarlierOnATie) {
  using Engine = BosPullbackIndicator::Engine;
  const std::vector<BosPullbackIndicator::Swing> swings = {
      {105, 2, T(2)}, {108, 7, T(7)}, {108, 9, T(9)}, {101, 12, T(12)}};
  EXPECT_EQ(Engine::DominantSwing(swings, {}, true), swings[1]);
  EXPECT_EQ(Engine::DominantSwing(swings, {}, false), swings[3]);
  const std::vector<BosPullbackIndicator::RetiredLevel> by_time = {{T(7), 107, 11}};
  EXPECT_EQ(Engine::DominantSwing(swings, by_time, true), swings[2]);
  const std::vector<BosPullbackIndicator::RetiredLevel> by_level = {{T(1), 108, 11}};
  EXPECT_EQ(Engine::DominantSwing(swings, by_level, true), swings[0]);
  EXPECT_EQ(Engine::DominantSwing({}, {}, true), std::nullopt);
}

}  // namespace
}  // namespace vc::core
