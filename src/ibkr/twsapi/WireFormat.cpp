/*
 * Converts between values and the NUL-terminated text fields of a message. FieldWriter appends one
 * field per call and Frame puts the length in front; FieldReader splits the payload once and its
 * typed reads all take the next field through View. Fields carry no names, so the order of calls
 * is the message layout, and a skipped call shifts every later field. Empty fields read as 0 or
 * false in the plain forms and as the unset value in the Max forms and Dec.
 */
#include "ibkr/twsapi/WireFormat.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace vc::ibkr {

namespace {

// Plain fixed notation with the fewest digits that read back to the same value ("1000000",
// "0.25"): TWS reads plain decimals, never an exponent.
std::string NumberText(double value) {
  char buffer[400];  // room for the longest fixed text of a double, the smallest subnormal
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

template <typename Int>
Int ParseInteger(std::string_view text) {
  // An empty field is 0, not an error; this also lets missing optional fields, which View returns
  // as empty, read as zeros.
  if (text.empty()) return 0;
  Int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character it cannot use: "12abc" gives 12 with end at
  // the "a". Comparing end with the end of the text turns that into an error.
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw TwsProtocolError("número entero no válido: '" + std::string(text) + "'");
  }
  return value;
}

double ParseDouble(std::string_view text) {
  if (text.empty()) return 0;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for a double, such as 1e400, becomes the unset value, and -1e400 its
  // negative, instead of ending in an exception.
  if (ec == std::errc::result_out_of_range) {
    return text.find('-') == 0 ? -kUnsetDouble : kUnsetDouble;
  }
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw TwsProtocolError("número no válido: '" + std::string(text) + "'");
  }
  return value;
}

// Splits the code point into groups of six bits, the lead byte taking what is left. U+00E9 gives
// 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// The four hex digits of a \uXXXX escape starting at text[at], or -1.
int HexQuad(std::string_view text, size_t at) {
  // The length test comes first so that the two index reads stay inside the text; six is the
  // backslash, the "u" and four digits.
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data() + at + 2, text.data() + at + 6, value, 16);
  if (ec != std::errc() || end != text.data() + at + 6) return -1;
  return value;
}

}  // namespace

std::string LengthPrefix(size_t length) {
  // The highest byte goes first: a length of 300 becomes 0, 0, 1, 44.
  std::string prefix(4, '\0');
  prefix[0] = static_cast<char>((length >> 24) & 0xFF);
  prefix[1] = static_cast<char>((length >> 16) & 0xFF);
  prefix[2] = static_cast<char>((length >> 8) & 0xFF);
  prefix[3] = static_cast<char>(length & 0xFF);
  return prefix;
}

uint32_t ReadLengthPrefix(const char* four_bytes) {
  // Read as unsigned: where char is signed, a byte from 0x80 up would be negative and spoil the
  // higher bytes of the sum.
  const auto* bytes = reinterpret_cast<const unsigned char*>(four_bytes);
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         uint32_t{bytes[3]};
}

FieldWriter& FieldWriter::Text(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    throw std::invalid_argument("un campo del mensaje contiene un carácter nulo");
  }
  payload_ += text;
  payload_ += '\0';
  return *this;
}

FieldWriter& FieldWriter::Int(int value) { return Long(value); }

