/*
 * Sums the volume traded at each tick over a set of candles and reads a session's profile from it:
 * point of control, value area, high and low volume zones, isolated peaks and single prints.
 * Accumulate builds arrays that run tick by tick from the lowest traded one, and
 * BuildSessionProfile derives the results from the candles and the percent settings. An optional
 * set of candle times limits which candles count as prints. The helpers build candles from bare
 * level volumes, so expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <unordered_set>
#include <vector>

#include "core/indicators/VolumeProfile.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

// A whole multiple of 60 seconds, so the candles start on full minutes. It is also the time of the
// first candle, which the print filter relies on.
constexpr double kT0 = 1'700'000'040;

// One candle per call, levels given as (ticks, buy, sell).
class Candles {
 public:
  Candles& Add(std::initializer_list<LevelVolume> levels) {
    // The time grows with the number of candles already added, giving each its own time. The
    // filter picks candles by that time, so duplicates would make it ambiguous.
    FootprintCandle candle(kT0 + 60.0 * static_cast<double>(list_.size()), 100, 101, 99, 100, 0.25);
    for (const LevelVolume& level : levels) {
      candle.AddLevelVolume(level.PriceTicks, level.BuyVolume, level.SellVolume);
    }
    list_.push_back(std::move(candle));
    return *this;
  }
  // One candle with the given volume (all bought) at ticks first, first + 1, ...
  Candles& AddVolumes(int32_t first, std::initializer_list<double> volumes) {
    // Adds an empty candle first, so that back() refers to a new one and not to the candle of an
    // earlier call.
    Add({});
    for (double volume : volumes) {
      // A volume of 0 adds no level but still moves on to the next tick, which is how a list such
      // as 5, 0, 3 leaves a gap.
      if (volume > 0) list_.back().AddLevelVolume(first, volume, 0);
      ++first;
    }
    return *this;
  }
  // A view into this object's list, valid while the object lives and until the next Add. Calls on
  // a temporary work because it lasts to the end of the full expression.
  std::span<const FootprintCandle> Span() const { return list_; }

 private:
  std::vector<FootprintCandle> list_;
};

// The values are passed on by position, so this order has to match the order of the members of
// ProfileSettings.
ProfileSettings Settings(int32_t value_area_percent = 70, int32_t step = 1,
                         int32_t high_percentile = 99, int32_t low_percentile = 1,
                         double minimum_delta_peak = 0) {
  return ProfileSettings{value_area_percent, step, high_percentile, low_percentile,
                         minimum_delta_peak};
}

// A null filter means that every candle counts for prints, which differs from a filter that is an
// empty set.
SessionProfile Build(const Candles& candles, const ProfileSettings& settings = Settings(),
                     VolumeProfile::PrintFilter filter = nullptr) {
  std::optional<SessionProfile> profile =
      VolumeProfile::BuildSessionProfile(candles.Span(), settings, filter);
  EXPECT_TRUE(profile);
  // EXPECT_TRUE does not stop the test, so an absent profile is replaced by a default one instead
  // of being dereferenced.
  return profile.value_or(SessionProfile{});
}

std::vector<VolumeZone> OfKind(const SessionProfile& profile, const std::string& kind) {
  std::vector<VolumeZone> zones;
  for (const VolumeZone& zone : *profile.VolumeZones) {
    if (zone.Kind == kind) zones.push_back(zone);
  }
  return zones;
}

// Three ways to have no volume: no candle, a candle without levels, and a level where nothing was
// bought or sold.
TEST(VolumeProfileTest, NoTradedLevelGivesNoProfile) {
  EXPECT_FALSE(VolumeProfile::BuildSessionProfile(std::span<const FootprintCandle>(), Settings()));
  EXPECT_FALSE(VolumeProfile::BuildSessionProfile(Candles().Add({}).Span(), Settings()));
  EXPECT_FALSE(VolumeProfile::BuildSessionProfile(Candles().Add({{400, 0, 0}}).Span(), Settings()));
}

// The zero level at 400 must not stretch the range, so the arrays begin at 402: volumes 3 + 1 = 4
// and 2, deltas 3 - 1 = 2 and 2, one candle printing at each.
TEST(VolumeProfileTest, ALevelOfZeroTotalIsSkipped) {
  const Candles candles = Candles().Add({{400, 0, 0}, {402, 3, 1}, {403, 2, 0}});
  const ProfileData data = VolumeProfile::Accumulate(candles.Span());
  EXPECT_EQ(data.LowTicks, 402);
  EXPECT_EQ(data.Volume, (std::vector<double>{4, 2}));
  EXPECT_EQ(data.Delta, (std::vector<double>{2, 2}));
  EXPECT_EQ(data.Prints, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(Build(candles).LowTicks, 402);
}

TEST(VolumeProfileTest, OneTradedTickIsTheWholeProfile) {
  const SessionProfile profile = Build(Candles().Add({{500, 3, 2}}));
  EXPECT_EQ(profile.ValTicks, 500);
  EXPECT_EQ(profile.VahTicks, 500);
  EXPECT_EQ(profile.PocTicks, 500);
  EXPECT_EQ(profile.LowTicks, 500);
  EXPECT_EQ(profile.HighTicks, 500);
  // No LVN: the only tick is an edge.
  EXPECT_EQ(*profile.VolumeZones, (std::vector<VolumeZone>{{"HVN", 500, 500, 500, 1, false}}));
  EXPECT_TRUE(profile.IsolatedHvnTicks->empty());
}

TEST(VolumeProfileTest, ThePointOfControlOfATieIsTheLowerTick) {
  // Ticks 402 and 403 both hold 5.
  EXPECT_EQ(Build(Candles().AddVolumes(401, {2, 5, 5, 1})).PocTicks, 402);
}

// Starting at the point of control, the next `step` traded ticks above are weighed against the
// same number below, and the heavier group joins. This repeats until the covered volume exceeds
// the share of the total, so reaching it exactly is not enough.
TEST(VolumeProfileTest, TheValueAreaGrowsPastTheShareOverTradedTicksTowardsTheHeavierSide) {
  struct Case {
    const char* what;
    std::initializer_list<double> volumes;  // from tick 100
    int32_t step;
    int32_t val, vah, poc;
  };
  const Case cases[] = {
      // 4 | down 2 -> 6 | tie 1:1 grows up -> 7, exactly 70 % of 10 goes on | up 2 -> 9.
      {"exactly 70 % is not enough; ties go up", {1, 2, 4, 1, 2}, 1, 101, 104, 102},
      {"step 0 acts as 1", {1, 2, 4, 1, 2}, 0, 101, 104, 102},
      // 10 | up 2 against down 3 -> 13 | up 2 against down 1 -> 15 > 14.7.
      {"step 1", {1, 1, 1, 3, 10, 2, 1, 1, 1}, 1, 103, 105, 104},
      // 10 | three up 4 against three down 5 -> 15 > 14.7.
      {"step 3 adds three entries per side", {1, 1, 1, 3, 10, 2, 1, 1, 1}, 3, 101, 104, 104},
      // 5 | the next traded tick above is 105 (3) against 1 below: the gap is one step.
      {"an untraded gap is one step", {1, 5, 0, 0, 0, 3}, 1, 101, 105, 101},
  };
  for (const Case& c : cases) {
    const SessionProfile profile =
        Build(Candles().AddVolumes(100, c.volumes), Settings(70, c.step));
    EXPECT_EQ(profile.ValTicks, c.val) << c.what;
    EXPECT_EQ(profile.VahTicks, c.vah) << c.what;
    EXPECT_EQ(profile.PocTicks, c.poc) << c.what;
  }
}

TEST(VolumeProfileTest, AnUntradedGapIsAnLvnUnlessItTouchesAnEdge) {
  // Ticks 100..105: 1, 1, 5, gap, 4, 1. The low threshold at 50 % is 1.
  const Candles candles =
      Candles().Add({{100, 1, 0}, {101, 0, 1}, {102, 2, 3}, {104, 3, 1}, {105, 1, 0}});
  // The third setting is the percentile for high volume and the fourth the one for low volume.
  const SessionProfile profile = Build(candles, Settings(70, 1, 99, 50));
  // The low ticks 100, 101 and 105 lie in runs that reach an edge of the profile, so the gap at
  // 103 alone is left. Nothing traded there, hence no peak tick and a delta of 0.
  EXPECT_EQ(OfKind(profile, "LVN"),
            (std::vector<VolumeZone>{{"LVN", 103, 103, std::nullopt, 0, false}}));
  EXPECT_EQ(OfKind(profile, "HVN"), (std::vector<VolumeZone>{{"HVN", 102, 102, 102, -1, false}}));
  // A gap counts as a neighbour of volume 0: 102 holds 5 against a higher neighbour of 1, and 104
  // holds 4 against 1.
  EXPECT_EQ(*profile.IsolatedHvnTicks, (std::vector<int32_t>{102, 104}));  // beside the gap

  // An isolated HVN stands at least twice as high as its higher neighbour.
  EXPECT_EQ(*Build(Candles().AddVolumes(100, {1, 2, 8, 4, 1})).IsolatedHvnTicks,
            (std::vector<int32_t>{102}));
  // The higher neighbour holds 4, so 8 is just enough and 7 falls short.
  EXPECT_TRUE(Build(Candles().AddVolumes(100, {1, 2, 7, 4, 1})).IsolatedHvnTicks->empty());
}

TEST(VolumeProfileTest, PercentileInterpolatesBetweenRanks) {
  const std::vector<double> values{1, 2, 3, 4};
  // The middle rank falls halfway between 2 and 3. An empty list gives 0 and not an error.
  EXPECT_EQ(VolumeProfile::Percentile(values, 50), 2.5);
  EXPECT_EQ(VolumeProfile::Percentile(values, 0), 1);
  EXPECT_EQ(VolumeProfile::Percentile(values, 100), 4);
  EXPECT_EQ(VolumeProfile::Percentile({}, 50), 0);
}

TEST(VolumeProfileTest, OnlyTheFilteredCandlesCountPrints) {
  // Ticks 100..104: both candles trade 100, 102 and 104; only the first trades 101 and 103.
  const Candles candles =
      Candles()
          .Add({{100, 2, 0}, {101, 1, 0}, {102, 5, 5}, {103, 1, 0}, {104, 2, 0}})
          .Add({{100, 2, 0}, {102, 0, 0.5}, {104, 2, 0}});
  const ProfileSettings settings = Settings(70, 1, 99, 10);

  // Ticks 101 and 103 were traded by one candle each, so they are single prints, and as the
  // thinnest ticks with a volume of 1 they are low volume zones too.
  const SessionProfile all = Build(candles, settings);
  EXPECT_EQ(*all.SinglePrints, (std::vector<SinglePrintZone>{{101, 101}, {103, 103}}));
  EXPECT_EQ(OfKind(all, "LVN"), (std::vector<VolumeZone>{{"LVN", 101, 101, 101, 1, true},
                                                         {"LVN", 103, 103, 103, 1, true}}));

  // Times are matched as doubles, which works because the first candle's time is exactly kT0.
  // Counting that candle alone, all five ticks have one print and merge into a single zone.
  const std::unordered_set<double> first{kT0};
  EXPECT_EQ(*Build(candles, settings, &first).SinglePrints,
            (std::vector<SinglePrintZone>{{100, 104}}));

  // With no candle selected no tick has a print. Zero prints must not pass for a single print,
  // neither in the list nor in the zones' flag.
  const std::unordered_set<double> none;
  const SessionProfile empty_filter = Build(candles, settings, &none);
  EXPECT_TRUE(empty_filter.SinglePrints->empty());
  for (const VolumeZone& zone : *empty_filter.VolumeZones) EXPECT_FALSE(zone.IsSinglePrintLvn);
}

TEST(VolumeProfileTest, ADeltaPeakBelowTheMinimumIsNotReported) {
  // One HVN run over both ticks; the strongest delta is -499 at 100.
  const Candles candles = Candles().Add({{100, 0, 499}, {101, 400, 100}});
  // A high percentile of 0 sets the threshold at the smallest volume, 499, so both ticks belong to
  // one zone. The zone is returned by value because the profile is a temporary.
  auto zone = [&](double minimum) {
    return Build(candles, Settings(70, 1, 0, 1, minimum)).VolumeZones->at(0);
  };
  // The peak is judged by its size without the sign: 499 is under 500, so the tick and the delta
  // are dropped while the zone itself stays.
  EXPECT_EQ(zone(500), (VolumeZone{"HVN", 100, 101, std::nullopt, 0, false}));
  EXPECT_EQ(zone(499), (VolumeZone{"HVN", 100, 101, 100, -499, false}));
  EXPECT_EQ(zone(0), (VolumeZone{"HVN", 100, 101, 100, -499, false}));
}

// Both ends count: 0 to 1,000,000 is 1,000,001 ticks and is refused, 1 to 1,000,000 is exactly a
// million and passes. The arrays hold an entry for each tick of the span, so two distant levels
// are enough to make them huge.
TEST(VolumeProfileTest, ASpanWiderThanAMillionTicksIsRefused) {
  EXPECT_THROW(VolumeProfile::Accumulate(Candles().Add({{0, 1, 0}, {1'000'000, 1, 0}}).Span()),
               ArgumentOutOfRangeError);
  EXPECT_EQ(
      VolumeProfile::Accumulate(Candles().Add({{1, 1, 0}, {1'000'000, 1, 0}}).Span()).Volume.size(),
      1'000'000u);
}

}  // namespace
}  // namespace vc::core
