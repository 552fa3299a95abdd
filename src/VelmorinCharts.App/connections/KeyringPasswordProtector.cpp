/*
 * Encrypts passwords with AES-256-GCM under a key held in memory and turns the result into Base64
 * text. The sealed bytes are a version byte, the nonce, the encrypted text and the tag, in that
 * order; Protect writes this layout and Unprotect reads it back, so the two must change together.
 * ForThisSystemAsync obtains the key through the keyring on a worker thread and yields a protector
 * that holds it, or an UnavailablePasswordProtector when no key could be had.
 */
#include "VelmorinCharts.App/connections/KeyringPasswordProtector.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include "VelmorinCharts.App/connections/SealingKeyFetch.h"
#include "VelmorinCharts.App/connections/SystemKeyring.h"
#include "core/settings/UnavailablePasswordProtector.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"

namespace vc::app {

namespace {

// Stored as the first byte and compared by Unprotect, so raising it makes every text sealed before
// unreadable unless the old value is still accepted there.
constexpr unsigned char kFormatVersion = 1;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// The header is 1 + 12 = 13 bytes; with the tag of 16, the shortest sealed text, that of an empty
// password, has 29.
constexpr size_t kHeaderBytes = 1 + kNonceBytes;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The context may be null when allocation fails; both users test it before their first cipher
// call.
CipherContext NewContext() { return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

unsigned char* Bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// Standard padded Base64 only; the decoder alone would also take text without padding.
bool IsBase64(std::string_view text) {
  // "QQ==" passes with a padding of 2, while "QQ" fails on its length. "A===" fails because only
  // two signs count as padding and the third is checked as a letter. Empty text passes here and is
  // refused later by the size check.
  if (text.size() % 4 != 0) return false;
  const size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    const char c = text[i];
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!alphabet) return false;
  }
  return true;
}

}  // namespace

KeyringPasswordProtector::KeyringPasswordProtector(const SealingKey& key) : key_(key) {}

// OPENSSL_cleanse is used because a plain memset on memory about to be freed may be optimised
// away.
KeyringPasswordProtector::~KeyringPasswordProtector() { OPENSSL_cleanse(key_.data(), key_.size()); }

SealingKey KeyringPasswordProtector::NewKey() {
  SealingKey key;
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    throw core::CryptographicError("No se pudo generar una llave aleatoria");
  }
  return key;
}

// A password of 8 bytes gives 13 + 8 + 16 = 37 sealed bytes, which become 52 characters of Base64.
std::string KeyringPasswordProtector::Protect(const std::string& clear_text) const {
  const int clear_size = static_cast<int>(clear_text.size());
  std::string sealed(kHeaderBytes + clear_text.size() + kTagBytes, '\0');
  unsigned char* out = Bytes(sealed);
  out[0] = kFormatVersion;
  unsigned char* nonce = out + 1;
  unsigned char* body = out + kHeaderBytes;
  unsigned char* tag = body + clear_text.size();
  const auto* clear = reinterpret_cast<const unsigned char*>(clear_text.data());
  const CipherContext context = NewContext();
  int written = 0;
  // The nonce is drawn anew on each call, since GCM loses its protection when one repeats under
  // the same key; equal passwords thus give different texts. The update without an output buffer
  // feeds the version byte in as authenticated data, so it is covered by the tag though not
  // encrypted. The tag exists only after the final step, and the first failure ends the chain.
  const bool sealed_ok =
      RAND_bytes(nonce, static_cast<int>(kNonceBytes)) == 1 && context &&
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key_.data(), nonce) == 1 &&
      EVP_EncryptUpdate(context.get(), nullptr, &written, out, 1) == 1 &&
      (clear_size == 0 ||
       EVP_EncryptUpdate(context.get(), body, &written, clear, clear_size) == 1) &&
      EVP_EncryptFinal_ex(context.get(), tag, &written) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) ==
          1;
  if (!sealed_ok) throw core::CryptographicError("No se pudo cifrar la contraseña");
  // fromRawData does not copy, so sealed must outlive the conversion; toBase64 then makes bytes of
  // its own.
  return QByteArray::fromRawData(sealed.data(), static_cast<qsizetype>(sealed.size()))
      .toBase64()
      .toStdString();
}

