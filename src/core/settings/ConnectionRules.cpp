/*
 * Checks a connection before it is accepted and gathers the problems as messages for the user.
 * Validate checks the name first and then the fields of the connection's kind, so one pass can
 * report several problems; ThrowIfInvalid turns the same list into a single exception.
 */
#include "core/settings/ConnectionRules.h"

#include "core/util/Errors.h"
#include "core/util/Utf8.h"

namespace vc::core {

namespace {

// The list must leave out the connection's own present name, or an unchanged connection would
// count as its own duplicate. At most one name error is added, since each failed check ends the
// method or is the last.
void ValidateName(const Connection& connection, const std::vector<std::string>& other_names,
                  std::vector<std::string>& errors) {
  const std::string name = TrimWhiteSpace(connection.Name);
  if (name.empty()) {
    errors.emplace_back("Falta el nombre de la conexión.");
    return;
  }
  for (const std::string& other : other_names) {
    if (SameConnectionName(TrimWhiteSpace(other), name)) {
      errors.push_back("Ya existe una conexión llamada «" + name + "».");
      return;
    }
  }
  // The comparison ignores letter case, so "SIMULADO" is refused too.
  if (SameConnectionName(name, ConnectionRules::SimulatedName)) {
    errors.emplace_back("«Simulado» es un nombre reservado.");
  }
}

// The scheme's letters in any case: the password must never travel unencrypted.
bool IsSecureWebSocketAddress(const std::string& url) {
  constexpr std::string_view kScheme = "WSS://";
  return url.size() >= kScheme.size() && ToUpperInvariant(url.substr(0, kScheme.size())) == kScheme;
}

void ValidateRithmic(const Connection& connection, std::vector<std::string>& errors) {
  const std::string url = TrimWhiteSpace(connection.RithmicUrl);
  if (url.empty()) {
    errors.emplace_back("Falta la dirección del servidor de Rithmic.");
  } else if (!IsSecureWebSocketAddress(url)) {
    errors.emplace_back("La dirección del servidor de Rithmic debe empezar por wss://");
  }
  if (IsBlank(connection.RithmicSystem)) {
    errors.emplace_back("Falta el nombre del sistema (System) de Rithmic.");
  }
  if (IsBlank(connection.RithmicUser)) errors.emplace_back("Falta el usuario de Rithmic.");
  // Unlike the system and user, the password is tested for emptiness alone, so one made only of
  // spaces is accepted.
  if (connection.Password.empty()) errors.emplace_back("Falta la contraseña de Rithmic.");
}

}  // namespace

bool SameConnectionName(std::string_view a, std::string_view b) {
  return ToUpperInvariant(a) == ToUpperInvariant(b);
}

std::vector<std::string> ConnectionRules::Validate(const Connection& connection,
                                                   const std::vector<std::string>& other_names) {
  std::vector<std::string> errors;
  ValidateName(connection, other_names, errors);
  switch (connection.Kind) {
    case ConnectionKind::Ibkr:
      if (IsBlank(connection.Host)) {
        errors.emplace_back("Falta la IP o el nombre del equipo donde está el Gateway.");
      }
      // Port 0, the default of a new Connection, is refused here, so a port must be set
      // explicitly.
      if (connection.Port < 1 || connection.Port > 65535) {
        errors.emplace_back("El puerto debe estar entre 1 y 65535.");
      }
      break;
    case ConnectionKind::Rithmic:
      ValidateRithmic(connection, errors);
      break;
    // Simulated connections, and kinds outside the enum, get an error whatever their fields hold.
    default:
      errors.emplace_back("La conexión simulada no se puede editar.");
      break;
  }
  return errors;
}

void ConnectionRules::ThrowIfInvalid(const Connection& connection,
                                     const std::vector<std::string>& other_names) {
  const std::vector<std::string> errors = Validate(connection, other_names);
  if (errors.empty()) return;
  std::string joined;
  // The separator goes in only once there is text, so a single message stays unchanged and several
  // are parted by one space.
  for (const std::string& error : errors) {
    if (!joined.empty()) joined += ' ';
    joined += error;
  }
  throw ArgumentError(joined);
}

}  // namespace vc::core
