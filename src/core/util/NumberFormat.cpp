/*
 * Turns numbers into text by working on decimal digit strings, so that rounding and grouping are
 * edits of characters rather than floating-point arithmetic. Fixed and Number share Standard,
 * which extracts exact digits, rounds them once and lays them out. Custom splits its pattern into
 * sections, parses them, rounds the value to 15 significant digits, picks a section by sign or
 * zero, rounds again to that section's decimals and renders it. General skips the rounding helpers
 * and rearranges the shortest digits that to_chars gives. The functions keep no state between
 * calls.
 */
#include "core/util/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vc::core::NumberFormat {
namespace {

// A finite non-negative number as decimal digits: value = 0.d1 d2 d3 ... x 10^scale.
struct Digits {
  // For example 1234.5 is "12345" with scale 4, and 0.05 is "5" with scale -1, leaving trailing
  // zeros aside.
  std::string digits;  // no leading zeros; empty for zero
  int scale = 0;
};

// Exact digits of |value|, enough of them to round at any position up to `needed` significant
// digits; the extra digits make a tie detectable as a 5 followed by zeros.
Digits ExactDigits(double value, int needed) {
  Digits out;
  value = std::fabs(value);
  if (value == 0) return out;
  const int precision = std::clamp(needed, 1, 760) + 25;
  // The spare room holds what to_chars writes besides the digits: the point and the exponent.
  std::vector<char> buffer(static_cast<size_t>(precision) + 32);
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                              std::chars_format::scientific, precision - 1);
  std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
  const size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  // from_chars does not accept a plus sign, so the one to_chars writes before a non-negative
  // exponent is stepped over.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  exponent);
  out.digits = std::move(digits);
  // Scientific text has one digit before the point while Digits has none, hence the one added:
  // 1.2345e+03 becomes 0.12345 x 10^4.
  out.scale = exponent + 1;
  return out;
}

// Keeps the first `keep` digits, rounding half away from zero; may carry into a new leading digit.
void RoundAt(Digits& d, int keep) {
  // The first digit lies at least one place beyond the rounding position, so the value is under
  // half a unit and becomes zero: 0.004 to one decimal has scale -2 and keep -1. A keep of 0 must
  // go on, since 0.05 to one decimal still rounds up to 0.1.
  if (keep < 0) {
    d.digits.clear();
    d.scale = 0;
    return;
  }
  if (static_cast<size_t>(keep) >= d.digits.size()) return;
  // One digit decides: anything from exactly half upwards starts with 5 or more, and the sign is
  // held elsewhere, so up means away from zero.
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
      d.digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      // Every kept digit was a 9, or none was kept. For 9.99 to one decimal, "99" turns into "00",
      // then "100" with scale 2, which is 10.
      d.digits.insert(d.digits.begin(), '1');
      d.scale += 1;
    } else {
      d.digits[static_cast<size_t>(i)] += 1;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  // Keeps the rule that zero has no digits and scale 0; callers test for zero by the empty string.
  if (d.digits.empty()) d.scale = 0;
}

// Rounds to a number of digits after the decimal point.
void RoundToDecimals(Digits& d, int decimals) {
  if (d.digits.empty()) return;
  // The scale counts the digits before the point, so 12.345 to one decimal keeps 2 + 1 = 3 digits.
  RoundAt(d, d.scale + decimals);
}

// Positions outside the stored digits read as zero. This gives back the trailing zeros RoundAt
// strips and the zeros after the point for a negative scale, as in 0.05.
char DigitAt(const Digits& d, int position) {  // position 0 = first digit after 10^scale
  if (position < 0 || static_cast<size_t>(position) >= d.digits.size()) return '0';
  return d.digits[static_cast<size_t>(position)];
}

std::string IntegerPart(const Digits& d) {
  if (d.digits.empty() || d.scale <= 0) return "0";
  std::string out;
  for (int i = 0; i < d.scale; ++i) out.push_back(DigitAt(d, i));
  return out;
}

std::string FractionPart(const Digits& d, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out.push_back(DigitAt(d, d.scale + i));
  return out;
}

// Expects digits without a sign, as a minus would count as a place. A comma follows a digit when a
// multiple of three remains: in "1234567" after the 1 (six left) and the 4 (three left).
std::string Group(const std::string& integer) {
  std::string out;
  const size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    out.push_back(integer[i]);
    const size_t left = n - i - 1;
    if (left > 0 && left % 3 == 0) out.push_back(',');
  }
  return out;
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

