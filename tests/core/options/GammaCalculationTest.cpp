/*
 * Checks how option contracts become dealer-style gamma levels: walls, crossings, the profile over
 * price and the regime. SelectPositions filters a chain and fixes each contract's time to expiry;
 * the positions are then summed into strike buckets and evaluated along a price grid, and the
 * levels are read from those two tables. An ETF chain can join through a scale that maps its
 * strikes onto index prices, either in all levels or only in the large gamma list. Fixed dates and
 * a fixed noon make the expiry arithmetic repeatable. Most tests go through ComputeLevels, others
 * call a single stage to pin its edge cases.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/options/GammaCalculation.h"
#include "core/options/OptionChains.h"

namespace vc::core {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// GammaLevels; inside the unnamed namespace below it would not be found.
void PrintTo(const GammaLevels& levels, std::ostream* out) { *out << ToString(levels); }

namespace {

using namespace std::chrono;
using namespace GammaCalculation;

constexpr CalendarDate kToday = year(2025) / July / day(16);  // a Wednesday
constexpr CalendarDate kTomorrow = year(2025) / July / day(17);
constexpr CalendarDate kNextWeek = year(2025) / July / day(23);

// New York wall-clock time on kToday as an instant.
double TodayAt(int hour, int minute, int second = 0) {
  // The wall-clock time is converted with New York's offset on that date, so the tests can state
  // the 16:00 expiry as it is written locally.
  return OptionChains::EasternToUtc(local_days(kToday) + hours(hour) + minutes(minute) +
                                    seconds(second));
}

// Four hours before expiry on kToday, so contracts of that day would still count, and kNextWeek is
// 7 days and 4 hours away.
const double kNoon = TodayAt(12, 0);

// The defaults describe a contract that passes the filters used here, so a test names only the
// property it is about.
OptionContract Call(double strike, double open_interest = 100, CalendarDate expiry = kNextWeek,
                    double volatility = 0.2, std::string root = "SPXW") {
  return {std::move(root), expiry, true, strike, open_interest, volatility};
}

OptionContract Put(double strike, double open_interest = 100, CalendarDate expiry = kNextWeek,
                   double volatility = 0.2, std::string root = "SPXW") {
  return {std::move(root), expiry, false, strike, open_interest, volatility};
}

GammaLevelsSettings Settings(int32_t max_days = 30) {
  GammaLevelsSettings settings;
  settings.MaxDaysToExpiry = max_days;
  return settings;
}

GammaLevels Levels(const std::vector<OptionContract>& contracts, double spot = 6000,
                   const GammaLevelsSettings& settings = Settings()) {
  // No ETF chain, an ETF spot of 0 and a bucket step of 5; the final flag would let an ETF chain
  // into all levels and has no effect without one.
  return ComputeLevels(contracts, spot, kNoon, settings, std::nullopt, 0, 5, false);
}

TEST(GammaCalculationTest, DollarGammaMatchesTheClosedFormReference) {
  // Closed-form Black-Scholes gamma with r = q = 0, times S² × 100 × 0.01, worked out apart with
  // 50-digit decimal arithmetic.
  struct Row {
    double index_price, strike, volatility, years, scale, dollar_gamma;
  };
  // First row: the normal density at 0.1 is 0.396953; divided by 100 × 0.20 it gives a gamma of
  // 0.0198476, and times 100² × 100 × 0.01 that is 198.476.
  const Row rows[] = {
      {100, 100, 0.20, 1, 1, 198.4762737385059},  // d1 = 0.1
      {100, 110, 0.25, 0.5, 1, 203.8743674084453},
      {6000, 6000, 0.15, 1.0 / 365, 1, 304868.9134402133},
      {6000, 5900, 0.18, 7.0 / 365, 1, 75855.34155458400},
      {6000, 600, 0.15, 30.0 / 365, 0.1, 5564.875705801495},  // an ETF strike
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.strike);
    // The scale is the strike's unit relative to the index: 600 / 0.1 = 6000, so the last row
    // prices an ETF strike as an at-the-money index strike.
    Positions calls(row.scale);
    calls.Add(row.strike, row.years, row.volatility, 1, 1);
    Positions puts(row.scale);
    puts.Add(row.strike, row.years, row.volatility, 1, -1);
    // The tolerance is relative, since the expected values run from about 200 to 300,000.
    EXPECT_NEAR(calls.DollarGamma(0, row.index_price), row.dollar_gamma, row.dollar_gamma * 1e-9);
    EXPECT_NEAR(calls.SignedTotal(row.index_price), row.dollar_gamma, row.dollar_gamma * 1e-9);
    // The last argument of Add is the sign, so a put of the same size takes off from the total
    // what a call adds.
    EXPECT_NEAR(puts.SignedTotal(row.index_price), -row.dollar_gamma, row.dollar_gamma * 1e-9);

    ExposureTable table;
    AccumulateExposure(table, puts, row.index_price, 5);
    ASSERT_EQ(table.size(), 1u);
    const StrikeExposure& bucket = table.begin()->second;
    EXPECT_EQ(bucket.CallGex, 0);
    // The table stores the put side as a positive amount; the minus sign enters only when the net
    // of a bucket is formed.
    EXPECT_NEAR(bucket.PutGex, row.dollar_gamma, row.dollar_gamma * 1e-9);
    EXPECT_EQ(bucket.Strike, BucketOf(row.strike / row.scale, 5));
  }
  // No gamma without a price, rather than a NaN in every sum.
  Positions positions;
  positions.Add(6000, 0.1, 0.2, 1, 1);
  // Both a price of 0 and a negative one have no logarithm to work with, so they must give exactly
  // 0.
  EXPECT_EQ(positions.DollarGamma(0, 0), 0);
  EXPECT_EQ(positions.SignedTotal(-1), 0);
}

TEST(GammaCalculationTest, AnEmptyChainGivesNoLevels) {
  // The five contracts further down each break one condition: no open interest, no volatility, an
  // expiry on the day before, negative open interest, and an expiry more than 30 days away. The
  // spot is still reported in each case.
  EXPECT_EQ(Levels({}), GammaLevels{.Spot = 6000});
  // Contracts that cannot count are as good as none.
  EXPECT_EQ(Levels({Call(6100, 0), Call(6100, 100, kNextWeek, 0),
                    Call(6100, 100, year(2025) / July / day(15)), Call(6100, -5),
                    Call(6100, 100, year(2025) / September / 19)}),
            GammaLevels{.Spot = 6000});
}

TEST(GammaCalculationTest, ContractsExpireAt1600NewYorkTimeToTheSecond) {
  struct Case {
    CalendarDate expiry;
    int32_t max_days;
    double now;
    bool kept;
  };
  // The limit compares elapsed time, not calendar dates. At 15:59:59 tomorrow's expiry is 24 hours
  // and one second away and exceeds one day; at 16:00:00 it is exactly 24 hours and is kept.
  // Expiry itself works the other way round: at 16:00:00 sharp the contract is gone.
  const Case cases[] = {
      {kToday, 30, TodayAt(15, 59, 59), true},
      {kToday, 30, TodayAt(16, 0, 0), false},
      {kToday, 30, TodayAt(16, 0, 1), false},
      {kToday, 1, TodayAt(9, 30), true},
      // Tomorrow's expiry counts for one day from 16:00 on, when at most 24 hours remain.
      {kTomorrow, 1, TodayAt(15, 59, 59), false},
      {kTomorrow, 1, TodayAt(16, 0, 0), true},
      {kTomorrow, 1, TodayAt(20, 0), true},
      {kTomorrow, 2, TodayAt(9, 30), true},
      {kNextWeek, 7, TodayAt(15, 59, 59), false},
      {kNextWeek, 7, TodayAt(16, 0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.max_days) + " days at " + std::to_string(c.now));
    const std::vector<OptionContract> chain = {Call(6000, 100, c.expiry)};
    // The flag keeps AM-settled monthlies and the scale is 1, so only the expiry decides whether
    // the single contract remains.
    const Positions positions = SelectPositions(chain, c.now, c.max_days, true, 1);
    EXPECT_EQ(positions.Size(), c.kept ? 1u : 0u);
  }
  EXPECT_EQ(ExpiryInstantUtc(kToday), TodayAt(16, 0));
  EXPECT_DOUBLE_EQ(YearsToExpiry(kTomorrow, TodayAt(16, 0)), 1.0 / 365);
  // Winter: 16:00 New York is 21:00 UTC.
  EXPECT_EQ(ExpiryInstantUtc(year(2025) / December / 19),
            static_cast<double>(sys_seconds(sys_days(year(2025) / December / 19) + hours(21))
                                    .time_since_epoch()
                                    .count()));
}

TEST(GammaCalculationTest, SelectionKeepsChainOrderAndTheFixedTimeToExpiry) {
  const std::vector<OptionContract> chain = {Put(5900, 10, kTomorrow, 0.3), Call(6100, 20),
                                             Call(6050, 30, kTomorrow, 0.25)};
  const Positions positions = SelectPositions(chain, kNoon, 30, true, 0.1);
  ASSERT_EQ(positions.Size(), 3u);
  // The columns are parallel arrays read by index, so they must share the order of the chain;
  // sorting one of them would pair strikes with the wrong open interest.
  EXPECT_EQ(std::vector<double>(positions.Strikes().begin(), positions.Strikes().end()),
            (std::vector<double>{5900, 6100, 6050}));
  EXPECT_EQ(std::vector<double>(positions.Sign().begin(), positions.Sign().end()),
            (std::vector<double>{-1, 1, 1}));
  EXPECT_EQ(positions.OpenInterest()[1], 20);
  EXPECT_EQ(positions.Volatility()[2], 0.25);
  EXPECT_DOUBLE_EQ(positions.Years()[0], 28.0 / 24 / 365);  // noon to 16:00 the next day
  // Two contracts of the same expiry get the identical time, because it is measured once from the
  // given moment and then kept.
  EXPECT_EQ(positions.Years()[0], positions.Years()[2]);
  EXPECT_EQ(positions.Scale(), 0.1);
  // The stored strike stays in its own unit, and only IndexStrike applies the scale: 6100 / 0.1 =
  // 61000.
  EXPECT_DOUBLE_EQ(positions.IndexStrike(1), 61000);
}

TEST(GammaCalculationTest, AmSettledMonthliesLeaveOnlyTheIndexChain) {
  GammaLevelsSettings settings = Settings();
  settings.IncludeAmMonthly = false;
  const std::vector<OptionContract> index = {
      Call(6100, 100, kNextWeek, 0.2, "SPX"), Call(6100, 100, kNextWeek, 0.2, "SPXW"),
      Call(6100, 100, kNextWeek, 0.2, "NDX"), Call(6100, 100, kNextWeek, 0.2, "NDXP"),
      Call(6100, 100, kNextWeek, 0.2, "SPXQ")};
  const std::vector<OptionContract> etf = {Call(610, 100, kNextWeek, 0.2, "SPX"),
                                           Call(610, 100, kNextWeek, 0.2, "SPY")};
  // SPX and NDX are the AM-settled roots among the five, which leaves three contracts.
  EXPECT_EQ(SelectPositions(index, kNoon, 30, false, 1).Size(), 3u);
  EXPECT_EQ(SelectPositions(index, kNoon, 30, true, 1).Size(), 5u);
  const GammaLevels levels = ComputeLevels(index, 6000, kNoon, settings, etf, 600, 25, true);
  // Three index contracts plus both ETF ones: the filter is not applied to the ETF chain, even to
  // its contract with the root SPX. The final flag makes the ETF contracts count.
  EXPECT_EQ(levels.ContractsUsed, 5);
}

// An open interest for a call at strike b whose dollar gamma at spot equals, bit for bit, that
// of 100 calls at strike a.
double OpenInterestMatching(double a, double b, double spot) {
  // Both strikes use the same time and volatility, so only the strike and the open interest can
  // make the gammas differ.
  const double years = YearsToExpiry(kNextWeek, kNoon);
  Positions reference;
  reference.Add(a, years, 0.2, 100, 1);
  const double target = reference.DollarGamma(0, spot);
  Positions first;
  first.Add(b, years, 0.2, 100, 1);
  // Dollar gamma is proportional to open interest, so this ratio is already right up to rounding.
  double open_interest = 100 * target / first.DollarGamma(0, spot);
  for (int step = 0; step < 2000; ++step) {
    Positions candidate;
    candidate.Add(b, years, 0.2, open_interest, 1);
    const double gamma = candidate.DollarGamma(0, spot);
    if (gamma == target) return open_interest;
    // Moves by one representable double towards the target, up when the gamma is too small and
    // down when it is too large, until the results are identical.
    open_interest = std::nextafter(open_interest, gamma < target ? INFINITY : 0.0);
  }
  // Records the failure without leaving the function, since GoogleTest's fatal assertions cannot
  // be used in a function that returns a value.
  ADD_FAILURE() << "no open interest matches " << a << " at " << b;
  return 0;
}

TEST(GammaCalculationTest, WallsTakeTheLargestExposureInsideTheirBandsEdgesIncluded) {
  GammaLevelsSettings settings = Settings();
  settings.CallWallExclusionPercent = 1;   // 60 points above 6000
  settings.PutWallExclusionPercent = 0.5;  // 30 points below
  settings.WallMaxDistancePercent = 5;     // 300 points either way
  struct Case {
    std::vector<OptionContract> contracts;
    std::optional<double> call_wall;
    std::optional<double> put_wall;
  };
  // Calls may form a wall from 6060 to 6300 and puts from 5700 to 5970. The contracts with an open
  // interest of 1e6 lie 5 points outside these bands, so a bound that is off lets one of them win
  // over the single contract on the edge.
  const Case cases[] = {
      {{Call(6055, 1e6), Call(6060, 1), Call(6305, 1e6)}, 6060, std::nullopt},
      {{Call(6055, 1e6), Call(6300, 1), Call(6305, 1e6)}, 6300, std::nullopt},
      {{Put(5975, 1e6), Put(5970, 1), Put(5695, 1e6)}, std::nullopt, 5970},
      {{Put(5975, 1e6), Put(5700, 1), Put(5695, 1e6)}, std::nullopt, 5700},
      // Puts never make a call wall nor calls a put wall.
      {{Put(6100, 1e6), Call(5900, 1e6)}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const GammaLevels levels = Levels(c.contracts, 6000, settings);
    EXPECT_EQ(levels.CallWall, c.call_wall) << ToString(levels);
    EXPECT_EQ(levels.PutWall, c.put_wall) << ToString(levels);
  }
}

TEST(GammaCalculationTest, EqualExposuresMakeTheLowerStrikeTheLevel) {
  const GammaLevels calls =
      Levels({Call(6100), Call(6150, OpenInterestMatching(6100, 6150, 6000))});
  ASSERT_EQ(calls.Strikes.size(), 2u);
  // The tie has to hold bit for bit, otherwise the checks below would pass or fail on rounding and
  // not on the rule for ties.
  ASSERT_EQ(calls.Strikes[0].CallGex, calls.Strikes[1].CallGex);
  EXPECT_EQ(calls.CallWall, 6100);
  EXPECT_EQ(calls.AbsoluteGamma, 6100);
  const GammaLevels puts = Levels({Put(5800), Put(5900, OpenInterestMatching(5800, 5900, 6000))});
  ASSERT_EQ(puts.Strikes.size(), 2u);
  ASSERT_EQ(puts.Strikes[0].PutGex, puts.Strikes[1].PutGex);
  // For puts the lower strike is the one farther from the spot, which shows that ties go by strike
  // and not by distance.
  EXPECT_EQ(puts.PutWall, 5800);
  EXPECT_EQ(puts.AbsoluteGamma, 5800);
}

TEST(GammaCalculationTest, BucketsRoundHalvesToEven) {
  EXPECT_EQ(BucketOf(5000, 5), 5000);
  EXPECT_EQ(BucketOf(5002.5, 5), 5000);  // 1000.5 rounds to 1000
  EXPECT_EQ(BucketOf(5007.5, 5), 5010);  // 1001.5 rounds to 1002
  // 21012.5 / 25 is 840.5, which rounds to the even 840 and so to 21000.
  EXPECT_EQ(BucketOf(21012.5, 25), 21000);
  const GammaLevels levels = Levels({Call(5000), Put(5002.5), Call(5007.5)}, 5000);
  // 5000 and 5002.5 fall into one bucket that holds a call side and a put side, while 5007.5 goes
  // to 5010.
  ASSERT_EQ(levels.Strikes.size(), 2u);
  EXPECT_EQ(levels.Strikes[0].Strike, 5000);
  EXPECT_GT(levels.Strikes[0].CallGex, 0);
  EXPECT_GT(levels.Strikes[0].PutGex, 0);
  EXPECT_EQ(levels.Strikes[1].Strike, 5010);
  EXPECT_EQ(levels.Strikes[1].PutGex, 0);
}

TEST(GammaCalculationTest, ProfileSpansSixPercentOnASteppedGrid) {
  const std::vector<OptionContract> chain = {Put(5900, 100), Call(6100, 100)};
  const GammaLevels levels = Levels(chain);
  // Six percent of 6000 is 360, and the grid step is twice the bucket step of 5. From 5640 to 6360
  // in steps of 10 makes 720 / 10 + 1 = 73 points.
  ASSERT_EQ(levels.Profile.size(), 73u);
  EXPECT_EQ(levels.Profile.front().Price, 5640);
  EXPECT_EQ(levels.Profile.back().Price, 6360);
  const Positions positions = SelectPositions(chain, kNoon, 30, true, 1);
  for (const ProfilePoint& point : levels.Profile) {
    // Compared exactly, so the profile must sum the positions in the same way and order as
    // SignedTotal.
    EXPECT_EQ(point.TotalGex, positions.SignedTotal(point.Price)) << point.Price;
  }
  // Puts below and calls above: the total turns from negative to positive between them.
  ASSERT_TRUE(levels.GammaFlip.has_value());
  EXPECT_GT(*levels.GammaFlip, 5900);
  EXPECT_LT(*levels.GammaFlip, 6100);
  // Zero gamma is a straight-line interpolation between the nets of two neighbouring buckets, here
  // 5900 and 6100, which are 200 points apart. The flip above comes from the profile instead, so
  // the two need not agree.
  EXPECT_EQ(levels.ZeroGamma, 5900 + (0 - levels.Strikes[0].NetGex()) * 200 /
                                         (levels.Strikes[1].NetGex() - levels.Strikes[0].NetGex()));
  EXPECT_EQ(levels.TotalGex, levels.Strikes[0].NetGex() + levels.Strikes[1].NetGex());
  EXPECT_EQ(levels.ContractsUsed, 2);

  // The grid starts at the first multiple of the step (2 × 25) inside the range.
  const std::vector<ProfilePoint> nasdaq =
      BuildProfile(std::vector<const Positions*>{&positions}, 21030, 50);
  EXPECT_EQ(nasdaq.front().Price, 19800);  // ceil(19768.2 / 50) × 50
  EXPECT_EQ(nasdaq.back().Price, 22250);   // last at or below 22291.8
}

TEST(GammaCalculationTest, ProfileIsEmptyWhereNoGridCanBeWalked) {
  Positions positions;
  positions.Add(6000, 0.02, 0.2, 100, 1);
  const std::vector<const Positions*> list = {&positions};
  // No positions, a spot of zero or below and a step of zero each end in an empty profile, so
  // callers have to expect one.
  EXPECT_TRUE(BuildProfile({}, 6000, 10).empty());
  EXPECT_TRUE(BuildProfile(list, 0, 10).empty());
  EXPECT_TRUE(BuildProfile(list, -6000, 10).empty());
  EXPECT_TRUE(BuildProfile(list, 6000, 0).empty());
  EXPECT_TRUE(BuildProfile(list, 1e300, 10).empty());  // the steps would no longer add up
  EXPECT_TRUE(BuildProfile(list, NAN, 10).empty());
  // A spot of 0 gives no gamma at all, not NaN sums.
  const GammaLevels levels = Levels({Call(6100), Put(5900)}, 0);
  EXPECT_EQ(levels.TotalGex, 0);
  EXPECT_TRUE(levels.Profile.empty());
  // With no gamma anywhere no bucket can be the largest, so the wall stays unset.
  EXPECT_EQ(levels.CallWall, std::nullopt);
}

TEST(GammaCalculationTest, CrossingsTakeTheNearestAndTheLowerOnATie) {
  const std::vector<StrikeExposure> equal_distance = {
      {5980, 1, 0}, {5990, 0, 1}, {6010, 0, 1}, {6020, 1, 0}};
  // The nets are +1, -1, -1 and +1, with crossings at 5985 and 6015. Both are 15 away from 6000,
  // so the lower one is taken.
  EXPECT_EQ(FindZeroGamma(equal_distance, 6000), 5985);
  // Now the distances are 16 and 14, and the nearer crossing wins.
  EXPECT_EQ(FindZeroGamma(equal_distance, 6001), 6015);
  // A net of exactly 0 counts as positive, so 0 next to a negative is a crossing at the 0.
  EXPECT_EQ(FindZeroGamma(std::vector<StrikeExposure>{{5990, 1, 1}, {6000, 0, 1}}, 6000), 5990);
  // Zero followed by a positive net is not a change of sign, so there is no crossing.
  EXPECT_EQ(FindZeroGamma(std::vector<StrikeExposure>{{5990, 1, 1}, {6000, 1, 0}}, 6000),
            std::nullopt);
  // The nets are -2 and 3, so the crossing lies at 5990 + 2 / 5 × 10 = 5994.
  EXPECT_EQ(FindZeroGamma(std::vector<StrikeExposure>{{5990, 0, 2}, {6000, 3, 0}}, 0), 5994);
  const std::vector<ProfilePoint> profile = {{5980, 1}, {5990, -1}, {6010, -1}, {6020, 1}};
  EXPECT_EQ(FindGammaFlip(profile, 6000), 5985);
  EXPECT_EQ(FindGammaFlip(std::vector<ProfilePoint>{{5990, 2}}, 6000), std::nullopt);
}

TEST(GammaCalculationTest, RegimeFollowsTheProfileThenTheTotal) {
  GammaLevels levels{.Spot = 6000, .TotalGex = -3};
  levels.Profile = {{5990, -5}, {6010, 5}, {6030, 5}};
  // 6005 is 15 of the 20 points between 5990 and 6010, so the value is -5 + 10 × 15 / 20 = 2.5.
  EXPECT_EQ(TotalGexAt(levels.Profile, 6005), 2.5);
  EXPECT_EQ(TotalGexAt(levels.Profile, 5990), -5);
  EXPECT_EQ(TotalGexAt(levels.Profile, 6030), 5);
  // Outside the profile there is no value; nothing is extrapolated from the last point.
  EXPECT_EQ(TotalGexAt(levels.Profile, 6030.5), std::nullopt);
  // A single point is not enough, even when the price lies exactly on it.
  EXPECT_EQ(TotalGexAt(std::vector<ProfilePoint>{{6000, 1}}, 6000), std::nullopt);
  struct Case {
    double price;
    double total;
    GammaRegime regime;
  };
  // Inside the profile its sign decides, even against the total: 6005 is positive with a total of
  // -3. At 6000 the profile is exactly 0, which gives Unknown without asking the total. Only 7000
  // and 5000, which lie outside, fall back to the total.
  const Case cases[] = {
      {6005, -3, GammaRegime::Positive}, {5995, 3, GammaRegime::Negative},
      {6000, 3, GammaRegime::Unknown},   {7000, -3, GammaRegime::Negative},
      {5000, 3, GammaRegime::Positive},  {7000, 0, GammaRegime::Unknown},
  };
  for (const Case& c : cases) {
    levels.TotalGex = c.total;
    EXPECT_EQ(ClassifyRegime(levels, c.price), c.regime) << c.price << " " << c.total;
  }
  EXPECT_EQ(ClassifyRegime(GammaLevels{.TotalGex = 0}, 6000), GammaRegime::Unknown);
  EXPECT_EQ(ClassifyRegime(GammaLevels{.TotalGex = 1}, 6000), GammaRegime::Positive);
}

TEST(GammaCalculationTest, LargeGammaOrdersByMagnitudeWithTheEtfInItsBuckets) {
  const std::vector<StrikeExposure> strikes = {
      {5900, 0, 30}, {5950, 0, 0}, {6000, 10, 0}, {6050, 20, 0}, {6100, 0, 20}};
  // The sizes are 30, 0, 10, 20 and 20. The two largest are returned, biggest first, and the tie
  // at 20 gives the second place to the lower strike, so 6100 is left out.
  EXPECT_EQ(LargeGammaStrikes(strikes, nullptr, 6000, 5), (std::vector<double>{5900, 6050}));
  EXPECT_EQ(LargeGammaStrikes(std::vector<StrikeExposure>{{6050, 20, 0}, {6100, 0, 20}}, nullptr,
                              6000, 5),
            (std::vector<double>{6050, 6100}));  // equal sizes keep strike order
  EXPECT_TRUE(
      LargeGammaStrikes(std::vector<StrikeExposure>{{6000, 5, 5}}, nullptr, 6000, 5).empty());

  // An ETF put at 612 (index 6120 with a scale of 0.1) creates its own bucket.
  Positions etf(0.1);
  etf.Add(612, 7.0 / 365, 0.2, 1e6, -1);
  const double etf_gamma = etf.DollarGamma(0, 6000);
  // Guards the next check: the ETF bucket leads the list only if its gamma exceeds the 30 at
  // strike 5900.
  ASSERT_GT(etf_gamma, 30);
  EXPECT_EQ(LargeGammaStrikes(strikes, &etf, 6000, 5), (std::vector<double>{6120, 5900}));
}

TEST(GammaCalculationTest, TheEtfChainJoinsEveryLevelOrOnlyTheLargeGamma) {
  const std::vector<OptionContract> index = {Put(5900, 100), Call(6100, 100)};
  const std::vector<OptionContract> etf = {Call(620, 1e5, kNextWeek, 0.2, "SPY")};
  const GammaLevels alone = Levels(index);
  // Large gamma only: the table, the walls and the profile are those of the index alone.
  const GammaLevels large_only = ComputeLevels(index, 6000, kNoon, Settings(), etf, 600, 5, false);
  EXPECT_EQ(large_only.Strikes, alone.Strikes);
  EXPECT_EQ(large_only.Profile, alone.Profile);
  EXPECT_EQ(large_only.ContractsUsed, 2);
  ASSERT_FALSE(large_only.LargeGamma.empty());
  // The spots 600 and 6000 give a scale of 0.1, so the ETF strike 620 becomes 6200. It comes first
  // because its open interest is 1000 times that of the index contracts.
  EXPECT_EQ(large_only.LargeGamma[0], 6200);
  // Every level: the ETF's bucket is in the table and its gamma in the profile.
  const GammaLevels all = ComputeLevels(index, 6000, kNoon, Settings(), etf, 600, 5, true);
  EXPECT_EQ(all.ContractsUsed, 3);
  ASSERT_EQ(all.Strikes.size(), 3u);
  EXPECT_EQ(all.Strikes[2].Strike, 6200);
  // The ETF bucket takes the call wall away from 6100, which shows that the walls are read from
  // the joined table.
  EXPECT_EQ(all.CallWall, 6200);
  EXPECT_NE(all.Profile, alone.Profile);
  // Without an ETF spot (or an index spot) the ETF chain is left out.
  EXPECT_EQ(ComputeLevels(index, 6000, kNoon, Settings(), etf, 0, 5, true), alone);
  // The result equals the index-only one in either mode, because without an ETF spot no scale can
  // be formed.
  EXPECT_EQ(ComputeLevels(index, 6000, kNoon, Settings(), etf, 0, 5, false), alone);
}

}  // namespace
}  // namespace vc::core
