#pragma once

#include <string>
#include <string_view>

#include "core/strategies/CopyGroup.h"

namespace vc::core {

// What a copy-group session serves: the group's name, the trade symbol and its members with their
// multipliers, so that a panel reopens the group only when one of them changed.
struct GroupSessionKey {
  std::string Group;
  std::string Symbol;
  std::string Members;  // each account followed by its multiplier, joined by "|": "A1|B2"

  static GroupSessionKey For(const CopyGroup& group, std::string_view symbol);

  bool operator==(const GroupSessionKey&) const = default;
};

}  // namespace vc::core
