#include "core/chart/TradingLineGeometry.h"

#include "core/util/Utf8.h"

namespace vc::core::TradingLineGeometry {

std::string Text(const TradingLine& line) {
  return line.Badge ? line.Label + "  " + *line.Badge : line.Label;
}

double TextWidth(std::string_view text) {
  return static_cast<double>(Utf16Length(text)) * CharWidth;
}

ChartRect LabelBox(const TradingLine& line, double y, double right) {
  double width = TextWidth(Text(line)) + LabelExtraWidth;
  if (line.Closable) width += CloseBoxWidth;
  return ChartRect{right - Gap - width, y - BoxHeight / 2, width, BoxHeight};
}

ChartRect CloseBox(const ChartRect& label) {
  return ChartRect{label.Left + label.Width - CloseBoxWidth, label.Top, CloseBoxWidth,
                   label.Height};
}

std::vector<ChipBox> ChipBoxes(const TradingLine& line, double y, double right) {
  std::vector<ChipBox> boxes;
  if (!line.Chips || line.Chips->empty()) return boxes;
  boxes.reserve(line.Chips->size());
  double x = LabelBox(line, y, right).Left - Gap;
  for (auto chip = line.Chips->rbegin(); chip != line.Chips->rend(); ++chip) {
    const double width = TextWidth(chip->Leg) + ChipExtraWidth;
    boxes.push_back(ChipBox{*chip, ChartRect{x - width, y - BoxHeight / 2, width, BoxHeight}});
    x -= width + Gap;
  }
  return boxes;
}

}  // namespace vc::core::TradingLineGeometry
