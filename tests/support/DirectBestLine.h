#pragma once

#include <optional>
#include <span>

#include "core/marketdata/FootprintCandle.h"
#include "core/structure/PatternScanner.h"

namespace vc::test {

// The best-line search of the pattern scanner written the plain way: every pair of pivots with a
// containment test over every candle. Slow but obviously right; the program's search must give
// the same line.
std::optional<core::PatternScanner::Line> DirectBestLine(
    std::span<const core::PatternScanner::Pivot> pivots,
    std::span<const core::FootprintCandle> candles, int32_t end, double tolerance, bool upper);

}  // namespace vc::test
