#pragma once

#include <vector>

#include "core/marketdata/ChartSnapshot.h"
#include "core/trading/ITradingSession.h"
#include "core/trading/PanelRowRecords.h"

namespace vc::core {
class ConnectionStore;
}

namespace vc::app {

class IbkrConnection;
class RithmicConnection;

// What the left panel's accounts, positions and orders tables list at one refresh: the
// connections, the window's trading session (or none) and the chart's latest quote.
struct LeftPanelTradingSources {
  const IbkrConnection* Ibkr = nullptr;
  const RithmicConnection* Rithmic = nullptr;          // may be absent
  const core::ConnectionStore* Connections = nullptr;  // for the market-data provider
  const core::ITradingSession* Session = nullptr;      // may be absent
  const core::ChartSnapshot* Chart = nullptr;          // its bid and ask value positions
};

namespace LeftPanelTradingRows {

// The IBKR account while connected, the Rithmic account while one is open, then the paper
// session's account.
std::vector<core::AccountRow> Accounts(const LeftPanelTradingSources& sources);
// The broker's positions without a session or with an IBKR one (only the traded instrument's is
// valued and closable), else the session's own position when it has one.
std::vector<core::PositionRow> Positions(const LeftPanelTradingSources& sources);
// The session's working orders under its trade instrument's symbol.
std::vector<core::OrderRow> Orders(const core::ITradingSession* session);

}  // namespace LeftPanelTradingRows

}  // namespace vc::app
