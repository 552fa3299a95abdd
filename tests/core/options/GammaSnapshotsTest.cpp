/*
 * Checks the steps from an option chain to what the chart shows: levels and max pain, the basis
 * that shifts index levels to the future, rounding to ticks, merged lines and the status text.
 * Most expected values are worked out by hand. The build test instead compares a snapshot with
 * direct calls to the level calculation. Times are UTC seconds passed in as arguments, so these
 * cases do not depend on the clock of the machine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/options/GammaCalculation.h"
#include "core/options/GammaSnapshots.h"
#include "core/options/MaxPain.h"
#include "core/options/OptionChains.h"
#include "support/TimeZoneGuard.h"

namespace vc::core {

// Has to stay outside the unnamed namespace, beside GammaLine, for googletest to find it by
// argument-dependent lookup.
void PrintTo(const GammaLine& line, std::ostream* out) { *out << ToString(line); }

namespace {

using namespace std::chrono;
using namespace GammaSnapshots;

// The sum of days, hours and minutes counts in minutes, so it is cast to seconds before the count
// is taken.
double UtcAt(CalendarDate date, int hour, int minute) {
  return static_cast<double>(
      duration_cast<seconds>((sys_days(date) + hours(hour) + minutes(minute)).time_since_epoch())
          .count());
}

TEST(GammaSnapshotsTest, LinesAtExactlyOneLevelMergeInTheColourOfTheFirst) {
  // Call Wall and the first large gamma level share 6000 and become one line, with names joined by
  // " & " and the Call Wall colour. Zero Gamma is only 0.001 away and still gets its own line,
  // because nearness is not enough to merge.
  GammaLevels levels;
  levels.CallWall = 6000;
  levels.ZeroGamma = 5999.999;
  levels.GammaFlip = 6050;  // not shown by default
  levels.LargeGamma = {6000, 6100};
  const GammaLevelsSettings settings;

  const std::vector<GammaLine> expected = {
      {"Call Wall & LG1", 6000, *settings.CallWallColor},
      {"Zero Gamma", 5999.999, *settings.ZeroGammaColor},
      {"LG2", 6100, *settings.LargeGammaColor},
  };
  EXPECT_EQ(Lines(levels, settings), expected);

  // Without the large gamma levels, the 6000 line loses its "& LG1" suffix and LG2 disappears. The
  // flip comes after Zero Gamma.
  GammaLevelsSettings with_flip = settings;
  with_flip.ShowGammaFlip = true;
  with_flip.ShowLargeGamma = false;
  const std::vector<GammaLine> flip_lines = {
      {"Call Wall", 6000, *settings.CallWallColor},
      {"Zero Gamma", 5999.999, *settings.ZeroGammaColor},
      {"Gamma Flip", 6050, *settings.GammaFlipColor},
  };
  EXPECT_EQ(Lines(levels, with_flip), flip_lines);
}

TEST(GammaSnapshotsTest, SnapshotLinesAddTheExtraLinesAndMaxPain) {
  GammaSnapshot snapshot;
  snapshot.Levels.PutWall = 5900;
  // P2 shares 5900 with the Put Wall and joins it, and the setting's colour wins over "#02". C2
  // stands alone and keeps the colour it brought.
  snapshot.ExtraLines = std::vector<GammaLine>{{"C2", 6100, "#01"}, {"P2", 5900, "#02"}};
  snapshot.MaxPain = 6100;
  GammaLevelsSettings settings;
  EXPECT_EQ(Lines(snapshot, settings), (std::vector<GammaLine>{
                                           {"Put Wall & P2", 5900, *settings.PutWallColor},
                                           {"C2", 6100, "#01"},
                                       }));
  // The first comparison shows that a max pain value in the snapshot stays hidden by default. Once
  // switched on, it is added last and merges into C2 at 6100.
  settings.ShowMaxPain = true;
  EXPECT_EQ(Lines(snapshot, settings).back(), (GammaLine{"C2 & Max Pain", 6100, "#01"}));
}

TEST(GammaSnapshotsTest, QuarterlyExpiriesAreThirdFridaysSixDaysAhead) {
  // A third Friday falls between the 15th and the 21st. March 2025 and May 2026 cover both ends of
  // that range.
  EXPECT_EQ(ThirdFriday(2025, 3), year(2025) / March / 21);
  EXPECT_EQ(ThirdFriday(2025, 6), year(2025) / June / 20);
  EXPECT_EQ(ThirdFriday(2025, 12), year(2025) / December / 19);
  EXPECT_EQ(ThirdFriday(2026, 3), year(2026) / March / 20);
  EXPECT_EQ(ThirdFriday(2026, 5), year(2026) / May / 15);  // the month starts on a Friday

  // On 15 March the expiry of the 21st is six days away and still counts. One day later it is five
  // days away, so June is chosen. From 14 December the same rule crosses into the next year.
  EXPECT_EQ(NextQuarterlyExpiry(year(2025) / March / 15), year(2025) / March / 21);
  EXPECT_EQ(NextQuarterlyExpiry(year(2025) / March / 16), year(2025) / June / 20);
  EXPECT_EQ(NextQuarterlyExpiry(year(2025) / December / 14), year(2026) / March / 20);
}

TEST(GammaSnapshotsTest, FairValueCompoundsTheCarryContinuously) {
  // Worked out apart: 6000 × (e^0.008875 − 1).
  EXPECT_NEAR(FairValueBasis(6000, 0.0355, 0.25), 53.48699747, 1e-8);
  // The exponent is rate times years, 0.0355 × 0.25 = 0.008875. A spot of 0, or a time to expiry
  // that is zero or negative, gives a basis of exactly 0.
  EXPECT_DOUBLE_EQ(FairValueBasis(6000, 0.0355, 0.25), 6000 * (std::exp(0.008875) - 1));
  EXPECT_EQ(FairValueBasis(0, 0.0355, 0.25), 0);
  EXPECT_EQ(FairValueBasis(6000, 0.0355, 0), 0);
  EXPECT_EQ(FairValueBasis(6000, 0.0355, -0.1), 0);

  // 09:30 New York on the expiry day is 13:30 UTC in June (daylight time).
  const CalendarDate expiry = year(2025) / June / 20;
  // The moment given is exactly 24 hours before that opening, hence one day of a 365-day year.
  EXPECT_DOUBLE_EQ(FutureYearsToExpiry(expiry, UtcAt(year(2025) / June / 19, 13, 30)), 1.0 / 365);
}

TEST(GammaSnapshotsTest, BasisByModeAndUnderlying) {
  // The March expiry is only five days away at this moment, so the automatic basis already refers
  // to the June contract.
  const double now = UtcAt(year(2025) / March / 16, 12, 0);
  const CalendarDate june = year(2025) / June / 20;
  const double years = FutureYearsToExpiry(june, now);
  GammaLevelsSettings settings;

  // In the default mode each index has its own carry rate, 0.0355 for the S&P 500 and 0.041 for
  // the Nasdaq 100. Gold gets 0 points but still reports the June expiry.
  EXPECT_EQ(ResolveBasis(settings, UnderlyingIndex::Sp500(), 6000, now),
            (GammaBasis{FairValueBasis(6000, 0.0355, years), june, false}));
  EXPECT_EQ(ResolveBasis(settings, UnderlyingIndex::Nasdaq100(), 21000, now).Points,
            FairValueBasis(21000, 0.041, years));
  EXPECT_EQ(ResolveBasis(settings, UnderlyingIndex::Gold(), 2650, now),
            (GammaBasis{0, june, false}));

  // Manual mode takes the entered points as they are, sign included, whatever the underlying or
  // its spot.
  settings.BasisMode = "manual";
  settings.ManualBasis = -12.5;
  EXPECT_EQ(ResolveBasis(settings, UnderlyingIndex::Sp500(), 6000, now).Points, -12.5);
  EXPECT_EQ(ResolveBasis(settings, UnderlyingIndex::Nasdaq100(), 21000, now).Points, -12.5);
}

TEST(GammaSnapshotsTest, RoundToTickSendsHalvesToEven) {
  struct Case {
    double price, tick, expected;
  };
  // 6012.3 is 24049.2 ticks of 0.25 and goes down to 24049, which is 6012.25. A tick of zero or
  // less leaves the price unchanged.
  const Case cases[] = {
      {6012.3, 0.25, 6012.25},  {6012.375, 0.25, 6012.5},  // 24049.5 ticks → 24050
      {6012.125, 0.25, 6012.0},                            // 24048.5 ticks → 24048
      {6012.3, 0, 6012.3},      {6012.3, -1, 6012.3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToTick(c.price, c.tick), c.expected) << c.price << " / " << c.tick;
  }
  // The basis is added before rounding: 5987.4 + 32.1 = 6019.5, which already lies on a tick.
  EXPECT_EQ(FutureLevel(5987.4, 32.1, 0.25), 6019.5);
}

TEST(GammaSnapshotsTest, RoundToStepSendsHalvesAwayFromZero) {
  struct Case {
    double price, step, expected;
  };
  // 6012.125 is 24048.5 steps and goes up to 24049, giving 6012.25, where RoundToTick gives
  // 6012.0. Swapping the two functions would move levels that sit on a half. Negative prices
  // mirror positive ones.
  const Case cases[] = {
      {6012.125, 0.25, 6012.25}, {-6012.125, 0.25, -6012.25}, {6012.375, 0.25, 6012.5},
      {5431.75, 0.25, 5431.75},  {6012.3, 0, 6012.3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToStep(c.price, c.step), c.expected) << c.price << " / " << c.step;
  }
}

TEST(GammaSnapshotsTest, FlipDetailNamesTheShiftedFlipAndTheDistance) {
  GammaSnapshot snapshot;
  EXPECT_EQ(FlipDetail(snapshot, 6000, 32.1, 0.25), "sin flip en ±6 %");
  snapshot.Levels.GammaFlip = 5987.4;
  // The distance is spot minus the unshifted flip, 6000 − 5987.4 = 12.6. The basis moves only the
  // level after the arrow. A spot below the flip gives a negative distance.
  EXPECT_EQ(FlipDetail(snapshot, 6000, 32.1, 0.25), "flip 5987 → 6019.50 (+12.6 pts)");
  EXPECT_EQ(FlipDetail(snapshot, 5980, 32.1, 0.25), "flip 5987 → 6019.50 (-7.4 pts)");
}

class GammaStatusTextTest : public ::testing::Test {
 protected:
  // The expected texts hold clock times that equal the UTC times below only while the local zone
  // is UTC. As the first member it is built before the others and destroyed after them.
  test::TimeZoneGuard zone_{"UTC"};
  const CalendarDate friday_ = year(2025) / March / 14;
  const double now_ = UtcAt(friday_, 15, 0);  // 11:00 in New York
  const GammaBasis basis_{0, year(2025) / March / 21, false};
  GammaLevelsSettings settings_;

  // Returns a fresh snapshot each time, so a test can change its copy freely. The load and trade
  // times differ by a minute, which lets the text show which of them was used.
  GammaSnapshot Snapshot() const {
    GammaSnapshot snapshot{.Underlying = UnderlyingIndex::Sp500()};
    snapshot.Chain.LoadedUtc = UtcAt(friday_, 14, 59);
    snapshot.Chain.LastTradeUtc = UtcAt(friday_, 14, 58);
    snapshot.Levels.Spot = 6001.23;
    snapshot.Levels.TotalGex = -1'234'000'000;
    return snapshot;
  }
};

TEST_F(GammaStatusTextTest, WithoutSnapshotTheLineTellsTheDownloadOrTheError) {
  // With no snapshot yet, a missing error means the download is still running and is no warning.
  // An error replaces that text and turns the warning on.
  EXPECT_EQ(StatusText(nullptr, std::nullopt, settings_, basis_, now_),
            (Status{"Gamma: descargando la cadena de CBOE...", false}));
  EXPECT_EQ(StatusText(nullptr, "boom", settings_, basis_, now_),
            (Status{"Gamma: error boom", true}));
}

TEST_F(GammaStatusTextTest, CboeLineAndEachSuffix) {
  // Spot 6001.23 is shown with one decimal, and the total of -1,234,000,000 in billions with two.
  const std::string base =
      "Gamma: CBOE 14:58 · SPX 6001.2 · basis +0.0 (21/03) · net GEX -1.23 B · venc. 30d";
  const GammaSnapshot plain = Snapshot();
  EXPECT_EQ(StatusText(&plain, std::nullopt, settings_, basis_, now_), (Status{base, false}));

  GammaSnapshot no_trade = plain;
  // Without a last trade time the line falls back to the time the chain was loaded, 14:59.
  no_trade.Chain.LastTradeUtc.reset();
  EXPECT_EQ(StatusText(&no_trade, std::nullopt, settings_, basis_, now_).Text,
            "Gamma: CBOE 14:59 · SPX 6001.2 · basis +0.0 (21/03) · net GEX -1.23 B · venc. 30d");

  GammaSnapshot labelled = plain;
  labelled.SourceLabel = "Ruvuro";
  GammaSnapshot noted = plain;
  noted.SourceNote = "RUVURO NO DISPONIBLE";
  GammaSnapshot no_etf = plain;
  no_etf.EtfError = "JsonError";
  GammaSnapshot stale = plain;
  // 13:00 UTC is 09:00 in New York, two hours before now_ on a Friday in mid-session, so the chain
  // counts as stale.
  stale.Chain.LastTradeUtc = UtcAt(friday_, 13, 0);
  const GammaBasis expired{0, year(2025) / March / 21, true};
  // A manual basis does not depend on a contract, so the expired flag must add neither a suffix
  // nor a warning.
  GammaLevelsSettings manual = settings_;
  manual.BasisMode = "manual";

  struct Case {
    const GammaSnapshot* snapshot;
    std::optional<std::string> error;
    const GammaLevelsSettings* settings;
    GammaBasis basis;
    std::string suffix;
    bool warning;
  };
  // The rows start from the same base line, so the suffix can be traced to the one condition that
  // a row sets up. The source label is the only suffix here that raises no warning.
  const Case cases[] = {
      {&labelled, std::nullopt, &settings_, basis_, " · niveles Ruvuro", false},
      {&noted, std::nullopt, &settings_, basis_, " · RUVURO NO DISPONIBLE", true},
      {&plain, "sin red", &settings_, basis_, " · sin red", true},
      {&no_etf, std::nullopt, &settings_, basis_, " · SPY no disponible (JsonError)", true},
      {&plain, std::nullopt, &settings_, expired, " · CONTRATO VENCIDO EL 21/03: basis a 0", true},
      {&plain, std::nullopt, &manual, expired, "", false},
      {&stale, std::nullopt, &settings_, basis_,
       " · CBOE SIN ACTUALIZAR DESDE 14/03 13:00: datos viejos", true},
  };
  for (const Case& c : cases) {
    std::string expected = base;
    // The stale snapshot also changes the time at the start of the line. "Gamma: CBOE " takes 12
    // characters, so the five of "14:58" begin at index 12.
    if (c.snapshot == &stale) expected.replace(12, 5, "13:00");
    EXPECT_EQ(StatusText(c.snapshot, c.error, *c.settings, c.basis, now_),
              (Status{expected + c.suffix, c.warning}))
        << c.suffix;
  }
}

TEST_F(GammaStatusTextTest, RuvuroOnlyLine) {
  GammaSnapshot snapshot = Snapshot();
  snapshot.Underlying = UnderlyingIndex::Gold();
  snapshot.Levels.Spot = 2650.55;
  snapshot.SourceLabel = "Ruvuro";
  // Gold names Ruvuro as its source and leaves out basis and net GEX, although the snapshot
  // carries a total.
  EXPECT_EQ(StatusText(&snapshot, std::nullopt, settings_, basis_, now_),
            (Status{"Gamma: Ruvuro 14:58 · /GC1 2650.6 · venc. 30d · niveles Ruvuro", false}));
  snapshot.SourceLabel.reset();
  EXPECT_EQ(StatusText(&snapshot, "sin red", settings_, basis_, now_),
            (Status{"Gamma: Ruvuro 14:58 · /GC1 2650.6 · venc. 30d · niveles  · sin red", true}));
}

constexpr CalendarDate kToday = year(2025) / March / 14;
// New York is already on daylight time on this date, so 16:00 UTC is noon there.
const double kNoon = UtcAt(kToday, 16, 0);

OptionContract Option(bool is_call, double strike, double open_interest,
                      CalendarDate expiry = kToday) {
  return {"SPXW", expiry, is_call, strike, open_interest, 0.2};
}

TEST(MaxPainTest, LeastPayoutOfTheNearestExpiryLowerStrikeOnTies) {
  // Settling at 90 or at 110 pays nobody: the put is worthless from 90 up and the call up to 110.
  // The tie goes to the lower strike, 90.
  std::vector<OptionContract> contracts = {Option(true, 110, 10), Option(false, 90, 10)};
  EXPECT_EQ(MaxPain::Compute(contracts, kNoon), 90);

  // At 90 the new put would pay (100 − 90) × 5 = 50. Both 100 and 110 still pay nothing, so the
  // lower of those wins.
  contracts.push_back(Option(false, 100, 5));
  EXPECT_EQ(MaxPain::Compute(contracts, kNoon), 100);

  // Later expiries, expired contracts and options without open interest never count.
  contracts.push_back(Option(true, 50, 1000, year(2025) / March / 21));
  // A call at 50 with 1000 contracts would make every higher strike so costly that the result
  // would drop to 50 if either date counted.
  contracts.push_back(Option(true, 50, 1000, year(2025) / March / 13));
  contracts.push_back(Option(true, 50, 0));
  EXPECT_EQ(MaxPain::Compute(contracts, kNoon), 100);

  EXPECT_EQ(MaxPain::Compute({}, kNoon), std::nullopt);
  const std::vector<OptionContract> expired = {Option(true, 100, 10, year(2025) / March / 13)};
  EXPECT_EQ(MaxPain::Compute(expired, kNoon), std::nullopt);
}

TEST(GammaSnapshotsBuildTest, LevelsSameDayStrikesAndMaxPain) {
  OptionChain chain{.Spot = 100, .LoadedUtc = kNoon};
  // Two contracts expire today and one five days later. The default horizon takes in all three, a
  // one-day horizon only the first two.
  chain.Contracts = {Option(true, 110, 10), Option(false, 90, 10),
                     Option(true, 105, 20, year(2025) / March / 19)};
  OptionChain etf{.Spot = 10, .LoadedUtc = kNoon};
  etf.Contracts = {Option(true, 10.5, 500)};
  GammaLevelsSettings settings;
  // With the ETF excluded, the levels must match a calculation without it, yet the snapshot still
  // keeps the ETF chain and its error text.
  settings.IncludeEtf = false;
  settings.ShowMaxPain = true;

  const GammaSnapshot snapshot =
      Build(UnderlyingIndex::Sp500(), chain, etf, settings, kNoon, "JsonError");
  EXPECT_EQ(snapshot.Levels, GammaCalculation::ComputeLevels(chain.Contracts, 100, kNoon, settings,
                                                             std::nullopt, 10, 5, false));
  GammaLevelsSettings same_day = settings;
  // The same-day strikes are those of a calculation with the horizon cut to one day and everything
  // else equal.
  same_day.MaxDaysToExpiry = 1;
  EXPECT_EQ(snapshot.ZeroDteStrikes,
            GammaCalculation::ComputeLevels(chain.Contracts, 100, kNoon, same_day, std::nullopt, 10,
                                            5, false)
                .Strikes);
  // Makes sure the later call really separates the two sets. If they were equal, the check before
  // would not show that the horizon was cut.
  EXPECT_NE(snapshot.ZeroDteStrikes, snapshot.Levels.Strikes);
  EXPECT_EQ(snapshot.MaxPain, 90);
  EXPECT_EQ(snapshot.EtfChain, etf);
  EXPECT_EQ(snapshot.EtfError, "JsonError");
  EXPECT_FALSE(snapshot.SourceLabel || snapshot.SourceNote || snapshot.ExtraLines ||
               snapshot.Comparison);

  // The same inputs with the ETF included must pass its contracts on to the calculation.
  settings.IncludeEtf = true;
  EXPECT_EQ(Build(UnderlyingIndex::Sp500(), chain, etf, settings, kNoon, std::nullopt).Levels,
            GammaCalculation::ComputeLevels(chain.Contracts, 100, kNoon, settings,
                                            std::span<const OptionContract>(etf.Contracts), 10, 5,
                                            false));
  // Max pain is switched on here, so its absence comes from the underlying. The next check keeps
  // the S&P 500 and switches the setting off instead.
  EXPECT_EQ(
      Build(UnderlyingIndex::Gold(), chain, std::nullopt, settings, kNoon, std::nullopt).MaxPain,
      std::nullopt);
  settings.ShowMaxPain = false;
  EXPECT_EQ(
      Build(UnderlyingIndex::Sp500(), chain, std::nullopt, settings, kNoon, std::nullopt).MaxPain,
      std::nullopt);
}

}  // namespace
}  // namespace vc::core
