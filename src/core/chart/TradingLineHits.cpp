/*
 * Finds the trading line or chip under a point by computing the placement again with
 * TradingLineGeometry::Place and testing the resulting boxes. At tries the labels in one pass and
 * the lines themselves in a second, both from the end of the list.
 */
#include "core/chart/TradingLineHits.h"

#include <cmath>
#include <vector>

#include "core/chart/TradingLineGeometry.h"

namespace vc::core::TradingLineHits {

std::optional<TradingLineHit> At(std::span<const TradingLine> lines,
                                 const std::function<double(double)>& price_to_y, double right,
                                 double x, double y) {
  // Written as a negated range so that a NaN x is rejected too.
  if (!(x >= 0 && x <= right)) return std::nullopt;
  const std::vector<TradingLineGeometry::PlacedLine> placed =
      TradingLineGeometry::Place(lines, price_to_y, right);
  // The labels are drawn over every line: they are hit first.
  for (size_t i = lines.size(); i-- > 0;) {
    const TradingLine& line = lines[i];
    const ChartRect& label = placed[i].Label;
    // The close box lies inside the label, so it has to be tested before the label as a whole.
    if (line.Closable && TradingLineGeometry::CloseBox(label).Contains(x, y)) {
      return TradingLineHit{line, true};
    }
    if (label.Contains(x, y)) return TradingLineHit{line, false};
  }
  for (size_t i = lines.size(); i-- > 0;) {
    const TradingLine& line = lines[i];
    // Measured to the line's own price, not to the placed Y, because a label may have been moved
    // off its line.
    if (line.Key() && line.Closable &&
        std::fabs(y - price_to_y(line.Price)) <= TradingLineGeometry::LineGrab) {
      return TradingLineHit{line, false};
    }
  }
  return std::nullopt;
}

std::optional<TradingChip> ChipAt(std::span<const TradingLine> lines,
                                  const std::function<double(double)>& price_to_y, double right,
                                  double x, double y) {
  for (const TradingLineGeometry::PlacedLine& line :
       TradingLineGeometry::Place(lines, price_to_y, right)) {
    for (const TradingLineGeometry::ChipBox& chip : line.Chips) {
      if (chip.Box.Contains(x, y)) return chip.Chip;
    }
  }
  return std::nullopt;
}

}  // namespace vc::core::TradingLineHits
