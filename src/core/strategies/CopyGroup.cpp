#include "core/strategies/CopyGroup.h"

namespace vc::core {

std::vector<CopyLink> CopyGroup::Members() const {
  std::vector<CopyLink> members{CopyLink{Master, 1}};
  if (Slaves) members.insert(members.end(), Slaves->begin(), Slaves->end());
  return members;
}

std::string CopyGroup::Destination() const { return std::string(DestinationPrefix) + Name; }

bool CopyGroup::operator==(const CopyGroup& other) const {
  return Name == other.Name && Master == other.Master && Slaves.get() == other.Slaves.get();
}

}  // namespace vc::core
