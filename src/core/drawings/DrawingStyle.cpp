/*
 * Names, compares and prints drawing styles. Equality takes every field into account, with the
 * width going through SameDouble and colours as plain text.
 */
#include "core/drawings/DrawingStyle.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

std::string ToString(DrawingLineStyle style) {
  switch (style) {
    case DrawingLineStyle::Solid:
      return "Solid";
    case DrawingLineStyle::Dashed:
      return "Dashed";
    case DrawingLineStyle::Dotted:
      return "Dotted";
  }
  return std::to_string(static_cast<int32_t>(style));
}

const DrawingStyle& DrawingStyle::Default() {
  // Built once on the first call and kept until the program ends, so callers may hold the
  // reference.
  static const DrawingStyle style;
  return style;
}

bool DrawingStyle::operator==(const DrawingStyle& other) const {
  return Color == other.Color && SameDouble(Width, other.Width) && LineStyle == other.LineStyle &&
         TextColor == other.TextColor;
}

std::string ToString(const DrawingStyle& style) {
  return RecordText("DrawingStyle")
      .Field("Color", style.Color)
      .Field("Width", style.Width)
      .Field("LineStyle", ToString(style.LineStyle))
      .Field("TextColor", style.TextColor)
      .Str();
}

}  // namespace vc::core
