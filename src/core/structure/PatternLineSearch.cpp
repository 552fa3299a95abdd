#include "core/structure/PatternLineSearch.h"

#include <cmath>
#include <limits>

namespace vc::core {
namespace pattern_detail {
namespace {

using Line = PatternScanner::Line;
using Pivot = PatternScanner::Pivot;

// The search works on one side only: prices of the lower line are negated, so that "keeps the
// bodies on its side" always reads "no body point above the line plus the tolerance".
double Value(std::span<const double> bodies, int32_t k, bool upper) {
  const double body = bodies[static_cast<size_t>(k)];
  return upper ? body : -body;
}

// (b - o) x (c - o).
double Cross(double ox, double oy, double bx, double by, double cx, double cy) {
  return (bx - ox) * (cy - oy) - (by - oy) * (cx - ox);
}

// For every anchor j (a pivot, index order), the least slope (in the sign-folded prices) that
// keeps every body point k in (anchor, end] at or below the line through (anchor, price +
// tolerance): the steepest slope from that point to the body points, which lies on their upper
// convex hull. Anchors are taken right to left, so the hull only ever gains points on its left.
void ComputeBounds(std::span<const Pivot> pivots, std::span<const double> bodies, int32_t end,
                   double tolerance, bool upper, LineWorkspace& w) {
  const double sign = upper ? 1 : -1;
  w.Bounds.assign(pivots.size(), -std::numeric_limits<double>::infinity());
  w.HullX.clear();
  w.HullY.clear();
  int32_t next = end;  // the next body point to add, right to left
  for (size_t j = pivots.size(); j-- > 0;) {
    const Pivot& anchor = pivots[j];
    for (; next > anchor.Index; --next) {
      const double x = next;
      const double y = Value(bodies, next, upper);
      // Drop the leftmost hull points that fall on or under the new left edge.
      while (w.HullX.size() >= 2) {
        const size_t n = w.HullX.size();
        if (Cross(x, y, w.HullX[n - 1], w.HullY[n - 1], w.HullX[n - 2], w.HullY[n - 2]) < 0) break;
        w.HullX.pop_back();
        w.HullY.pop_back();
      }
      w.HullX.push_back(x);
      w.HullY.push_back(y);
    }
    if (w.HullX.empty()) continue;
    const double px = anchor.Index;
    const double py = sign * anchor.Price + tolerance;
    // The hull from left to right is HullX[n - 1], HullX[n - 2], ...; the slope from the anchor
    // rises up to the tangent point and falls after it.
    const size_t n = w.HullX.size();
    size_t lo = 0;      // left-to-right position
    size_t hi = n - 1;  // the tangent lies in [lo, hi]
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      const size_t a = n - 1 - mid;
      const size_t b = a - 1;
      if (Cross(px, py, w.HullX[a], w.HullY[a], w.HullX[b], w.HullY[b]) > 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    double bound = -std::numeric_limits<double>::infinity();
    // The neighbours too, against rounding in the turn tests.
    for (size_t p = lo > 0 ? lo - 1 : lo; p <= lo + 1 && p < n; ++p) {
      const size_t at = n - 1 - p;
      bound = std::max(bound, (w.HullY[at] - py) / (w.HullX[at] - px));
    }
    w.Bounds[j] = bound;
  }
}

}  // namespace

std::optional<Line> BestLine(std::span<const Pivot> pivots,
                             std::span<const FootprintCandle> candles,
                             std::span<const double> bodies, int32_t end, double tolerance,
                             bool upper, LineWorkspace& w) {
  const size_t count = pivots.size();
  if (count < 2) return std::nullopt;
  const bool fast = std::isfinite(tolerance) && tolerance >= 0 && end >= 0 &&
                    static_cast<size_t>(end) < bodies.size() && pivots.front().Index >= 0;
  double scale = 1 + (fast ? tolerance : 0);
  if (fast) {
    ComputeBounds(pivots, bodies, end, tolerance, upper, w);
    for (int32_t k = pivots.front().Index; k <= end; ++k) {
      scale = std::max(scale, std::fabs(Value(bodies, k, upper)) + 1 + tolerance);
    }
  }
  const double sign = upper ? 1 : -1;
  std::optional<Line> best;
  int32_t best_touches = -1;
  for (size_t j = 0; j < count; ++j) {
    // An anchor with fewer pivots from it on than the best count cannot beat it.
    if (static_cast<int64_t>(count - j) <= best_touches) break;
    const Pivot& a = pivots[j];
    for (size_t k = j + 1; k < count; ++k) {
      const Pivot& b = pivots[k];
      const double slope = (b.Price - a.Price) / (b.Index - a.Index);
      bool contained;
      if (fast && std::isfinite(slope) && b.Index > a.Index) {
        // The bound decides unless the slope lies within rounding distance of it; there the
        // exact test decides, as the containment is defined by it.
        const double margin = 1e-9 * (scale + std::fabs(slope) * (end - a.Index + 1));
        const double folded = sign * slope;
        const double bound = w.Bounds[j];
        if (folded < bound - margin) {
          contained = false;
        } else if (folded > bound + margin) {
          const double own = bodies[static_cast<size_t>(a.Index)];
          contained = !(upper ? own > a.Price + tolerance : own < a.Price - tolerance);
        } else {
          contained = PatternScanner::Contains(a, slope, candles, end, tolerance, upper);
        }
      } else {
        contained = PatternScanner::Contains(a, slope, candles, end, tolerance, upper);
      }
      if (!contained) continue;
      int32_t touches = 0;
      int32_t last_touch = a.Index;
      for (size_t p = j; p < count; ++p) {
        // Stop counting once this line cannot beat the best any more.
        if (touches + static_cast<int64_t>(count - p) <= best_touches) break;
        const Pivot& q = pivots[p];
        if (q.Index < a.Index) continue;
        const double at = a.Price + (q.Index - a.Index) * slope;
        if (std::fabs(q.Price - at) <= tolerance) {
          touches += 1;
          last_touch = std::max(last_touch, q.Index);
        }
      }
      if (touches > best_touches) {
        best = Line{a, slope, touches, last_touch};
        best_touches = touches;
      }
    }
  }
  return best;
}

}  // namespace pattern_detail

std::optional<PatternScanner::Line> PatternScanner::BestLine(
    std::span<const Pivot> pivots, std::span<const FootprintCandle> candles, int32_t end,
    double tolerance, bool upper) {
  std::vector<double> bodies;
  bodies.reserve(candles.size());
  for (const FootprintCandle& candle : candles) {
    bodies.push_back(upper ? BodyTop(candle) : BodyBottom(candle));
  }
  pattern_detail::LineWorkspace workspace;
  return pattern_detail::BestLine(pivots, candles, bodies, end, tolerance, upper, workspace);
}

bool PatternScanner::Contains(const Pivot& first, double slope,
                              std::span<const FootprintCandle> candles, int32_t end,
                              double tolerance, bool upper) {
  for (int32_t k = std::max(first.Index, 0); k <= end && static_cast<size_t>(k) < candles.size();
       ++k) {
    const double line = first.Price + (k - first.Index) * slope;
    const FootprintCandle& candle = candles[static_cast<size_t>(k)];
    if (upper ? BodyTop(candle) > line + tolerance : BodyBottom(candle) < line - tolerance) {
      return false;
    }
  }
  return true;
}

}  // namespace vc::core
