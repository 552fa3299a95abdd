#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/drawings/Drawing.h"

namespace vc::core {

// The edits of the drawing style dialog.
class DrawingEdits {
 public:
  static constexpr int MaxTextLength = 60;

  // Width limited to [DrawingStyle::MinWidth, DrawingStyle::MaxWidth].
  static double ClampWidth(double width);
  // "#" and six lower-case hexadecimal digits from a typed colour (blanks around it and leading
  // number signs ignored); none when it is not six hexadecimal digits.
  static std::optional<std::string> NormalizeColor(std::string_view text);
  // The dialog's result applied to a drawing: the style with its width clamped; the text trimmed
  // and cut to MaxTextLength characters when the kind takes text; the alarm switch when it takes
  // alarms (switching it on re-arms a fired alarm, switching it off keeps AlarmFired).
  static DrawingPtr Apply(const Drawing& drawing, const DrawingStyle& style, std::string_view text,
                          bool alarm);
};

}  // namespace vc::core
