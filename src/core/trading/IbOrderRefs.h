#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

// The tag this program writes on its own orders at brokers that carry a free text per order:
// "KVX" or "KVX-BE" (protective), then ":" and the strategy key when there is one.
namespace IbOrderRefs {

inline constexpr std::string_view OwnPrefix = "KVX";
inline constexpr std::string_view ProtectivePrefix = "KVX-BE";

// "KVX-BE:strongob" for a protective stop of strongob; an empty key leaves a trailing ":".
std::string Build(bool protective, const std::optional<std::string>& strategy_key);

// The text before the first ":" (the whole text when it has none); empty for none.
std::string_view BaseOf(std::string_view reference);

// The base is exactly "KVX" or "KVX-BE" (case-sensitive).
bool IsOwn(std::string_view reference);

// The base is exactly "KVX-BE".
bool IsProtective(std::string_view reference);

// Everything after the first ":" of an own tag (further colons included); none for a foreign
// tag or an own tag without ":".
std::optional<std::string> StrategyOf(std::string_view reference);

// IB's paper-trading accounts begin with "DU" or "DF" (in any letter case).
bool IsPaperAccount(std::string_view account);

}  // namespace IbOrderRefs

}  // namespace vc::core
