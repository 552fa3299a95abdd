#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "core/settings/Connection.h"
#include "ibkr/gateway/TwsConnectionSettings.h"
#include "ibkr/gateway/TwsRecords.h"

namespace vc::app {

class IbkrConnection;

// What the connections dialog shows of the two connections, read once per refresh so that one
// table never mixes two moments of a connection that changes on another thread.
struct ConnectionFacades {
  ibkr::TwsConnectionState IbkrState = ibkr::TwsConnectionState::Disconnected;
  ibkr::TwsConnectionSettings IbkrSettings;
  std::string IbkrAccount;
  bool IbkrLinkUp = false;
  std::string IbkrLastError;

  RithmicConnectionState RithmicState = RithmicConnectionState::Disconnected;
  std::string RithmicConnectionName;
  std::string RithmicLastError;
  // Of the open account; an account whose identity has not arrived yet counts as real.
  std::string RithmicAccountId;
  bool RithmicPaper = false;
  std::string RithmicSystem;

  bool operator==(const ConnectionFacades&) const = default;

  // Without a Rithmic connection its part stays disconnected.
  static ConnectionFacades Read(const IbkrConnection& ibkr, const RithmicConnection* rithmic);
};

// An IBKR entry is connected while the gateway is, at the entry's host (letter case ignored) and
// port; a Rithmic entry while the Rithmic connection is, under the entry's exact name.
bool IsConnected(const core::Connection& entry, const ConnectionFacades& facades);
// The connection the entry goes through is connecting, whoever started it.
bool IsConnecting(const core::Connection& entry, const ConnectionFacades& facades);

// The state line under the table for the selected entry.
std::string StatusOf(const std::optional<core::Connection>& entry, bool connected, bool busy,
                     const ConnectionFacades& facades);

}  // namespace vc::app
