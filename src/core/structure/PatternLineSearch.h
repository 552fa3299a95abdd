#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/structure/PatternScanner.h"

namespace vc::core::pattern_detail {

// Buffers of the line search, kept across the candles of one scan so that it allocates once.
struct LineWorkspace {
  std::vector<double> Bounds;  // per anchor, the least slope keeping the bodies on its side
  std::vector<double> HullX;   // the hull of the body points right of the anchor, right first
  std::vector<double> HullY;
};

// PatternScanner::BestLine with the caller's buffers; bodies holds the body top (upper) or
// bottom of every candle, read far more often than the candles themselves.
std::optional<PatternScanner::Line> BestLine(std::span<const PatternScanner::Pivot> pivots,
                                             std::span<const FootprintCandle> candles,
                                             std::span<const double> bodies, int32_t end,
                                             double tolerance, bool upper,
                                             LineWorkspace& workspace);

}  // namespace vc::core::pattern_detail
