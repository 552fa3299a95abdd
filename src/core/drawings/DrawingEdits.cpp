/*
 * Cleans up what was typed or chosen for a drawing and applies it to a copy, leaving the original
 * as it was. Apply limits the width and the text itself, but it does not call NormalizeColor and
 * takes the colours in the style as given.
 */
#include "core/drawings/DrawingEdits.h"

#include <algorithm>
#include <cctype>

#include "core/util/Utf8.h"

namespace vc::core {
namespace {

// The first `limit` characters of a text, counted as the runtime counts them (UTF-16 units); a
// character that would only half fit is left out rather than split.
std::string FirstCharacters(std::string_view text, int limit) {
  size_t i = 0;
  int units = 0;
  while (i < text.size()) {
    size_t next = i;
    const char32_t code_point = DecodeUtf8(text, next);
    const int width = code_point > 0xFFFF ? 2 : 1;
    // With limit 60 and 59 units used, a character above U+FFFF needs 2 more and ends the loop,
    // leaving 59.
    if (units + width > limit) break;
    units += width;
    i = next;
  }
  return std::string(text.substr(0, i));
}

}  // namespace

double DrawingEdits::ClampWidth(double width) {
  return std::clamp(width, DrawingStyle::MinWidth, DrawingStyle::MaxWidth);
}

std::optional<std::string> DrawingEdits::NormalizeColor(std::string_view text) {
  const std::string trimmed = TrimWhiteSpace(text);
  std::string_view digits = trimmed;
  while (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  if (digits.size() != 6) return std::nullopt;
  std::string color = "#";
  for (char c : digits) {
    // The cast is needed because isxdigit is undefined for negative char values, which the bytes
    // of non-ASCII text can be.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    color += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return color;
}

DrawingPtr DrawingEdits::Apply(const Drawing& drawing, const DrawingStyle& style,
                               std::string_view text, bool alarm) {
  auto edited = std::make_shared<Drawing>(drawing);
  edited->Style = style;
  edited->Style.Width = ClampWidth(style.Width);
  if (edited->SupportsText()) {
    edited->Text = FirstCharacters(TrimWhiteSpace(text), MaxTextLength);
  }
  if (edited->SupportsAlarm()) {
    // Tested against the original's switch: applying an edit with the alarm already on must not
    // re-arm one that has fired.
    if (alarm && !drawing.Alarm) edited->AlarmFired = false;
    edited->Alarm = alarm;
  }
  return edited;
}

}  // namespace vc::core
