#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vc::core {

// Dashed draws 4 px on and 3 px off, Dotted 1.5 px on and 3 px off.
enum class DrawingLineStyle : int32_t { Solid = 0, Dashed = 1, Dotted = 2 };

std::string ToString(DrawingLineStyle style);

// How a drawing looks. Colours are "#" and six hexadecimal digits, compared as texts (so upper
// and lower case digits make different styles).
struct DrawingStyle {
  static constexpr std::string_view DefaultColor = "#f2cc60";
  static constexpr std::string_view DefaultTextColor = "#ffffff";
  static constexpr std::string_view LineColor = "#1f6feb";          // new lines and rectangles
  static constexpr std::string_view PositionLineColor = "#c9d1d9";  // new position drawings
  static constexpr double DefaultWidth = 1.5;
  static constexpr double MinWidth = 1;
  static constexpr double MaxWidth = 8;

  std::string Color = std::string(DefaultColor);
  double Width = DefaultWidth;  // stroke width in pixels, 1 to 8
  DrawingLineStyle LineStyle = DrawingLineStyle::Solid;
  std::string TextColor = std::string(DefaultTextColor);

  // (DefaultColor, 1.5, Solid, DefaultTextColor), which a default-built style also is.
  static const DrawingStyle& Default();

  bool operator==(const DrawingStyle& other) const;
};

std::string ToString(const DrawingStyle& style);

}  // namespace vc::core
