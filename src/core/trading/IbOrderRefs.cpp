/*
 * Writes and reads the order reference, a prefix optionally followed by a colon and the strategy
 * key; the readers split at the first colon.
 */
#include "core/trading/IbOrderRefs.h"

#include <cctype>

namespace vc::core {

std::string IbOrderRefs::Build(bool protective, const std::optional<std::string>& strategy_key) {
  std::string tag(protective ? ProtectivePrefix : OwnPrefix);
  if (strategy_key) tag += ":" + *strategy_key;
  return tag;
}

std::string_view IbOrderRefs::BaseOf(std::string_view reference) {
  // Without a colon, find gives npos and substr keeps the whole reference.
  return reference.substr(0, reference.find(':'));
}

bool IbOrderRefs::IsOwn(std::string_view reference) {
  const std::string_view base = BaseOf(reference);
  return base == OwnPrefix || base == ProtectivePrefix;
}

bool IbOrderRefs::IsProtective(std::string_view reference) {
  return BaseOf(reference) == ProtectivePrefix;
}

std::optional<std::string> IbOrderRefs::StrategyOf(std::string_view reference) {
  if (!IsOwn(reference)) return std::nullopt;
  const size_t colon = reference.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // An empty key still yields an empty string, not none, since Build wrote the colon.
  return std::string(reference.substr(colon + 1));
}

bool IbOrderRefs::IsPaperAccount(std::string_view account) {
  if (account.size() < 2) return false;
  // The unsigned char cast matters: toupper is undefined for negative values. "du12" passes, "D"
  // is too short.
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(account[0])));
  const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(account[1])));
  return first == 'D' && (second == 'U' || second == 'F');
}

}  // namespace vc::core
