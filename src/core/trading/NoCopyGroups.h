#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/trading/CopyGroupPorts.h"

namespace vc::core {

// The copy groups of a program that keeps none: the trading panels offer no group to trade.
class NoCopyGroups final : public ICopyGroups {
 public:
  std::vector<CopyGroup> Load() const override { return {}; }
  // Never reached, since no group is offered; refuses like a group that cannot be traded.
  std::shared_ptr<ITradingSession> CreateSession(
      const CopyGroup& group,
      std::map<std::string, std::shared_ptr<ITradingSession>> sessions) override;
};

}  // namespace vc::core
