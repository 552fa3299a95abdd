#pragma once

#include <optional>

#include "core/settings/Connection.h"
#include "core/trading/IbkrTradingPorts.h"
#include "core/trading/RithmicTradingPorts.h"

namespace vc::core {

// Whether the saved connection a copy-group member names is the one a broker connection has
// open: an IBKR one when the IBKR connection is connected, has a gateway and uses the same host
// (ignoring letter case) and port; a Rithmic one when the Rithmic connection is connected under
// exactly that name. A member without saved connection, or of any other kind, is not connected.
bool IsMemberConnected(const std::optional<Connection>& saved, const IIbkrTradingConnection* ibkr,
                       const IRithmicTradingConnection* rithmic);

}  // namespace vc::core