FieldWriter& FieldWriter::Long(int64_t value) {
  // The longest int64_t text has 20 characters, sign included, so the conversion cannot run out of
  // room and ec needs no check.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return Text(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

FieldWriter& FieldWriter::Double(double value) { return Text(NumberText(value)); }

FieldWriter& FieldWriter::Bool(bool value) { return Text(value ? "1" : "0"); }

FieldWriter& FieldWriter::IntMax(int value) {
  return value == kUnsetInteger ? Text("") : Int(value);
}

FieldWriter& FieldWriter::DoubleMax(double value) {
  return value == kUnsetDouble ? Text("") : Double(value);
}

FieldWriter& FieldWriter::Dec(Decimal value) {
  // NaN is written as an empty field too, which DoubleMax does not do.
  return value == kUnsetDecimal || std::isnan(value) ? Text("") : Double(value);
}

FieldWriter& FieldWriter::Options(const std::vector<TagValue>& options) {
  // Without options this still writes one empty field, which keeps the fields after it in place.
  std::string text;
  for (const TagValue& option : options) {
    text += option.Tag;
    text += '=';
    text += option.Value;
    text += ';';
  }
  return Text(text);
}

std::string FieldWriter::Frame() const { return LengthPrefix(payload_.size()) + payload_; }

std::vector<std::string_view> SplitFields(std::string_view payload) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  // A final NUL ends the last field and starts no new one, while empty fields in between are kept:
  // "a", NUL, NUL, "b", NUL gives "a", "" and "b".
  while (start < payload.size()) {
    size_t end = payload.find('\0', start);
    if (end == std::string_view::npos) end = payload.size();
    fields.push_back(payload.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

FieldReader::FieldReader(std::string_view payload) : fields_(SplitFields(payload)) {}

std::string_view FieldReader::View() {
  if (next_ >= fields_.size()) {
    if (rest_optional_) return {};
    throw TwsProtocolError("faltan campos (se leyeron " + std::to_string(fields_.size()) + ")");
  }
  return fields_[next_++];
}

int FieldReader::Int() { return ParseInteger<int>(View()); }

int FieldReader::IntMax() {
  std::string_view text = View();
  return text.empty() ? kUnsetInteger : ParseInteger<int>(text);
}

int64_t FieldReader::Long() { return ParseInteger<int64_t>(View()); }

double FieldReader::Double() { return ParseDouble(View()); }

double FieldReader::DoubleMax() {
  std::string_view text = View();
  return text.empty() ? kUnsetDouble : ParseDouble(text);
}

bool FieldReader::Bool() {
  std::string_view text = View();
  if (text.empty() || text == "false") return false;
  if (text == "true") return true;
  // Any other whole number counts as true unless it is 0; other text throws.
  return ParseInteger<int64_t>(text) != 0;
}

Decimal FieldReader::Dec() {
  std::string_view text = View();
  // Compared as text before parsing, since the integer limits would otherwise pass as real
  // quantities.
  if (text.empty() || text == "2147483647" || text == "9223372036854775807" ||
      text == "-9223372036854775808" || text == "1.7976931348623157E308") {
    return kUnsetDecimal;
  }
  return ParseDouble(text);
}

void FieldReader::Skip(int count) {
  for (int i = 0; i < count; ++i) View();
}

int FieldReader::ListLength(int fields_each) {
  const int count = Int();
  const size_t left = next_ < fields_.size() ? fields_.size() - next_ : 0;
  // Dividing the fields left avoids the overflow that count * fields_each could cause. With 10
  // fields left and 3 per element, 10 / 3 = 3, so a count of 4 is refused. fields_each must be
  // above 0.
  if (count < 0 || static_cast<size_t>(count) > left / static_cast<size_t>(fields_each)) {
    throw TwsProtocolError("longitud de lista no válida: " + std::to_string(count));
  }
  return count;
}

std::string DecodeUnicodeEscapes(std::string_view text) {
  if (text.find("\\u") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    int unit = HexQuad(text, i);
    if (unit < 0) {
      out += text[i++];
      continue;
    }
    uint32_t code_point = static_cast<uint32_t>(unit);
    i += 6;
    // Characters above U+FFFF arrive as two escapes. For D83D and DE00: 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. When no low half follows, i stays where it is and the next round handles
    // that text on its own.
    if (code_point >= 0xD800 && code_point < 0xDC00) {
      int low = HexQuad(text, i);
      if (low >= 0xDC00 && low < 0xE000) {
        code_point =
            0x10000 + ((code_point - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
        i += 6;
      }
    }
    AppendUtf8(out, code_point);
  }
  return out;
}

}  // namespace vc::ibkr
