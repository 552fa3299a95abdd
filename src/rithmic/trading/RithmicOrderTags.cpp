/*
 * Writes the tags of the program's own orders and reads the strategy key back from them. Both
 * directions rely on the same ":" and "~" marks, so a change to the format must be made on both
 * sides.
 */
#include "rithmic/trading/RithmicOrderTags.h"

#include <atomic>
#include <chrono>
#include <cstdint>

#include "core/trading/IbOrderRefs.h"

namespace vc::rithmic {

namespace {

std::atomic<int64_t> sequence{0};

}  // namespace

std::string RithmicOrderTags::Create(bool protective,
                                     const std::optional<std::string>& strategy_key) {
  const int64_t count = std::chrono::steady_clock::now().time_since_epoch().count();
  // fetch_add returns the old value, so the first number is 1. Threads that read the same clock
  // count still get different numbers.
  const int64_t number = sequence.fetch_add(1) + 1;
  return core::IbOrderRefs::Build(protective, strategy_key) + "~" + std::to_string(count) + "-" +
         std::to_string(number);
}

std::optional<std::string> RithmicOrderTags::StrategyOf(const std::optional<std::string>& tag) {
  if (!tag || !IsOwn(*tag)) return std::nullopt;
  const size_t colon = tag->find(':');
  if (colon == std::string::npos) return std::nullopt;
  const size_t tilde = tag->find('~', colon + 1);
  // In "KVX:abc~5-1" the colon is at 3 and the tilde at 7, so three characters from index 4 give
  // "abc".
  std::string key =
      tag->substr(colon + 1, tilde == std::string::npos ? std::string::npos : tilde - colon - 1);
  if (key.empty()) return std::nullopt;
  return key;
}

}  // namespace vc::rithmic
