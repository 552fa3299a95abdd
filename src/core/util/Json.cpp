/*
 * Reads and writes JSON around the nlohmann library with stricter rules of its own. Text passes
 * through Prepared, which repairs encoding, limits nesting and can replace oversized numbers,
 * before the library builds a value or raises events. The Try functions turn a value of the wrong
 * kind into an empty result, and the Read and Require functions turn it into a JsonError naming
 * the item. Output does not use the library's serializer: Writer walks the value recursively and
 * appends to one string.
 */
#include "core/util/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/util/NumberFormat.h"
#include "core/util/Utf8.h"

namespace vc::core {
namespace {

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether a JSON number token is too large for a double (not merely too small, which reads as 0).
bool Overflows(std::string_view token) {
  double value = 0;
  // from_chars reports the same error for too large and too small, so the rest works out which of
  // the two it was.
  if (std::from_chars(token.data(), token.data() + token.size(), value).ec !=
      std::errc::result_out_of_range) {
    return false;
  }
  const size_t e = token.find_first_of("eE");
  int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = token.substr(e + 1);
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    for (char c : digits) {
      if (c < '0' || c > '9') break;
      // Capped at a billion, so an endless row of exponent digits cannot overflow the integer.
      exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    }
    if (negative) exponent = -exponent;
  }
  // The power of ten of the first significant digit decides the direction.
  const std::string_view mantissa = token.substr(0, e);
  const size_t point = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, point);
  const size_t first = whole.find_first_not_of("-0");
  if (first != std::string_view::npos) {
    // For 1e400 this is 1 - 0 - 1 + 400 = 400, too large; for 1e-400 it is -400, too small. The
    // set "-0" skips the sign and leading zeros together.
    return static_cast<int64_t>(whole.size() - first) - 1 + exponent > 0;
  }
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  const size_t significant = fraction.find_first_not_of('0');
  // For 0.001e400 two zeros precede the first significant digit, which gives 400 - 2 - 1 = 397,
  // too large. A mantissa of zeros only is never too large.
  return significant != std::string_view::npos &&
         exponent - static_cast<int64_t>(significant) - 1 > 0;
}

// One pass before parsing: nesting is checked so that hostile input never reaches the parser's
// stack, and the places of numbers too large for a double are collected.
void Prescan(std::string_view text, std::vector<std::pair<size_t, size_t>>* overflows) {
  // Unbalanced closing brackets may take this below zero; the parser rejects such text afterwards.
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // The character after a backslash is skipped unseen, so an escaped quote does not end the
      // string. Brackets and digits inside strings count for nothing.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxJsonDepth) {
        throw JsonError("JSON no válido: anidado a más de 64 niveles");
      }
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (overflows && (c == '-' || (c >= '0' && c <= '9'))) {
      size_t end = i;
      while (end < text.size() && IsNumberChar(text[end])) ++end;
      if (Overflows(text.substr(i, end - i))) overflows->emplace_back(i, end);
      // The loop's own increment then lands on the character after the number, which may be a
      // bracket that must be counted.
      i = end - 1;
    }
  }
}

// The text as the parser reads it: without a leading byte-order mark, with invalid UTF-8
// repaired and, when asked, the numbers too large for a double written as null. Refuses nesting
// too deep. The copies it needs are kept in storage.
std::string_view Prepared(std::string_view text, JsonOverflow overflow, std::string& storage) {
  // The result may point into the caller's text or into storage, so both must outlive its use. The
  // repair comes before the scan because the collected positions refer to the repaired text.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!IsValidUtf8(text)) {
    storage = RepairedUtf8(text);
    text = storage;
  }
  std::vector<std::pair<size_t, size_t>> overflows;
  Prescan(text, overflow == JsonOverflow::AsNull ? &overflows : nullptr);
  if (overflows.empty()) return text;
  // Built apart from storage, because text may be a view of storage after a repair. "[1e999,2]"
  // yields the range 1 to 6 and becomes "[null,2]".
  std::string rewritten;
  size_t copied = 0;
  for (const auto& [begin, end] : overflows) {
    rewritten.append(text.substr(copied, begin - copied)).append("null");
    copied = end;
  }
  rewritten.append(text.substr(copied));
  storage = std::move(rewritten);
  return storage;
}

