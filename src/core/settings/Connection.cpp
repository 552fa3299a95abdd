/*
 * Gives connections their stored, displayed and printed text, and holds the table of known Rithmic
 * gateways. ToString combines the name, the stored kind and Describe, and the stream operator goes
 * through ToString, so whatever Describe returns also reaches printed output.
 */
#include "core/settings/Connection.h"

#include "core/util/Errors.h"

namespace vc::core {

std::string_view ConnectionKinds::ToJson(ConnectionKind kind) {
  switch (kind) {
    case ConnectionKind::Ibkr:
      return "ibkr";
    case ConnectionKind::Rithmic:
      return "rithmic";
    default:
      return "simulated";
  }
}

std::string_view ConnectionKinds::Label(ConnectionKind kind) {
  switch (kind) {
    case ConnectionKind::Ibkr:
      return "Interactive Brokers";
    case ConnectionKind::Rithmic:
      return "Rithmic";
    default:
      return "Simulado";
  }
}

// The texts must stay the same as those of ToJson, or a written kind could not be read back.
ConnectionKind ConnectionKinds::Parse(std::string_view text) {
  if (text == "ibkr") return ConnectionKind::Ibkr;
  if (text == "rithmic") return ConnectionKind::Rithmic;
  if (text == "simulated") return ConnectionKind::Simulated;
  throw FormatError("Tipo de conexión desconocido: " + std::string(text));
}

std::string Connection::Describe() const {
  switch (Kind) {
    case ConnectionKind::Ibkr:
      return Host + ":" + std::to_string(Port);
    case ConnectionKind::Rithmic:
      // A custom gateway has no name, so its address takes the first place instead.
      return (RithmicGatewayName.empty() ? RithmicUrl : RithmicGatewayName) + " / " +
             RithmicSystem + " / " + RithmicUser;
    default:
      return "datos simulados";
  }
}

std::string Connection::ToString() const {
  return Name + " (" + std::string(ConnectionKinds::ToJson(Kind)) + ") " + Describe();
}

std::ostream& operator<<(std::ostream& out, const Connection& connection) {
  return out << connection.ToString();
}

const std::map<std::string, std::string, std::less<>>& RithmicGateways::Known() {
  // Built once on the first call and kept until the program ends, so the returned reference stays
  // valid. The transparent comparator allows lookup by string_view without building a string.
  static const std::map<std::string, std::string, std::less<>> known = {
      {"Chicago Area", "wss://rprotocol.rithmic.com:443"},
      {"Test", "wss://rituz00100.rithmic.com:443"},
  };
  return known;
}

}  // namespace vc::core
