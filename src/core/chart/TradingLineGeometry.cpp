#include "core/chart/TradingLineGeometry.h"

#include <optional>
#include <utility>

#include "core/util/Utf8.h"

namespace vc::core::TradingLineGeometry {

namespace {

// A moved label keeps this far from the one it gave way to.
constexpr double StackGap = 2;

ChartRect LabelBoxOf(const TradingLine& line, std::string_view text, double y, double right) {
  double width = TextWidth(text) + LabelExtraWidth;
  if (line.Closable) width += CloseBoxWidth;
  return ChartRect{right - Gap - width, y - BoxHeight / 2, width, BoxHeight};
}

PlacedLine PlacedAt(const TradingLine& line, std::string text, double y, double right) {
  const ChartRect label = LabelBoxOf(line, text, y, right);
  PlacedLine placed{y, std::move(text), label, {}};
  if (!line.Chips || line.Chips->empty()) return placed;
  placed.Chips.reserve(line.Chips->size());
  double x = placed.Label.Left - Gap;
  for (auto chip = line.Chips->rbegin(); chip != line.Chips->rend(); ++chip) {
    const double width = TextWidth(chip->Leg) + ChipExtraWidth;
    placed.Chips.push_back(
        ChipBox{*chip, ChartRect{x - width, y - BoxHeight / 2, width, BoxHeight}});
    x -= width + Gap;
  }
  return placed;
}

// The text of the label, as much of it as lets the label start at x 0 or right of it: the badge
// goes first, then the end of the label, marked with an ellipsis.
std::string FittingText(const TradingLine& line, double right) {
  std::string text = Text(line);
  const auto fits = [&](std::string_view candidate) {
    return LabelBoxOf(line, candidate, 0, right).Left >= 0;
  };
  if (fits(text)) return text;
  text = line.Label;
  if (fits(text)) return text;
  // Cut between characters, never inside one's UTF-8 bytes.
  static constexpr std::string_view Ellipsis = "\u2026";
  size_t end = text.size();
  while (end > 0) {
    do {
      --end;
    } while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    const std::string shortened = text.substr(0, end) + std::string(Ellipsis);
    if (fits(shortened)) return shortened;
  }
  return std::string(Ellipsis);
}

// The first of the taken boxes the placed label or one of its chips lies on.
const ChartRect* FirstMet(const PlacedLine& placed, std::span<const ChartRect> taken) {
  for (const ChartRect& box : taken) {
    if (box.Overlaps(placed.Label)) return &box;
    for (const ChipBox& chip : placed.Chips) {
      if (box.Overlaps(chip.Box)) return &box;
    }
  }
  return nullptr;
}

}  // namespace

std::string Text(const TradingLine& line) {
  return line.Badge ? line.Label + "  " + *line.Badge : line.Label;
}

double TextWidth(std::string_view text) {
  return static_cast<double>(Utf16Length(text)) * CharWidth;
}

ChartRect LabelBox(const TradingLine& line, double y, double right) {
  return LabelBoxOf(line, Text(line), y, right);
}

ChartRect CloseBox(const ChartRect& label) {
  return ChartRect{label.Left + label.Width - CloseBoxWidth, label.Top, CloseBoxWidth,
                   label.Height};
}

std::vector<ChipBox> ChipBoxes(const TradingLine& line, double y, double right) {
  return PlacedAt(line, Text(line), y, right).Chips;
}

std::vector<PlacedLine> Place(std::span<const TradingLine> lines,
                              const std::function<double(double)>& y_of, double right) {
  std::vector<PlacedLine> placed;
  placed.reserve(lines.size());
  std::vector<ChartRect> taken;
  for (const TradingLine& line : lines) {
    const double y = y_of(line.Price);
    const std::string text = FittingText(line, right);
    PlacedLine place = PlacedAt(line, text, y, right);
    // The way to go is chosen once: each step passes one box, so the walk ends.
    std::optional<bool> down;
    while (const ChartRect* met = FirstMet(place, taken)) {
      if (!down) down = y >= met->Top + met->Height / 2;
      const double moved =
          *down ? met->Bottom() + StackGap + BoxHeight / 2 : met->Top - StackGap - BoxHeight / 2;
      place = PlacedAt(line, text, moved, right);
    }
    taken.push_back(place.Label);
    for (const ChipBox& chip : place.Chips) taken.push_back(chip.Box);
    placed.push_back(std::move(place));
  }
  return placed;
}

}  // namespace vc::core::TradingLineGeometry
