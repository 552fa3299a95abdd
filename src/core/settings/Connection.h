#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

namespace vc::core {

enum class ConnectionKind { Ibkr = 0, Rithmic = 1, Simulated = 2 };

struct ConnectionKinds {
  // "ibkr", "rithmic", "simulated": the file text. Any other value counts as simulated.
  static std::string_view ToJson(ConnectionKind kind);
  // "Interactive Brokers", "Rithmic", "Simulado": the text shown to the user.
  static std::string_view Label(ConnectionKind kind);
  // Exactly one of the three file texts (case-sensitive, not trimmed); anything else throws
  // FormatError.
  static ConnectionKind Parse(std::string_view text);
};

// One saved broker connection. The password is the clear text, in memory only: the connections
// file holds its protected form, and no text form of a connection includes it.
struct Connection {
  std::string Name;  // unique in the store ignoring letter case; stored trimmed
  ConnectionKind Kind = ConnectionKind::Ibkr;
  std::string Host;                // IBKR: the machine running TWS or IB Gateway
  int32_t Port = 0;                // IBKR: its API port
  std::string RithmicGatewayName;  // a name of RithmicGateways::Known(), or empty for a custom one
  std::string RithmicUrl;          // the gateway's wss:// address
  std::string RithmicSystem;
  std::string RithmicUser;
  std::string Password;  // empty when none is known
  bool AutoConnect = false;
  bool MarketDataProvider = false;

  bool operator==(const Connection&) const = default;

  // "localhost:4002"; "Chicago Area / Rithmic Paper Trading / trader"; "datos simulados".
  std::string Describe() const;
  // "IBKR Gateway (ibkr) localhost:4002".
  std::string ToString() const;
};

// The text form, so that no printout of a connection shows its password.
std::ostream& operator<<(std::ostream& out, const Connection& connection);

struct RithmicGateways {
  static constexpr std::string_view DefaultName = "Chicago Area";
  // Gateway name -> secure WebSocket address.
  static const std::map<std::string, std::string, std::less<>>& Known();
};

}  // namespace vc::core
