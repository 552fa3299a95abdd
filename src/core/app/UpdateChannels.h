#pragma once

#include <string_view>

namespace vc::core::UpdateChannels {

inline constexpr std::string_view Stable = "stable";
inline constexpr std::string_view Beta = "beta";

// Beta when the text, without surrounding white space, is "beta" in any letter case; Stable
// for anything else, an empty text included.
std::string_view Normalize(std::string_view channel);

}  // namespace vc::core::UpdateChannels
