#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/strategies/CopyGroup.h"
#include "core/trading/ITradingSession.h"

namespace vc::core {

// The saved copy groups and the sessions that trade them, as the trading panels reach them.
class ICopyGroups {
 public:
  virtual ~ICopyGroups() = default;

  // The saved groups in stored order, read afresh; empty when there are none or the file cannot
  // be read.
  virtual std::vector<CopyGroup> Load() const = 0;
  // The session of the group over one open session per member account (keyed by account). The
  // caller keeps owning and closes the member sessions.
  virtual std::shared_ptr<ITradingSession> CreateSession(
      const CopyGroup& group, std::map<std::string, std::shared_ptr<ITradingSession>> sessions) = 0;
};

// What the panel reads of a copy-group session beside the session contract.
class ICopyGroupSession {
 public:
  virtual ~ICopyGroupSession() = default;

  // The member accounts whose position differs from the master's times their multiplier.
  virtual std::vector<std::string> OutOfSyncAccounts() const = 0;
};

}  // namespace vc::core