std::string Standard(double value, int decimals, bool grouped) {
  if (!std::isfinite(value)) return NonFinite(value);
  decimals = std::clamp(decimals, 0, 99);
  Digits d = ExactDigits(value, 0);
  // The first pass only finds the scale; the second asks for enough digits to reach the rounding
  // position. 1234.5 with two decimals needs 4 + 2 + 1 = 7.
  d = ExactDigits(value, std::max(d.scale, 0) + decimals + 1);
  RoundToDecimals(d, decimals);
  std::string integer = IntegerPart(d);
  std::string out = std::signbit(value) ? "-" : "";
  out += grouped ? Group(integer) : integer;
  if (decimals > 0) {
    out.push_back('.');
    out += FractionPart(d, decimals);
  }
  return out;
}

// One section of a custom pattern, split into its parts.
struct Section {
  std::string prefix;   // literal text before the first placeholder
  std::string suffix;   // literal text after the last placeholder
  int min_integer = 0;  // zeros in the integer part, counted from the decimal point
  // The position of the last '0' after the point sets the minimum, and all placeholders there set
  // the maximum: "0.0#" gives 1 and 2.
  int min_fraction = 0;
  int max_fraction = 0;
  bool grouping = false;
  bool percent = false;
  bool has_placeholders = false;
};

// Cuts at semicolons outside quotes and escapes, and leaves quotes and backslashes in the text for
// ParseSection to interpret. The result has at least one section, which Custom relies on for its
// fallback to index 0.
std::vector<std::string> SplitSections(std::string_view pattern) {
  std::vector<std::string> sections(1);
  char quote = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote) {
      sections.back().push_back(c);
      if (c == quote) quote = 0;
    } else if (c == '\\' && i + 1 < pattern.size()) {
      sections.back().push_back(c);
      sections.back().push_back(pattern[++i]);
    } else if (c == '\'' || c == '"') {
      quote = c;
      sections.back().push_back(c);
    } else if (c == ';') {
      sections.emplace_back();
    } else {
      sections.back().push_back(c);
    }
  }
  return sections;
}

Section ParseSection(std::string_view text) {
  Section s;
  bool seen_point = false;
  bool after_number = false;
  int integer_placeholders = 0;
  int first_integer_zero = -1;  // index among integer placeholders of the first '0'
  char quote = 0;
  auto literal = [&](std::string_view piece) {
    if (s.has_placeholders) {
      // Literal text after a placeholder ends the number for good, so in "0 0" the second 0 is
      // plain text in the suffix.
      after_number = true;
      s.suffix += piece;
    } else {
      s.prefix += piece;
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        literal(std::string_view(&text[i], 1));
      }
      continue;
    }
    switch (c) {
      case '\'':
      case '"':
        quote = c;
        break;
      case '\\':
        if (i + 1 < text.size()) literal(text.substr(++i, 1));
        break;
      case '0':
      case '#':
        if (after_number) {
          literal(text.substr(i, 1));
          break;
        }
        s.has_placeholders = true;
        if (seen_point) {
          s.max_fraction += 1;
          if (c == '0') s.min_fraction = s.max_fraction;
        } else {
          if (c == '0' && first_integer_zero < 0) first_integer_zero = integer_placeholders;
          integer_placeholders += 1;
        }
        break;
      case '.':
        if (!seen_point && !after_number) {
          seen_point = true;
          s.has_placeholders = true;
        } else {
          literal(".");
        }
        break;
      case ',':
        if (s.has_placeholders && !seen_point && !after_number) {
          s.grouping = true;
        } else {
          literal(",");
        }
        break;
      case '%':
        s.percent = true;
        literal("%");
        break;
      default:
        literal(text.substr(i, 1));
    }
  }
  // Placeholders right of the first '0' count as zeros too: "#0##" has four placeholders with the
  // first zero at index 1, so at least three digits are shown.
  if (first_integer_zero >= 0) s.min_integer = integer_placeholders - first_integer_zero;
  return s;
}

