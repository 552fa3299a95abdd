#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "core/options/GammaLevels.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/options/GammaPositions.h"
#include "core/options/OptionChain.h"

// Dealer gamma exposure ("GEX") of a CBOE index chain, optionally joined by its ETF's chain: the
// exposure per strike bucket and the levels the futures chart draws. Pure functions over
// immutable inputs, safe on any thread. Prices are index points; instants Unix seconds (UTC).
namespace vc::core::GammaCalculation {

inline constexpr int LargeGammaCount = 2;
inline constexpr double ProfileRangePercent = 6;
inline constexpr int ExpiryHourEastern = 16;
// A profile grid longer than this (a spot far beyond any index, a step of almost nothing) is
// left empty rather than revalued point by point.
inline constexpr int MaxProfilePoints = 10'000;

// The exposure table being summed, keyed and ordered by bucket price.
using ExposureTable = std::map<double, StrikeExposure>;

// The levels of the index chain's contracts at spot, with the ETF's contracts (valued at
// etf_spot) either in every level (etf_in_all_levels) or only in the large-gamma strikes. Reads
// MaxDaysToExpiry, IncludeAmMonthly and the three wall distances of the settings.
GammaLevels ComputeLevels(std::span<const OptionContract> contracts, double spot, double now,
                          const GammaLevelsSettings& settings,
                          std::optional<std::span<const OptionContract>> etf_contracts,
                          double etf_spot, double bucket_points, bool etf_in_all_levels);

// Positive or Negative by the sign of the total GEX at the price on the profile, or of the
// levels' TotalGex outside it; Unknown at exactly 0.
GammaRegime ClassifyRegime(const GammaLevels& levels, double index_price);

// The total GEX at a price, interpolated linearly on the profile; none outside it or with
// fewer than two points.
std::optional<double> TotalGexAt(std::span<const ProfilePoint> profile, double price);

// 16:00 New York time of the expiry day, whatever the settlement style.
double ExpiryInstantUtc(CalendarDate expiry);
// Calendar time to the expiry instant, in years of 365 days.
double YearsToExpiry(CalendarDate expiry, double now);

// The contracts with open interest and volatility above 0, not yet expired and expiring within
// max_days × 24 hours (and not AM-settled monthlies unless include_am_monthly), in chain order.
Positions SelectPositions(std::span<const OptionContract> contracts, double now, int32_t max_days,
                          bool include_am_monthly, double scale);

// The bucket of a price: price ÷ bucket rounded half to even, times bucket.
double BucketOf(double price, double bucket_points);

// Adds each position's dollar gamma at spot to the call or put sum of its strike's bucket.
void AccumulateExposure(ExposureTable& totals, const Positions& positions, double spot,
                        double bucket_points);

// Up to LargeGammaCount bucket prices with the largest absolute net exposure, largest first
// (equal sizes keep ascending strike order, the ETF's new buckets after them): the strikes' net
// exposure plus, when given, the signed dollar gamma of the ETF positions in their buckets.
std::vector<double> LargeGammaStrikes(std::span<const StrikeExposure> strikes,
                                      const Positions* extra_etf, double spot,
                                      double bucket_points);

// The total signed GEX of all positions over the grid of step_points within ±6 % of spot
// (grid prices by repeated addition from the first multiple of the step); empty without
// positions or for a spot not above 0.
std::vector<ProfilePoint> BuildProfile(std::span<const Positions* const> positions_list,
                                       double spot, double step_points);

// Where NetGex changes sign between neighbouring strikes (0 counts as positive), interpolated
// linearly; the crossing nearest to spot, the lower one on a tie.
std::optional<double> FindZeroGamma(std::span<const StrikeExposure> strikes, double spot);
// The same rule on the profile.
std::optional<double> FindGammaFlip(std::span<const ProfilePoint> profile, double spot);

}  // namespace vc::core::GammaCalculation
