#pragma once

#include <stdexcept>
#include <string>

namespace vc::core {

// The failure of a system that has no way to protect passwords.
class ProtectionUnavailableException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns a clear password into the protected text the connections file holds, and back. The clear
// text lives in memory only. Implementations hold no mutable state, may be called from any thread
// and log nothing: every failure reaches the caller. Unprotect fails with FormatError for a text
// of the wrong form and CryptographicError for one that does not open (another key, damage).
class IPasswordProtector {
 public:
  virtual ~IPasswordProtector() = default;

  virtual std::string Protect(const std::string& clear_text) const = 0;
  virtual std::string Unprotect(const std::string& protected_text) const = 0;
  // False where Protect can only fail with ProtectionUnavailableException.
  virtual bool ProtectsPasswords() const = 0;
};

}  // namespace vc::core
