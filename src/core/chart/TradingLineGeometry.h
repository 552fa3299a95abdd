#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/chart/ChartRect.h"
#include "core/trading/TradingLine.h"

namespace vc::core {

// Where the label, the close box and the chips of a trading line lie, shared by the renderer
// and the chart's hit tests so that a click lands on what is drawn. Widths are estimated from
// the length of the texts, not measured, and so are the same for drawing and hitting. Pure.
namespace TradingLineGeometry {

inline constexpr double CharWidth = 7.6;  // per UTF-16 unit
inline constexpr double LabelExtraWidth = 18;
inline constexpr double CloseBoxWidth = 24;
inline constexpr double ChipExtraWidth = 16;
inline constexpr double Gap = 6;  // label to axis, label to first chip, between chips
inline constexpr double BoxHeight = 22;
inline constexpr double LineGrab = 4;  // a line without its label is grabbed this close

// One chip of a line and where it lies.
struct ChipBox {
  TradingChip Chip;
  ChartRect Box;
  bool operator==(const ChipBox&) const = default;
};

// Where one line's label and chips are drawn and hit, among the other lines.
struct PlacedLine {
  double Y = 0;      // the middle of the label and its chips
  std::string Text;  // what the label shows
  ChartRect Label;
  std::vector<ChipBox> Chips;  // the last chip first
  bool operator==(const PlacedLine&) const = default;
};

// The label followed by two blanks and the badge, or the label alone.
std::string Text(const TradingLine& line);
// The estimated width of a text.
double TextWidth(std::string_view text);
// The label of a line whose row centre is at y, ending 6 px left of `right`.
ChartRect LabelBox(const TradingLine& line, double y, double right);
// The close box: the rightmost 24 px of the label.
ChartRect CloseBox(const ChartRect& label);
// The chips laid out leftwards from the label, the last chip first; empty without chips.
std::vector<ChipBox> ChipBoxes(const TradingLine& line, double y, double right);

// The labels and chips of all lines, `y_of` giving the y of a price. Each line, in list order,
// takes the place LabelBox and ChipBoxes give it unless its label or chips would lie on those of
// a line placed before it: then they move up (for a line above that one's middle) or down, past
// whatever they meet, so the position, first in the list, keeps its label on its line and the
// orders' labels stand beside it. A label that would reach past the chart's left edge (x 0)
// leaves its badge out, and then its text's end, marked with "…".
std::vector<PlacedLine> Place(std::span<const TradingLine> lines,
                              const std::function<double(double)>& y_of, double right);

}  // namespace TradingLineGeometry

}  // namespace vc::core
