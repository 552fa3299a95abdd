#pragma once

#include <cstdint>
#include <string_view>

namespace vc::core {

// What became of a break-even request.
enum class BreakEvenResult : int32_t {
  Applied = 0,
  NoPosition = 1,
  NoQuote = 2,
  PriceBeyondEntry = 3,
  AlreadyProtected = 4,
  ExternalStop = 5,
};

// "Applied", "NoPosition", ...
std::string_view ToString(BreakEvenResult result);

namespace BreakEvenMessages {
// The Spanish text the panel shows for a result.
std::string_view ByResult(BreakEvenResult result);
}  // namespace BreakEvenMessages

}  // namespace vc::core
