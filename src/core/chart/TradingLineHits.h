#pragma once

#include <functional>
#include <optional>
#include <span>

#include "core/trading/TradingLine.h"

namespace vc::core {

// A trading line under a point: the line and whether its close box was hit.
struct TradingLineHit {
  TradingLine Line;
  bool CloseBox = false;
  bool operator==(const TradingLineHit&) const = default;
};

// Hit tests of the trading lines on the geometry they are drawn with (TradingLineGeometry::Place).
// `price_to_y` gives the y of a line's price, `right` the x where the price axis starts. Pure.
namespace TradingLineHits {

// The line under the point: the one whose close box or label is there, else a closable line that
// can be dragged within 4 px of it, the later line winning among lines. None for a point left of
// 0 or right of `right`.
std::optional<TradingLineHit> At(std::span<const TradingLine> lines,
                                 const std::function<double(double)>& price_to_y, double right,
                                 double x, double y);

// The first chip under the point, taking the lines in order and each line's chips from the last.
std::optional<TradingChip> ChipAt(std::span<const TradingLine> lines,
                                  const std::function<double(double)>& price_to_y, double right,
                                  double x, double y);

}  // namespace TradingLineHits

}  // namespace vc::core
