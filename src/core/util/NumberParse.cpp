/*
 * Trims the text, drops one leading plus and accepts what from_chars reads only if it consumed
 * everything, so "12abc" gives none.
 */
#include "core/util/NumberParse.h"

#include <charconv>
#include <string>
#include <system_error>

#include "core/util/Utf8.h"

namespace vc::core {

std::optional<double> ParseInvariantDouble(std::string_view raw_text) {
  const std::string trimmed = TrimWhiteSpace(raw_text);
  std::string_view text = trimmed;
  // from_chars takes a minus but not a plus.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this check "+-5" would lose its plus and be read as -5.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace vc::core
