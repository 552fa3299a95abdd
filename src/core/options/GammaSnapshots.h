#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/options/GammaLevelsSettings.h"
#include "core/options/GammaSnapshot.h"

// Gamma snapshots and what a futures chart needs to draw them: the basis, the merged lines, the
// flip detail and the status line. Pure functions over immutable values, safe on any thread.
// Instants are Unix seconds (UTC); numbers inside the texts always use a decimal point.
namespace vc::core::GammaSnapshots {

// The basis moves to the next quarterly contract this many days before an expiry.
inline constexpr int FutureRollBufferDays = 6;
inline constexpr unsigned QuarterlyMonths[] = {3, 6, 9, 12};

// The levels of the chain (with the ETF's when the settings include it and it is given) for the
// settings' horizon, the same-day strike table and max pain when the settings show it. The source
// fields, the extra lines and the comparison stay empty.
GammaSnapshot Build(const UnderlyingIndex& underlying, const OptionChain& chain,
                    const std::optional<OptionChain>& etf_chain,
                    const GammaLevelsSettings& settings, double now,
                    const std::optional<std::string>& etf_error);

CalendarDate ThirdFriday(int year, unsigned month);
// The first quarterly third Friday on or after today + FutureRollBufferDays.
CalendarDate NextQuarterlyExpiry(CalendarDate today);
// Years of 365 days from now to 09:30 New York time of the expiry day.
double FutureYearsToExpiry(CalendarDate expiry, double now);
// (e^(net_carry × years) − 1) × spot; 0 for a spot or a time not above 0.
double FairValueBasis(double spot, double net_carry, double years);

// The basis to the next quarterly future: 0 for an underlying that only RuvuroTrade covers (its
// levels are futures prices already), the manual points, or the fair value by the carry.
GammaBasis ResolveBasis(const GammaLevelsSettings& settings, const UnderlyingIndex& underlying,
                        double index_spot, double now);

// The lines the settings show, unmerged, in drawing order.
std::vector<GammaLine> LevelLines(const GammaLevels& levels, const GammaLevelsSettings& settings);
// LevelLines merged.
std::vector<GammaLine> Lines(const GammaLevels& levels, const GammaLevelsSettings& settings);
// The level lines, the extra lines and max pain, merged.
std::vector<GammaLine> Lines(const GammaSnapshot& snapshot, const GammaLevelsSettings& settings);
// Lines at exactly the same level become one, labels joined by " & ", in the colour of the first.
std::vector<GammaLine> Merge(const std::vector<GammaLine>& lines);

// The nearest multiple of the tick, halves to even; the price itself for a tick not above 0.
double RoundToTick(double price, double tick);
double FutureLevel(double index_level, double basis, double tick);
// The nearest multiple of the step, halves away from zero, as the chart places levels; the price
// itself for a step not above 0.
double RoundToStep(double price, double step);

// "flip 5987 → 6019.50 (+12.6 pts)", or "sin flip en ±6 %" without a flip.
std::string FlipDetail(const GammaSnapshot& snapshot, double index_price, double basis_points,
                       double tick);

struct Status {
  std::string Text;
  bool Warning = false;  // drawn in the warning colour

  bool operator==(const Status&) const = default;
};

// The status line of the overlay; times in the computer's local time.
Status StatusText(const GammaSnapshot* snapshot, const std::optional<std::string>& error,
                  const GammaLevelsSettings& settings, const GammaBasis& basis, double now);

}  // namespace vc::core::GammaSnapshots
