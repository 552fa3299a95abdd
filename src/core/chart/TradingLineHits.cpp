#include "core/chart/TradingLineHits.h"

#include <cmath>

#include "core/chart/TradingLineGeometry.h"

namespace vc::core::TradingLineHits {

std::optional<TradingLineHit> At(std::span<const TradingLine> lines,
                                 const std::function<double(double)>& price_to_y, double right,
                                 double x, double y) {
  if (!(x >= 0 && x <= right)) return std::nullopt;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const double line_y = price_to_y(line->Price);
    const ChartRect label = TradingLineGeometry::LabelBox(*line, line_y, right);
    if (line->Closable && TradingLineGeometry::CloseBox(label).Contains(x, y)) {
      return TradingLineHit{*line, true};
    }
    if (label.Contains(x, y)) return TradingLineHit{*line, false};
    if (line->Key() && line->Closable && std::fabs(y - line_y) <= TradingLineGeometry::LineGrab) {
      return TradingLineHit{*line, false};
    }
  }
  return std::nullopt;
}

std::optional<TradingChip> ChipAt(std::span<const TradingLine> lines,
                                  const std::function<double(double)>& price_to_y, double right,
                                  double x, double y) {
  for (const TradingLine& line : lines) {
    if (!line.Chips || line.Chips->empty()) continue;
    for (const TradingLineGeometry::ChipBox& chip :
         TradingLineGeometry::ChipBoxes(line, price_to_y(line.Price), right)) {
      if (chip.Box.Contains(x, y)) return chip.Chip;
    }
  }
  return std::nullopt;
}

}  // namespace vc::core::TradingLineHits
