/*
 * Tests one copy group against the rules in a fixed order and returns at the first one broken, so
 * a group with several faults reports them one at a time. It reads the group without changing it.
 */
#include "core/strategies/CopyGroupRules.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

namespace vc::core {

namespace {

// An empty text counts as blank too, since all_of is true on an empty range. The unsigned char
// parameter matters for accented UTF-8 names, because isspace is undefined for negative values.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

std::optional<std::string> CopyGroupRules::Validate(const CopyGroup& group,
                                                    int32_t max_multiplier) {
  if (IsBlank(group.Name)) return "El grupo necesita un nombre";
  // A master of spaces is a name like any other: connection names are not trimmed either.
  if (group.Master.empty()) return "El grupo necesita una cuenta maestra";
  // Slaves is a pointer and may be null; this return is what lets the multiplier loop below
  // dereference it.
  if (!group.Slaves || group.Slaves->empty())
    return "El grupo necesita al menos una cuenta esclava";
  std::set<std::string> accounts;
  for (const CopyLink& member : group.Members()) {
    if (!accounts.insert(member.Account).second) {
      return "Una misma cuenta no puede estar dos veces en el grupo";
    }
  }
  for (const CopyLink& slave : *group.Slaves) {
    if (slave.Multiplier < 1 || slave.Multiplier > max_multiplier) {
      return "El multiplicador de cada esclava va de 1 a " + std::to_string(max_multiplier);
    }
  }
  return std::nullopt;
}

}  // namespace vc::core
