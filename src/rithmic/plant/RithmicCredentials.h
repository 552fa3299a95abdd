#pragma once

#include <string>

namespace vc::rithmic {

// Who logs in where. Sent as given.
struct RithmicCredentials {
  std::string Url;  // the gateway's wss:// address
  std::string SystemName;
  std::string User;
  std::string Password;
  std::string AppName;
  std::string AppVersion;

  bool operator==(const RithmicCredentials&) const = default;

  // The readable form, for logs: the password is left out.
  std::string ToString() const;
};

}  // namespace vc::rithmic
