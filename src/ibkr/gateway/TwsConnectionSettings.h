#pragma once

#include <cstdint>
#include <string>

namespace vc::ibkr {

// One connection to TWS or IB Gateway. A copy with one field changed is how a variant is made
// (asset search uses the same settings with ClientId + 1).
struct TwsConnectionSettings {
  // The host a new connection points at: TWS on this machine.
  static constexpr const char* kDefaultHost = "127.0.0.1";

  std::string Host;
  int32_t Port = 0;
  int32_t ClientId = 0;  // API client id of the program's main connection
  std::string Account;   // the account the user chose; empty for the gateway's first
  std::string Exchange;  // where orders go whose ticket names no exchange

  // Ports 4001 (IB Gateway) and 7496 (TWS) are the real-money ones.
  bool IsLivePort() const { return Port == 4001 || Port == 7496; }

  // The default host, port 4001 and exchange "CME".
  static TwsConnectionSettings Default(int32_t client_id, std::string account);

  bool operator==(const TwsConnectionSettings&) const = default;
};

// "TwsConnectionSettings { Host = 127.0.0.1, Port = 4001, ..., IsLivePort = True }".
std::string ToString(const TwsConnectionSettings& settings);

}  // namespace vc::ibkr
