#pragma once

#include <string>

#include "core/settings/IPasswordProtector.h"

namespace vc::core {

// The protector of a system without protection: every call fails with
// ProtectionUnavailableException, so the store keeps no password on disk.
class UnavailablePasswordProtector : public IPasswordProtector {
 public:
  std::string Protect(const std::string& clear_text) const override;
  std::string Unprotect(const std::string& protected_text) const override;
  bool ProtectsPasswords() const override { return false; }
};

}  // namespace vc::core
