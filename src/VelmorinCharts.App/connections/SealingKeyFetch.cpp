/*
 * Turns the keyring's asynchronous answers into one blocking call that gives either a sealing key
 * or the reason there is none. A stored key is decoded and returned; a missing one leads to a new
 * key, returned once its write has succeeded. The read, the write and a timer all end in one
 * shared step that keeps the first outcome and stops the local event loop.
 */
#include "VelmorinCharts.App/connections/SealingKeyFetch.h"

#include <QByteArray>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace vc::app {

namespace {

// Under another name the read finds nothing and a new key is made, which cannot open the passwords
// already sealed.
const QString kKeyName = QStringLiteral("connections-password-key");

SealingKeyFetchResult Failure(std::string why) { return {.Failure = std::move(why)}; }

QString KeyText(const SealingKey& key) {
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()))
          .toBase64());
}

std::optional<SealingKey> KeyOf(const QString& text) {
  const auto decoded = QByteArray::fromBase64Encoding(
      text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  // Valid Base64 of another length is refused too: a key is exactly 32 bytes, which KeyText writes
  // as 44 characters.
  if (!decoded || decoded.decoded.size() != static_cast<qsizetype>(SealingKey().size())) {
    return std::nullopt;
  }
  SealingKey key;
  std::copy(decoded.decoded.begin(), decoded.decoded.end(), key.begin());
  return key;
}

std::string Reason(const QString& prefix, const KeyringAnswer& answer) {
  return (prefix + (answer.Error.isEmpty() ? QString() : QStringLiteral(": ") + answer.Error))
      .toStdString();
}

}  // namespace

SealingKeyFetchResult FetchSealingKey(IKeyring& keyring, std::chrono::milliseconds timeout) {
  std::optional<SealingKeyFetchResult> result;
  QEventLoop loop;
  // Callbacks run only while it lives, so they never outlive the locals they use.
  QObject context;
  const auto finish = [&](SealingKeyFetchResult outcome) {
    if (result) return;
    result = std::move(outcome);
    loop.quit();
  };
  const auto stored = [&, finish](const SealingKey& key) {
    return [finish, key](const KeyringAnswer& answer) {
      finish(answer.Status == KeyringStatus::Ok
                 ? SealingKeyFetchResult{.Key = key}
                 : Failure(Reason(QStringLiteral("no se pudo guardar la llave"), answer)));
    };
  };

  // One timer covers the read and the write together: after a read of 3000 ms, a timeout of 5000
  // ms leaves the write 2000 ms.
  QTimer::singleShot(timeout, &context, [&, finish] {
    finish(Failure("el llavero no contestó en " + std::to_string(timeout.count()) + " ms"));
  });
  keyring.Read(kKeyName, &context, [&, finish, stored](const KeyringAnswer& answer) {
    switch (answer.Status) {
      case KeyringStatus::Ok:
        if (const std::optional<SealingKey> key = KeyOf(answer.Secret)) {
          finish({.Key = *key});
        } else {
          finish(Failure("la llave guardada en el llavero está dañada"));
        }
        return;
      case KeyringStatus::NotFound:
        try {
          const SealingKey key = KeyringPasswordProtector::NewKey();
          // The key is handed out only after it has been stored, since passwords sealed under a
          // lost key could not be opened again.
          keyring.Write(kKeyName, KeyText(key), &context, stored(key));
        } catch (const std::exception& error) {
          finish(Failure(error.what()));
        }
        return;
      case KeyringStatus::Failed:
        finish(Failure(Reason(QStringLiteral("el llavero falló"), answer)));
        return;
    }
  });
  // A keyring may answer at once, before the loop would start.
  if (!result) loop.exec();
  return *std::move(result);
}

}  // namespace vc::app