// Throws FormatError for text that is not Base64 and CryptographicError for a wrong layout, a
// wrong key or altered data.
std::string KeyringPasswordProtector::Unprotect(const std::string& protected_text) const {
  if (!IsBase64(protected_text)) {
    throw core::FormatError("La contraseña protegida no es un texto Base64 válido");
  }
  QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(protected_text));
  std::string sealed(decoded.constData(), static_cast<size_t>(decoded.size()));
  // The size test must precede the subtraction for body_size, which is unsigned and would wrap
  // round to a huge value on shorter input.
  if (sealed.size() < kHeaderBytes + kTagBytes ||
      static_cast<unsigned char>(sealed[0]) != kFormatVersion) {
    throw core::CryptographicError("La contraseña protegida no tiene la forma esperada");
  }
  unsigned char* in = Bytes(sealed);
  const unsigned char* nonce = in + 1;
  const unsigned char* body = in + kHeaderBytes;
  const size_t body_size = sealed.size() - kHeaderBytes - kTagBytes;
  unsigned char* tag = in + kHeaderBytes + body_size;
  std::string clear_text(body_size, '\0');
  const CipherContext context = NewContext();
  int written = 0;
  // Mirrors the order in Protect: the version byte goes in as authenticated data before the body.
  // The tag must be set before the final step, which is the one that compares it.
  const bool opened =
      context &&
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key_.data(), nonce) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &written, in, 1) == 1 &&
      (body_size == 0 || EVP_DecryptUpdate(context.get(), Bytes(clear_text), &written, body,
                                           static_cast<int>(body_size)) == 1) &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) ==
          1 &&
      EVP_DecryptFinal_ex(context.get(), Bytes(clear_text) + body_size, &written) == 1;
  if (!opened) {
    // The update has already written decrypted bytes before the tag is checked, so they are wiped
    // when the check fails.
    OPENSSL_cleanse(clear_text.data(), clear_text.size());
    throw core::CryptographicError(
        "La contraseña protegida no se puede descifrar con la llave de este usuario");
  }
  return clear_text;
}

QFuture<std::shared_ptr<const core::IPasswordProtector>>
KeyringPasswordProtector::ForThisSystemAsync() {
  return ForThisSystemAsync(std::make_shared<SystemKeyring>());
}

QFuture<std::shared_ptr<const core::IPasswordProtector>>
KeyringPasswordProtector::ForThisSystemAsync(std::shared_ptr<IKeyring> keyring,
                                             std::chrono::milliseconds timeout) {
  // The task owns a share of the keyring, which keeps it alive until the fetch ends even if the
  // caller lets go of it.
  return QtConcurrent::run(
      [keyring = std::move(keyring), timeout] { return ForThisSystem(*keyring, timeout); });
}

std::shared_ptr<const core::IPasswordProtector> KeyringPasswordProtector::ForThisSystem(
    IKeyring& keyring, std::chrono::milliseconds timeout) {
  SealingKeyFetchResult fetched;
  // An exception becomes the Failure text for the log instead of passing through the future to the
  // caller.
  try {
    fetched = FetchSealingKey(keyring, timeout);
  } catch (const std::exception& error) {
    fetched.Failure = error.what();
  }
  if (fetched.Key) {
    // The protector copies the key in its constructor, so the local copy can be wiped, but only
    // after that.
    auto protector = std::make_shared<const KeyringPasswordProtector>(*fetched.Key);
    OPENSSL_cleanse(fetched.Key->data(), fetched.Key->size());
    return protector;
  }
  core::AppLog::Warning("No hay llavero del sistema para cifrar las contraseñas (" +
                        fetched.Failure + "); las contraseñas de las conexiones no se guardan");
  return std::make_shared<const core::UnavailablePasswordProtector>();
}

}  // namespace vc::app
