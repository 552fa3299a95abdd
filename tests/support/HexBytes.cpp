/*
 * Converts between bytes and hex text, with FromHex joining digits in twos and ToHex writing a
 * form that FromHex reads back.
 */
#include "support/HexBytes.h"

#include <stdexcept>

namespace vc::test {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FromHex(std::string_view hex) {
  std::string bytes;
  int high = -1;
  for (char c : hex) {
    if (c == ' ' || c == ',' || c == '\n') continue;
    const int value = DigitValue(c);
    if (value < 0) throw std::invalid_argument("not a hex digit: " + std::string(1, c));
    // high is -1 between pairs. Separators leave it alone, so "9 8" also gives the byte 0x98.
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + value));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return bytes;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // Unsigned, so bytes from 0x80 up still index kDigits between 0 and 15.
  for (unsigned char b : bytes) {
    if (!hex.empty()) hex.push_back(' ');
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0F]);
  }
  return hex;
}

}  // namespace vc::test
