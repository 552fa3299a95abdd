/*
 * Derives the member list and destination of a copy group and prints both beside its stored
 * fields. A null slave list counts as empty when listing or printing.
 */
#include "core/strategies/CopyGroup.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::vector<CopyLink> CopyGroup::Members() const {
  std::vector<CopyLink> members{CopyLink{Master, 1}};
  if (Slaves) members.insert(members.end(), Slaves->begin(), Slaves->end());
  return members;
}

std::string CopyGroup::Destination() const { return std::string(DestinationPrefix) + Name; }

bool CopyGroup::operator==(const CopyGroup& other) const {
  // Compares pointers: a copied group shares its list and is equal, while two default groups
  // differ because each made its own empty list.
  return Name == other.Name && Master == other.Master && Slaves.get() == other.Slaves.get();
}

std::string ToString(const CopyLink& link) {
  return RecordText("CopyLink")
      .Field("Account", link.Account)
      .Field("Multiplier", link.Multiplier)
      .Str();
}

std::string ToString(const CopyGroup& group) {
  const std::vector<CopyLink> slaves = group.Slaves ? *group.Slaves : std::vector<CopyLink>{};
  return RecordText("CopyGroup")
      .Field("Name", group.Name)
      .Field("Master", group.Master)
      .Raw("Slaves", RecordValueText(slaves))
      .Raw("Members", RecordValueText(group.Members()))
      .Field("Destination", group.Destination())
      .Str();
}

}  // namespace vc::core
