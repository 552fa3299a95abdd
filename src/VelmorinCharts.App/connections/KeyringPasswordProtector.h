#pragma once

#include <QFuture>
#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "VelmorinCharts.App/connections/IKeyring.h"
#include "core/settings/IPasswordProtector.h"

namespace vc::app {

// The 256-bit key that seals the passwords; it lives in the user's keyring, never on disk.
using SealingKey = std::array<unsigned char, 32>;

// Protects passwords with AES-256-GCM under a key of the user's keyring. The protected text is
// standard Base64 of a version byte (1), a random 96-bit nonce, the sealed bytes and the 128-bit
// tag; the version byte is authenticated too. A text sealed under another key, or damaged, fails
// to open with CryptographicError; a text that is not Base64 fails with FormatError.
class KeyringPasswordProtector : public core::IPasswordProtector {
 public:
  static constexpr std::chrono::milliseconds KeyringTimeout{5000};

  explicit KeyringPasswordProtector(const SealingKey& key);
  ~KeyringPasswordProtector() override;
  KeyringPasswordProtector(const KeyringPasswordProtector&) = delete;
  KeyringPasswordProtector& operator=(const KeyringPasswordProtector&) = delete;

  std::string Protect(const std::string& clear_text) const override;
  std::string Unprotect(const std::string& protected_text) const override;
  bool ProtectsPasswords() const override { return true; }

  // A new random key. Throws CryptographicError when the system has no randomness to give.
  static SealingKey NewKey();

  // The protector of this system, found on a pool thread: a KeyringPasswordProtector over the
  // key of the keyring (made and stored there on first use), or an UnavailablePasswordProtector
  // when the keyring fails, holds a damaged key or does not answer within the timeout (the user
  // may be asked to unlock it meanwhile). Never fails.
  static QFuture<std::shared_ptr<const core::IPasswordProtector>> ForThisSystemAsync();
  static QFuture<std::shared_ptr<const core::IPasswordProtector>> ForThisSystemAsync(
      std::shared_ptr<IKeyring> keyring, std::chrono::milliseconds timeout = KeyringTimeout);
  // The same on the calling thread, whose event loop runs the keyring's jobs meanwhile: for
  // worker threads, never the UI thread.
  static std::shared_ptr<const core::IPasswordProtector> ForThisSystem(
      IKeyring& keyring, std::chrono::milliseconds timeout = KeyringTimeout);

 private:
  SealingKey key_;
};

}  // namespace vc::app
