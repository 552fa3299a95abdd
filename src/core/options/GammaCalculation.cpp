/*
 * Turns option contracts into gamma levels, with ComputeLevels driving the other steps. Contracts
 * are filtered into Positions, whose dollar gamma at spot is summed per price bucket; walls, zero
 * gamma and the total come from those buckets. The same positions evaluated over a range of prices
 * form the profile, which yields the gamma flip and later the regime. A second chain, the ETF's,
 * joins either all levels or only the large-gamma list. The functions share no state beyond their
 * arguments.
 */
#include "core/options/GammaCalculation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "core/options/OptionChains.h"
#include "core/util/Rounding.h"

namespace vc::core::GammaCalculation {
namespace {

// Years of 365 days, 0 or negative once the expiry has passed; 12 hours ahead gives 43200 / 86400
// / 365, about 0.00137.
double YearsBetween(double expiry_instant, double now) {
  return (expiry_instant - now) / 86400.0 / 365.0;
}

// The crossing nearest to spot among the sign changes of consecutive (x, y) pairs.
template <class Point, class X, class Y>
std::optional<double> NearestCrossing(std::span<const Point> points, double spot, X x_of, Y y_of) {
  std::optional<double> nearest;
  double nearest_distance = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const double x0 = x_of(points[i - 1]);
    const double y0 = y_of(points[i - 1]);
    const double x1 = x_of(points[i]);
    const double y1 = y_of(points[i]);
    // Zero counts as not negative: going from 5 to 0 is no crossing, while 0 to -5 is one, located
    // at the first point.
    if ((y0 < 0) == (y1 < 0) || y1 == y0) continue;
    // Linear interpolation: (100, -2) and (110, 3) cross at 100 + 2 * 10 / 5 = 104.
    const double crossing = x0 + (0 - y0) * (x1 - x0) / (y1 - y0);
    const double distance = std::fabs(crossing - spot);
    if (!nearest || distance < nearest_distance) {
      nearest = crossing;
      nearest_distance = distance;
    }
  }
  return nearest;
}

// The strike of the first largest value among the strikes that pass, or none.
template <class Eligible, class Value>
std::optional<double> StrikeOfLargest(std::span<const StrikeExposure> strikes, Eligible eligible,
                                      Value value_of) {
  std::optional<double> strike;
  double largest = 0;
  for (const StrikeExposure& row : strikes) {
    if (!eligible(row)) continue;
    const double value = value_of(row);
    // The first eligible row is taken whatever its value, so the starting 0 is no threshold; on a
    // tie the earlier row stays.
    if (!strike || value > largest) {
      strike = row.Strike;
      largest = value;
    }
  }
  return strike;
}

}  // namespace

double ExpiryInstantUtc(CalendarDate expiry) {
  return OptionChains::EasternToUtc(std::chrono::local_days(expiry) +
                                    std::chrono::hours(ExpiryHourEastern));
}

double YearsToExpiry(CalendarDate expiry, double now) {
  return YearsBetween(ExpiryInstantUtc(expiry), now);
}

Positions SelectPositions(std::span<const OptionContract> contracts, double now, int32_t max_days,
                          bool include_am_monthly, double scale) {
  Positions positions(scale);
  positions.Reserve(contracts.size());
  // Chains list their contracts expiry by expiry: each expiry's instant is found once.
  std::map<CalendarDate, double> expiry_instants;
  // Contracts that repeat the previous expiry skip the map lookup too. The pointer stays valid
  // because std::map does not move its keys on insertion.
  const CalendarDate* last_expiry = nullptr;
  double last_instant = 0;
  for (const OptionContract& contract : contracts) {
    // Written as negated comparisons so that NaN is dropped as well.
    if (!(contract.OpenInterest > 0) || !(contract.ImpliedVolatility > 0)) continue;
    if (contract.IsAmSettledMonthly() && !include_am_monthly) continue;
    if (!last_expiry || *last_expiry != contract.Expiry) {
      auto [entry, added] = expiry_instants.try_emplace(contract.Expiry, 0.0);
      if (added) entry->second = ExpiryInstantUtc(contract.Expiry);
      last_expiry = &entry->first;
      last_instant = entry->second;
    }
    const double years = YearsBetween(last_instant, now);
    // Fractions of a day count: an expiry 30.5 days ahead fails a limit of 30, and a limit of 0
    // admits nothing.
    if (!(years > 0) || !(365.0 * years <= static_cast<double>(max_days))) continue;
    positions.Add(contract.Strike, years, contract.ImpliedVolatility, contract.OpenInterest,
                  contract.IsCall ? 1.0 : -1.0);
  }
  return positions;
}

