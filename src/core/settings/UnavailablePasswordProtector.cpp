/*
 * Fails in both directions by throwing instead of handing text back, so a caller can never mistake
 * clear text for a protected value.
 */
#include "core/settings/UnavailablePasswordProtector.h"

namespace vc::core {

std::string UnavailablePasswordProtector::Protect(const std::string&) const {
  throw ProtectionUnavailableException(
      "No hay cifrado disponible en este sistema; la contraseña no se guarda");
}

std::string UnavailablePasswordProtector::Unprotect(const std::string&) const {
  throw ProtectionUnavailableException("No hay cifrado disponible en este sistema");
}

}  // namespace vc::core
