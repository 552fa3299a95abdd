/*
 * Flattens the members in the order Members() returns them, so reordering them changes the key as
 * a new multiplier does.
 */
#include "core/trading/GroupSessionKey.h"

namespace vc::core {

GroupSessionKey GroupSessionKey::For(const CopyGroup& group, std::string_view symbol) {
  std::string members;
  for (const CopyLink& member : group.Members()) {
    if (!members.empty()) members += '|';
    members += member.Account + std::to_string(member.Multiplier);
  }
  return {group.Name, std::string(symbol), std::move(members)};
}

}  // namespace vc::core