double BucketOf(double price, double bucket_points) {
  // With 5-point buckets 5013 goes to 5015, and 5012.5, exactly halfway, goes to the even multiple
  // 5010. Prices of one bucket yield the identical double, so the result works as a map key.
  // bucket_points must not be 0.
  return RoundHalfEven(price / bucket_points) * bucket_points;
}

void AccumulateExposure(ExposureTable& totals, const Positions& positions, double spot,
                        double bucket_points) {
  const std::span<const double> sign = positions.Sign();
  for (size_t i = 0; i < positions.Size(); ++i) {
    const double bucket = BucketOf(positions.IndexStrike(i), bucket_points);
    const double gamma = positions.DollarGamma(i, spot);
    // The first position of a bucket creates its row and later ones add to it. The sign only picks
    // the call or put side; the gamma is added without it.
    StrikeExposure& row =
        totals.try_emplace(bucket, StrikeExposure{.Strike = bucket}).first->second;
    (sign[i] > 0 ? row.CallGex : row.PutGex) += gamma;
  }
}

std::vector<double> LargeGammaStrikes(std::span<const StrikeExposure> strikes,
                                      const Positions* extra_etf, double spot,
                                      double bucket_points) {
  std::vector<std::pair<double, double>> net;  // price and net exposure, in insertion order
  net.reserve(strikes.size());
  for (const StrikeExposure& row : strikes) net.emplace_back(row.Strike, row.NetGex());
  if (extra_etf) {
    // Maps a price to its position in net. Positions are stored rather than pointers because net
    // may reallocate as ETF buckets are appended.
    std::unordered_map<double, size_t> index;
    index.reserve(net.size() * 2);
    for (size_t i = 0; i < net.size(); ++i) index.try_emplace(net[i].first, i);
    const std::span<const double> sign = extra_etf->Sign();
    for (size_t i = 0; i < extra_etf->Size(); ++i) {
      const double bucket = BucketOf(extra_etf->IndexStrike(i), bucket_points);
      const auto [entry, added] = index.try_emplace(bucket, net.size());
      if (added) net.emplace_back(bucket, 0.0);
      net[entry->second].second += extra_etf->DollarGamma(i, spot) * sign[i];
    }
  }
  // Buckets whose calls and puts cancel exactly are dropped, so fewer than LargeGammaCount prices
  // may come back.
  std::erase_if(net, [](const auto& entry) { return entry.second == 0; });
  // Ranks by size regardless of sign; the stable sort keeps equal sizes in insertion order, the
  // strikes' own rows before added ETF buckets.
  std::ranges::stable_sort(
      net, [](const auto& a, const auto& b) { return std::fabs(a.second) > std::fabs(b.second); });
  std::vector<double> prices;
  for (size_t i = 0; i < net.size() && i < static_cast<size_t>(LargeGammaCount); ++i) {
    prices.push_back(net[i].first);
  }
  return prices;
}

std::vector<ProfilePoint> BuildProfile(std::span<const Positions* const> positions_list,
                                       double spot, double step_points) {
  std::vector<ProfilePoint> profile;
  if (positions_list.empty() || !(spot > 0) || !std::isfinite(spot)) return profile;
  if (!(step_points > 0) || !std::isfinite(step_points)) return profile;
  const double range = spot * ProfileRangePercent / 100;
  // Bounds the loop below: a step too fine for the range gives an empty profile, not a coarser
  // one.
  if (2 * range / step_points > MaxProfilePoints) return profile;
  const double last = spot + range;
  // Starts at a multiple of the step, so the grid does not slide with spot: a lower end of 4501
  // with step 10 begins at 4510.
  for (double x = std::ceil((spot - range) / step_points) * step_points; x <= last;
       x += step_points) {
    double total = 0;
    for (const Positions* positions : positions_list) total += positions->SignedTotal(x);
    profile.push_back({x, total});
  }
  return profile;
}

std::optional<double> FindZeroGamma(std::span<const StrikeExposure> strikes, double spot) {
  // Works on each strike's own net exposure, not a running sum, and needs the strikes in price
  // order, since neighbours are compared.
  return NearestCrossing(
      strikes, spot, [](const StrikeExposure& row) { return row.Strike; },
      [](const StrikeExposure& row) { return row.NetGex(); });
}

std::optional<double> FindGammaFlip(std::span<const ProfilePoint> profile, double spot) {
  return NearestCrossing(
      profile, spot, [](const ProfilePoint& point) { return point.Price; },
      [](const ProfilePoint& point) { return point.TotalGex; });
}

