#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vc::rithmic {

// The user_tag the program writes on its own Rithmic orders: the own-order prefix of the trading
// core ("KVX", "KVX-BE" for protective stops, then ":" and the strategy key when there is one),
// then "~", the raw count of the monotonic clock and "-" and a process-wide sequence number, so
// that no two orders of any session of the process share a tag.
class RithmicOrderTags {
 public:
  RithmicOrderTags() = delete;

  static constexpr std::string_view OwnPrefix = "KVX";
  static constexpr std::string_view ProtectivePrefix = "KVX-BE";

  // A new tag; any thread.
  static std::string Create(bool protective, const std::optional<std::string>& strategy_key);

  // The strategy key a tag carries: the text between the first ":" and the first "~" after it
  // (or the end). None for a tag of another platform, a tag without ":" or an empty key.
  static std::optional<std::string> StrategyOf(const std::optional<std::string>& tag);

  // The program's own orders (case-sensitive prefix) and, among them, the protective stops.
  static bool IsOwn(std::string_view tag) { return tag.starts_with(OwnPrefix); }
  static bool IsProtective(std::string_view tag) { return tag.starts_with(ProtectivePrefix); }
};

}  // namespace vc::rithmic
