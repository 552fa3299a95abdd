/*
 * Tries each pair of pivots as a line, drops those that fail PatternScanner::Contains and keeps
 * the one that the most pivots touch.
 */
#include "support/DirectBestLine.h"

#include <cmath>

namespace vc::test {

using core::PatternScanner;

std::optional<PatternScanner::Line> DirectBestLine(std::span<const PatternScanner::Pivot> pivots,
                                                   std::span<const core::FootprintCandle> candles,
                                                   int32_t end, double tolerance, bool upper) {
  std::optional<PatternScanner::Line> best;
  for (size_t i = 0; i < pivots.size(); ++i) {
    const PatternScanner::Pivot& a = pivots[i];
    for (size_t j = i + 1; j < pivots.size(); ++j) {
      const PatternScanner::Pivot& b = pivots[j];
      // The two pivots need different indices, as their distance is the divisor.
      const double slope = (b.Price - a.Price) / (b.Index - a.Index);
      if (!PatternScanner::Contains(a, slope, candles, end, tolerance, upper)) continue;
      int32_t touches = 0;
      int32_t last_touch = a.Index;
      for (const PatternScanner::Pivot& p : pivots) {
        // Pivots before the anchor do not count, but those beyond b do, so last_touch can lie past
        // the pair.
        if (p.Index < a.Index) continue;
        if (std::fabs(p.Price - (a.Price + (p.Index - a.Index) * slope)) <= tolerance) {
          touches += 1;
          last_touch = std::max(last_touch, p.Index);
        }
      }
      // Strictly greater, so on equal touches the pair found first stays: earliest a, then
      // earliest b.
      if (!best || touches > best->Touches) {
        best = PatternScanner::Line{a, slope, touches, last_touch};
      }
    }
  }
  return best;
}

}  // namespace vc::test