// Expects digits already rounded to the section's max_fraction; it only lays them out, with the
// minus ahead of the prefix.
std::string Render(const Section& s, const Digits& d, bool minus) {
  std::string out = minus ? "-" : "";
  out += s.prefix;
  if (s.has_placeholders) {
    std::string integer;
    // Below 1 the integer part stays empty unless the pattern asks for zeros, so 0.5 in "#.##"
    // gives ".5".
    if (!d.digits.empty() && d.scale > 0) integer = IntegerPart(d);
    if (static_cast<int>(integer.size()) < s.min_integer) {
      integer.insert(0, static_cast<size_t>(s.min_integer) - integer.size(), '0');
    }
    out += s.grouping ? Group(integer) : integer;
    std::string fraction = FractionPart(d, s.max_fraction);
    while (static_cast<int>(fraction.size()) > s.min_fraction && fraction.back() == '0') {
      fraction.pop_back();
    }
    if (!fraction.empty()) {
      out.push_back('.');
      out += fraction;
    }
  }
  out += s.suffix;
  return out;
}

}  // namespace

std::string Fixed(double value, int decimals) { return Standard(value, decimals, false); }

std::string Number(double value, int decimals) { return Standard(value, decimals, true); }

std::string Custom(double value, std::string_view pattern) {
  if (!std::isfinite(value)) return NonFinite(value);
  const std::vector<std::string> texts = SplitSections(pattern);
  std::vector<Section> sections;
  for (const std::string& t : texts) sections.push_back(ParseSection(t));
  auto pick = [&](int wanted) -> int {
    // A missing or empty section falls back to the first, as the runtime does.
    if (wanted < static_cast<int>(sections.size()) && !texts[static_cast<size_t>(wanted)].empty()) {
      return wanted;
    }
    return 0;
  };
  Digits fifteen = ExactDigits(value, 16);
  RoundAt(fifteen, 15);
  const bool negative = std::signbit(value) && !fifteen.digits.empty();
  // Zero, including negative zero, takes the third section; other negative values take the second.
  int index = fifteen.digits.empty() ? pick(2) : (negative ? pick(1) : 0);
  // The second round serves a value that the chosen section rounds to zero: 0.01 under
  // "0.0;-0.0;zero" switches to the third section and prints "zero".
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Section& s = sections[static_cast<size_t>(index)];
    Digits d = fifteen;
    // Moving the scale multiplies by 100 without any floating-point error: 0.125 goes from scale 0
    // to 2 and reads 12.5.
    if (s.percent && !d.digits.empty()) d.scale += 2;
    RoundToDecimals(d, s.max_fraction);
    if (d.digits.empty() && !fifteen.digits.empty()) {
      const int zero_index = pick(2);
      if (zero_index != index) {
        index = zero_index;
        continue;
      }
    }
    // A negative section of its own supplies its sign as literal text, so -5 gives "(5)" under
    // "0;(0)" but "-5" under "0".
    const bool minus = negative && index == 0 && !d.digits.empty();
    return Render(s, d, minus);
  }
  return Render(sections[static_cast<size_t>(index)], Digits{}, false);
}

std::string General(double value) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  std::array<char, 64> buffer{};
  // Without a precision to_chars writes the fewest digits that read back to the same double.
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                              std::chars_format::scientific);
  std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
  const size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  exponent);
  std::string out = value < 0 ? "-" : "";
  if (exponent >= 15 || exponent < -4) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out += digits.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    std::string e_text = std::to_string(std::abs(exponent));
    if (e_text.size() < 2) e_text.insert(0, 1, '0');
    out += e_text;
    return out;
  }
  if (exponent < 0) {
    out += "0.";
    // An exponent of -3 needs two zeros after the point: digits "125" become 0.00125.
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const size_t integer_digits = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= integer_digits) {
    out += digits;
    // Restores zeros the shortest form leaves out: 1200 arrives as "12" with exponent 3 and needs
    // two more.
    out.append(integer_digits - digits.size(), '0');
  } else {
    out += digits.substr(0, integer_digits);
    out.push_back('.');
    out += digits.substr(integer_digits);
  }
  return out;
}

std::string Grouped(long long value) {
  std::string digits = std::to_string(value);
  // The minus is cut from the text instead of negating the value, which would overflow for the
  // lowest long long.
  if (value < 0) return "-" + Group(digits.substr(1));
  return Group(digits);
}

std::string Percent(double fraction, int decimals) {
  return Number(fraction * 100, decimals) + " %";
}

}  // namespace vc::core::NumberFormat
