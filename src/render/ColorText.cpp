/*
 * Turns a hexadecimal colour text into a QRgb: it strips one '#', checks the length, converts the
 * characters to digit values and combines those into channels.
 */
#include "render/ColorText.h"

#include <array>

namespace vc::render {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<QRgb> ParseColorText(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  const size_t length = text.size();
  // This check also keeps the digits within the array of 8.
  if (length != 3 && length != 4 && length != 6 && length != 8) return std::nullopt;

  std::array<int, 8> digits{};
  for (size_t i = 0; i < length; ++i) {
    digits[i] = HexValue(text[i]);
    if (digits[i] < 0) return std::nullopt;
  }
  // Channels in the order alpha, red, green, blue; the short forms repeat each digit.
  std::array<int, 4> channels{0xFF, 0, 0, 0};
  const bool has_alpha = length == 4 || length == 8;
  const bool is_short = length <= 4;
  // Without alpha, filling starts at red and the preset 0xFF stays: "#f80" gives 255, 136, 0,
  // opaque.
  const size_t first = has_alpha ? 0 : 1;
  for (size_t c = first, i = 0; c < 4; ++c) {
    if (is_short) {
      // Times 17 equals the digit written twice: 8 becomes 136, which is 0x88.
      channels[c] = digits[i] * 17;
      i += 1;
    } else {
      channels[c] = digits[i] * 16 + digits[i + 1];
      i += 2;
    }
  }
  return qRgba(channels[1], channels[2], channels[3], channels[0]);
}

}  // namespace vc::render
