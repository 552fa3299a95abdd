#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vc::core {

// What the real-order hedge book keeps across runs. `AppliedExecutions` is none when the state
// file had no list; the book treats that as an empty list.
struct HedgeRealState {
  int32_t OpenContracts = 0;
  std::optional<std::vector<std::string>> AppliedExecutions;

  bool operator==(const HedgeRealState& other) const = default;
};

std::string ToString(const HedgeRealState& state);

}  // namespace vc::core
