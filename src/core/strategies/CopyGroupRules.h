#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/strategies/CopyGroup.h"

namespace vc::core {

// The rules every saved copy group keeps.
struct CopyGroupRules {
  // None when the group is valid, else the Spanish text of the first rule it breaks: a name that
  // is not blank, a master, at least one slave, no account twice (exact comparison), every
  // slave's multiplier from 1 to max_multiplier.
  static std::optional<std::string> Validate(const CopyGroup& group, int32_t max_multiplier);
};

}  // namespace vc::core