std::optional<double> TotalGexAt(std::span<const ProfilePoint> profile, double price) {
  if (profile.size() < 2 || price < profile.front().Price || price > profile.back().Price) {
    return std::nullopt;
  }
  for (size_t i = 1; i < profile.size(); ++i) {
    const ProfilePoint& right = profile[i];
    // Stops at the first point at or above the price. Between (100, 4) and (110, -6), a price of
    // 105 gives 4 + 0.5 * -10 = -1.
    if (right.Price < price) continue;
    const ProfilePoint& left = profile[i - 1];
    return left.TotalGex +
           (price - left.Price) / (right.Price - left.Price) * (right.TotalGex - left.TotalGex);
  }
  return std::nullopt;
}

GammaRegime ClassifyRegime(const GammaLevels& levels, double index_price) {
  // The profile gives the total at the current price, which may have moved since the levels were
  // computed; outside the profile the total at the original spot stands in.
  const double total = TotalGexAt(levels.Profile, index_price).value_or(levels.TotalGex);
  if (total > 0) return GammaRegime::Positive;
  if (total < 0) return GammaRegime::Negative;
  return GammaRegime::Unknown;
}

GammaLevels ComputeLevels(std::span<const OptionContract> contracts, double spot, double now,
                          const GammaLevelsSettings& settings,
                          std::optional<std::span<const OptionContract>> etf_contracts,
                          double etf_spot, double bucket_points, bool etf_in_all_levels) {
  const Positions index =
      SelectPositions(contracts, now, settings.MaxDaysToExpiry, settings.IncludeAmMonthly, 1.0);
  std::optional<Positions> etf;
  // Both spots must be above 0 because their ratio is the scale: an ETF at 500 and an index at
  // 5000 give 0.1. The index's own chain uses 1.
  if (etf_contracts && etf_spot > 0 && spot > 0) {
    // The true keeps AM-settled monthlies in the ETF chain whatever the setting says.
    etf = SelectPositions(*etf_contracts, now, settings.MaxDaysToExpiry, true, etf_spot / spot);
  }
  // Holds pointers to the local sets, so index and etf must not be reassigned below.
  std::vector<const Positions*> used = {&index};
  if (etf && etf_in_all_levels) used.push_back(&*etf);

  ExposureTable table;
  for (const Positions* positions : used)
    AccumulateExposure(table, *positions, spot, bucket_points);
  GammaLevels levels;
  levels.Spot = spot;
  levels.Strikes.reserve(table.size());
  for (const auto& [bucket, row] : table) levels.Strikes.push_back(row);

  // With spot 5000, an exclusion of 1 percent and a maximum of 10, the call wall is sought from
  // 5050 to 5500, both ends included.
  const double call_minimum = spot * settings.CallWallExclusionPercent / 100;
  const double put_minimum = spot * settings.PutWallExclusionPercent / 100;
  const double max_distance = spot * settings.WallMaxDistancePercent / 100;
  levels.CallWall = StrikeOfLargest(
      levels.Strikes,
      [&](const StrikeExposure& row) {
        const double above = row.Strike - spot;
        return call_minimum <= above && above <= max_distance && row.CallGex > 0;
      },
      [](const StrikeExposure& row) { return row.CallGex; });
  levels.PutWall = StrikeOfLargest(
      levels.Strikes,
      [&](const StrikeExposure& row) {
        const double below = spot - row.Strike;
        return put_minimum <= below && below <= max_distance && row.PutGex > 0;
      },
      [](const StrikeExposure& row) { return row.PutGex; });
  // Unlike the walls, this takes any strike on either side of spot at any distance.
  levels.AbsoluteGamma = StrikeOfLargest(
      levels.Strikes, [](const StrikeExposure&) { return true; },
      [](const StrikeExposure& row) { return row.GrossGex(); });

  std::vector<const Positions*> profiled;
  for (const Positions* positions : used) {
    // With no positions at all the list stays empty, and BuildProfile then returns no profile
    // instead of a flat line at zero.
    if (!positions->Empty()) profiled.push_back(positions);
  }
  levels.Profile = BuildProfile(profiled, spot, 2 * bucket_points);
  for (const StrikeExposure& row : levels.Strikes) levels.TotalGex += row.NetGex();
  levels.ZeroGamma = FindZeroGamma(levels.Strikes, spot);
  // The ETF is passed only when its exposure is not already in the strikes; otherwise it would
  // count twice.
  levels.LargeGamma = LargeGammaStrikes(levels.Strikes, etf && !etf_in_all_levels ? &*etf : nullptr,
                                        spot, bucket_points);
  size_t used_count = 0;
  // An ETF chain that feeds only the large-gamma list is not counted.
  for (const Positions* positions : used) used_count += positions->Size();
  levels.ContractsUsed = SaturatingToInt32(static_cast<double>(used_count));
  // Comes from the revalued profile, so it can differ from ZeroGamma, which reads the buckets at
  // the current spot; it needs Profile filled first.
  levels.GammaFlip = FindGammaFlip(levels.Profile, spot);
  return levels;
}

}  // namespace vc::core::GammaCalculation