std::string Quoted(std::string_view what) { return "\"" + std::string(what) + "\""; }

// Being noreturn, it lets the Read functions end with a call to it and no return value.
[[noreturn]] void ThrowKind(std::string_view what, std::string_view expected) {
  throw JsonError("JSON no válido: " + Quoted(what) + " debe ser " + std::string(expected));
}

// Appends one value to a string it does not own. Options and output are held by reference and must
// outlive the writer. Value, Object and Array call each other, with level giving the depth of the
// container for indentation.
class Writer {
 public:
  Writer(const JsonWriteOptions& options, std::string& out) : options_(options), out_(out) {}

  void Value(const Json& value, int level) {
    switch (value.type()) {
      case Json::value_t::null:
        out_ += "null";
        return;
      case Json::value_t::boolean:
        out_ += value.get<bool>() ? "true" : "false";
        return;
      case Json::value_t::number_integer:
        out_ += std::to_string(value.get<int64_t>());
        return;
      case Json::value_t::number_unsigned:
        out_ += std::to_string(value.get<uint64_t>());
        return;
      case Json::value_t::number_float: {
        const double number = value.get<double>();
        // JSON has no notation for infinity or NaN, so the whole write fails rather than produce
        // text no parser accepts.
        if (!std::isfinite(number)) {
          throw JsonError("no se puede escribir en JSON un número no finito");
        }
        out_ += NumberFormat::General(number);
        return;
      }
      case Json::value_t::string:
        String(value.get_ref<const std::string&>());
        return;
      case Json::value_t::object:
        Object(value, level);
        return;
      case Json::value_t::array:
        Array(value, level);
        return;
      case Json::value_t::binary:
      case Json::value_t::discarded:
        break;
    }
    throw JsonError("no se puede escribir este valor en JSON");
  }

 private:
  void Object(const Json& value, int level) {
    // Empty containers stay on one line even when indented.
    if (value.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (const auto& [name, member] : value.items()) {
      if (!first) out_ += ',';
      first = false;
      Break(level + 1);
      String(name);
      out_ += options_.Indented ? ": " : ":";
      Value(member, level + 1);
    }
    // The closing bracket goes back to the container's own level, one step left of its members.
    Break(level);
    out_ += '}';
  }

  void Array(const Json& value, int level) {
    if (value.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const Json& element : value) {
      if (!first) out_ += ',';
      first = false;
      Break(level + 1);
      Value(element, level + 1);
    }
    Break(level);
    out_ += ']';
  }

  // Writes a line end and two spaces per level, so level 3 gives six. Without Indented it writes
  // nothing and CrLf has no effect.
  void Break(int level) {
    if (!options_.Indented) return;
    out_ += options_.CrLf ? "\r\n" : "\n";
    out_.append(static_cast<size_t>(level) * 2, ' ');
  }

  void String(std::string_view text) {
    out_ += '"';
    size_t i = 0;
    while (i < text.size()) {
      // DecodeUtf8 moves i past the character it returns; the loop has no other step forward. The
      // continue statements in the switch go on with the next character.
      const char32_t cp = DecodeUtf8(text, i);
      switch (cp) {
        case '\\':
          out_ += "\\\\";
          continue;
        case '\b':
          out_ += "\\b";
          continue;
        case '\f':
          out_ += "\\f";
          continue;
        case '\n':
          out_ += "\\n";
          continue;
        case '\r':
          out_ += "\\r";
          continue;
        case '\t':
          out_ += "\\t";
          continue;
        default:
          break;
      }
      if (options_.Escaping == JsonEscaping::Relaxed) {
        if (cp == '"') {
          out_ += "\\\"";
        } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
          Escape(cp);
        } else {
          AppendUtf8(out_, cp);
        }
        continue;
      }
      const bool sensitive =
          cp == '"' || cp == '&' || cp == '\'' || cp == '+' || cp == '<' || cp == '>' || cp == '`';
      if (cp < 0x20 || cp > 0x7E || sensitive) {
        if (cp > 0xFFFF) {
          const char32_t v = cp - 0x10000;
          Escape(0xD800 + (v >> 10));
          Escape(0xDC00 + (v & 0x3FF));
        } else {
          Escape(cp);
        }
      } else {
        out_ += static_cast<char>(cp);
      }
    }
    out_ += '"';
  }

