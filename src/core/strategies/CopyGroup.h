#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vc::core {

// One account of a copy group: the name of a saved connection and the contracts it gets for each
// contract of the master.
struct CopyLink {
  std::string Account;
  int32_t Multiplier = 1;

  bool operator==(const CopyLink&) const = default;
};

// "CopyLink { Account = B, Multiplier = 2 }".
std::string ToString(const CopyLink& link);

// One master account copied to its slave accounts. Immutable.
struct CopyGroup {
  static constexpr std::string_view DestinationPrefix = "grupo:";

  using LinkList = std::shared_ptr<const std::vector<CopyLink>>;

  std::string Name;
  std::string Master;
  LinkList Slaves = std::make_shared<const std::vector<CopyLink>>();

  // The master with multiplier 1, then the slaves in order; a new list on every call.
  std::vector<CopyLink> Members() const;
  // "grupo:" and the name.
  std::string Destination() const;

  // Slave lists compare as the same list object, not link by link.
  bool operator==(const CopyGroup& other) const;
};

// Name, Master, Slaves, Members and Destination by name.
std::string ToString(const CopyGroup& group);

}  // namespace vc::core
