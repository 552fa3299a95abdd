#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/drawings/DrawingPoint.h"

namespace vc::core {

// The distance the measuring tool shows between the point where a drag began and the point
// under the pointer: in ticks, money per contract and percent, in time and in candles. Pure.
struct Measurement {
  int32_t Ticks = 0;                    // price distance, signed: current minus origin
  double Dollars = 0;                   // Ticks times the value of one tick
  std::optional<double> PercentChange;  // of the origin price; none when that is 0
  double Seconds = 0;                   // time distance, signed
  int32_t Candles = 0;                  // bars the time spans, unsigned

  // The distance from origin to current on a chart whose tick is `tick_size`, one tick being
  // worth `tick_value` per contract, with bars of `bar_seconds`. Ticks and candles are rounded
  // half to even.
  static Measurement Between(const DrawingPoint& origin, const DrawingPoint& current,
                             double tick_size, double tick_value, double bar_seconds);

  // "1h 02m" (seconds dropped), "2m 05s" or "7s" of |seconds| rounded half to even.
  static std::string FormatDuration(double seconds);

  // "+10 ticks", "-3 ticks", "0 ticks".
  std::string TicksText() const;
  // "+$1,234.50" or "-$125.00"; the hidden-amounts mask while amounts are hidden (read now).
  std::string DollarsText() const;
  // "+0.05%"; empty without a percent change.
  std::string PercentText() const;
  // "1h 02m · 12 velas".
  std::string DetailText() const;
  // The first line of the measurement's box: "+10 ticks  ·  +$125.00  ·  +0.05%", the percent
  // and its separator left out when there is none.
  std::string LabelText() const;

  bool operator==(const Measurement& other) const;
};

std::string ToString(const Measurement& measurement);

// One measurement with its two chart points, as a frame draws it.
struct MeasureView {
  DrawingPoint Origin;
  DrawingPoint Current;
  Measurement Result;

  bool operator==(const MeasureView&) const = default;
};

std::string ToString(const MeasureView& view);

}  // namespace vc::core