  void Escape(char32_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out_ += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out_ += kHex[(unit >> shift) & 0xF];
  }

  const JsonWriteOptions& options_;
  std::string& out_;
};

}  // namespace

// Everything the library throws, including its refusal of a number too large when such numbers
// were not replaced, reaches callers as JsonError.
Json ParseJson(std::string_view text, JsonOverflow overflow) {
  std::string storage;
  text = Prepared(text, overflow, storage);
  try {
    return Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
  } catch (const nlohmann::json::exception& e) {
    throw JsonError(std::string("JSON no válido: ") + e.what());
  }
}

// Syntax errors go to the reader's parse_error and the result is its answer, while nesting too
// deep throws JsonError before the first event. False also results when the reader stops the parse
// itself.
bool ReadJsonEvents(std::string_view text, Json::json_sax_t& reader, JsonOverflow overflow) {
  std::string storage;
  text = Prepared(text, overflow, storage);
  return Json::sax_parse(text, &reader, Json::input_format_t::json, /*strict=*/true,
                         /*ignore_comments=*/false);
}

// Null stands both for a missing name and for a value that is no object. The pointer refers into
// the object, so it is good only while that object lives unchanged.
const Json* FindMember(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it.key() == name) return &it.value();
  }
  return nullptr;
}

std::optional<int32_t> TryInt32(const Json& value) {
  // Tested first because the library also calls unsigned numbers integers, and one above the int64
  // range would turn negative if read as signed. 2147483647 passes and 2147483648 does not; 1.0 is
  // a float and is refused in any case.
  if (value.is_number_unsigned()) {
    const uint64_t number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(number);
  }
  if (value.is_number_integer()) {
    const int64_t number = value.get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<int32_t>(number);
  }
  return std::nullopt;
}

// Integers are accepted and converted, so one beyond 2^53 may be rounded.
std::optional<double> TryDouble(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<bool> TryBool(const Json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return value.get<bool>();
}

std::optional<std::string> TryString(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

int32_t ReadInt32(const Json& value, std::string_view what) {
  if (auto number = TryInt32(value)) return *number;
  ThrowKind(what, "un número entero de 32 bits");
}

double ReadDouble(const Json& value, std::string_view what) {
  if (auto number = TryDouble(value)) return *number;
  ThrowKind(what, "un número");
}

bool ReadBool(const Json& value, std::string_view what) {
  if (auto flag = TryBool(value)) return *flag;
  ThrowKind(what, "true o false");
}

// Only an explicit null gives an empty result; any other kind that is not a string throws.
std::optional<std::string> ReadNullableString(const Json& value, std::string_view what) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) ThrowKind(what, "un texto o null");
  return value.get<std::string>();
}

void RequireObject(const Json& value, std::string_view what) {
  if (!value.is_object()) ThrowKind(what, "un objeto");
}

void RequireArray(const Json& value, std::string_view what) {
  if (!value.is_array()) ThrowKind(what, "una lista");
}

// When a value cannot be written the exception discards the partial text, so callers never receive
// half a document.
std::string WriteJson(const Json& value, const JsonWriteOptions& options) {
  std::string out;
  Writer(options, out).Value(value, 0);
  return out;
}

}  // namespace vc::core
