/*
 * Turns a HudSnapshot into the rows the HUD shows, choosing wording, colours and order. BuildRows
 * asks a small helper for each cell, and the helpers work from their arguments and constants
 * alone. Trend, confluence and volatility rows are present on each call; the others depend on the
 * data.
 */
#include <algorithm>

#include "core/marketdata/Money.h"
#include "core/structure/HudTracker.h"
#include "core/util/NumberFormat.h"

namespace vc::core {
namespace {

constexpr std::string_view kLabelColor = "#aaaaaa";
constexpr double kArrowSize = 1.5;

HudCell Cell(std::string text, std::string_view color, double size = 1.0) {
  return HudCell{std::move(text), std::string(color), size};
}

HudCell ArrowCell(TrendDirection direction) {
  switch (direction) {
    case TrendDirection::Bullish:
      return Cell("\u25b2", HudTracker::PositiveColor, kArrowSize);
    case TrendDirection::Bearish:
      return Cell("\u25bc", HudTracker::NegativeColor, kArrowSize);
    // Leaves the switch for the flat bar below, which also serves a value outside the enum.
    case TrendDirection::None:
      break;
  }
  return Cell("\u25ac", HudTracker::RangeColor, kArrowSize);
}

HudCell VolatilityCell(const HudSnapshot& snapshot) {
  const int32_t ticks = snapshot.VolatilityTicks;
  // Zero ticks stand for no reading, shown in the neutral colour instead of counting as below the
  // minimum.
  if (ticks == 0) return Cell("N/A", HudTracker::TextColor);
  // The dollar text is masked before the tick count is joined to it, so the ticks stay outside the
  // mask.
  const std::string money = Money::Mask("$" + NumberFormat::Fixed(snapshot.VolatilityDollars, 0));
  // Both limits are inclusive.
  const bool in_range =
      ticks >= HudTracker::MinVolatilityTicks && ticks <= HudTracker::MaxVolatilityTicks;
  return Cell(std::to_string(ticks) + "t / " + money,
              in_range ? HudTracker::PositiveColor : HudTracker::NegativeColor);
}

HudCell ClosedPnlCell(double dollars) {
  // Zero, and a NaN, fail both tests and take the neutral text colour.
  const std::string_view color = dollars > 0   ? HudTracker::PositiveColor
                                 : dollars < 0 ? HudTracker::NegativeColor
                                               : HudTracker::TextColor;
  return Cell(Money::Signed(dollars, std::string(Money::DollarCode), 2), color);
}

}  // namespace

HudCell HudTracker::RegimeCell(const HudSnapshot& snapshot) {
  // Tested before the vote, so a list that is mostly None reads as a range even when the rest
  // agree. Two bullish, one bearish and one None is no range, and 2 > 1 gives the positive colour;
  // a tie or a missing list gives the text colour.
  if (snapshot.IsRanging()) return Cell("Rango", RangeColor);
  std::ptrdiff_t bulls = 0;
  std::ptrdiff_t bears = 0;
  if (snapshot.Directions) {
    bulls = std::count(snapshot.Directions->begin(), snapshot.Directions->end(),
                       TrendDirection::Bullish);
    bears = std::count(snapshot.Directions->begin(), snapshot.Directions->end(),
                       TrendDirection::Bearish);
  }
  const std::string_view color = bulls > bears   ? PositiveColor
                                 : bears > bulls ? NegativeColor
                                                 : TextColor;
  return Cell("Tendencia", color);
}

std::vector<HudRow> HudTracker::BuildRows(const HudSnapshot& snapshot,
                                          const std::optional<HudCell>& account) {
  std::vector<HudRow> rows;
  HudRow trend{"Trend", {}};
  if (snapshot.Labels && snapshot.Directions) {
    // The lists are paired by position, so the shorter one sets the count and unmatched entries
    // are left out.
    const size_t count = std::min(snapshot.Labels->size(), snapshot.Directions->size());
    for (size_t i = 0; i < count; ++i) {
      trend.Segments.push_back(
          {Cell((*snapshot.Labels)[i] + " ", kLabelColor), ArrowCell((*snapshot.Directions)[i])});
    }
  }
  // Added even without segments, which keeps the first three rows in the same places.
  rows.push_back(std::move(trend));
  rows.push_back(HudRow{"Confluencia", {{RegimeCell(snapshot)}}});
  rows.push_back(HudRow{"Vol", {{VolatilityCell(snapshot)}}});
  // Tests presence, not the amount: a closed result of exactly 0 still gets its row.
  if (snapshot.ClosedPnlDollars) {
    rows.push_back(HudRow{"PnL cerrado", {{ClosedPnlCell(*snapshot.ClosedPnlDollars)}}});
  }
  if (snapshot.SessionWarning) {
    rows.push_back(HudRow{"Sesi\u00f3n", {{Cell("Apertura < 5 min", NegativeColor)}}});
  }
  if (account) rows.push_back(HudRow{"Cuenta", {{*account}}});
  return rows;
}

}  // namespace vc::core
