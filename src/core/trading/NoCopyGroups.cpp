#include "core/trading/NoCopyGroups.h"

#include "core/util/Errors.h"

namespace vc::core {

std::shared_ptr<ITradingSession> NoCopyGroups::CreateSession(
    const CopyGroup&, std::map<std::string, std::shared_ptr<ITradingSession>>) {
  throw InvalidOperationError("Sin grupos de copia");
}

}  // namespace vc::core
