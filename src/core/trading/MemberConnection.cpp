#include "core/trading/MemberConnection.h"

#include "core/util/Utf8.h"

namespace vc::core {

bool IsMemberConnected(const std::optional<Connection>& saved, const IIbkrTradingConnection* ibkr,
                       const IRithmicTradingConnection* rithmic) {
  if (!saved) return false;
  switch (saved->Kind) {
    case ConnectionKind::Ibkr: {
      if (ibkr == nullptr || ibkr->State() != BrokerConnectionState::Connected ||
          ibkr->Gateway() == nullptr) {
        return false;
      }
      const IbkrEndpoint endpoint = ibkr->Settings();
      return ToLowerInvariant(endpoint.Host) == ToLowerInvariant(saved->Host) &&
             endpoint.Port == saved->Port;
    }
    case ConnectionKind::Rithmic:
      return rithmic != nullptr && rithmic->State() == BrokerConnectionState::Connected &&
             rithmic->ConnectionName() == saved->Name;
    case ConnectionKind::Simulated:
      break;
  }
  return false;
}

}  // namespace vc::core
