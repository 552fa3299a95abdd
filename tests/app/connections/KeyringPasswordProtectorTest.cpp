/*
 * Tests a password protector that seals texts under a key kept in the system keyring, using an
 * in-memory keyring in its place. The first tests build protectors straight from new keys and look
 * at the sealed bytes, their length and the kind of error a bad text raises. The later ones go
 * through ProtectorOver, which runs the asynchronous set-up against a FakeKeyring whose mode
 * decides what becomes of reads and writes. The fake queues its replies on the context object's
 * thread, so an answer arrives once that thread's event loop runs.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMetaObject>
#include <map>
#include <mutex>

#include "VelmorinCharts.App/connections/KeyringPasswordProtector.h"
#include "core/util/Errors.h"
#include "support/CapturedLog.h"
#include "support/FutureWait.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;

// An in-memory keyring. It answers from the caller's event loop, as a real one does, or fails,
// or never answers at all.
class FakeKeyring : public IKeyring {
 public:
  // FailsWrites still answers reads, so an empty keyring says NotFound and the failure comes when
  // the new key is written. Silent drops reads; a write in that mode would be answered with
  // Failed.
  enum class Mode { Answers, Fails, FailsWrites, Silent };

  explicit FakeKeyring(Mode mode = Mode::Answers) : mode_(mode) {}

  void Read(const QString& key, QObject* context, Done done) override {
    std::lock_guard lock(mutex_);
    // Counted before the Silent return, so a test can tell that a request arrived even though no
    // answer followed.
    ++reads_;
    if (mode_ == Mode::Silent) return;
    KeyringAnswer answer{.Status = KeyringStatus::NotFound};
    if (mode_ == Mode::Fails) {
      answer = {.Status = KeyringStatus::Failed, .Error = QStringLiteral("sin servicio")};
    } else if (const auto found = secrets_.find(key); found != secrets_.end()) {
      answer = {.Status = KeyringStatus::Ok, .Secret = found->second};
    }
    Reply(context, std::move(done), answer);
  }

  void Write(const QString& key, const QString& secret, QObject* context, Done done) override {
    std::lock_guard lock(mutex_);
    KeyringAnswer answer{.Status = KeyringStatus::Failed, .Error = QStringLiteral("bloqueado")};
    if (mode_ == Mode::Answers) {
      secrets_[key] = secret;
      answer = {.Status = KeyringStatus::Ok};
    }
    Reply(context, std::move(done), answer);
  }

  std::map<QString, QString> Secrets() const {
    std::lock_guard lock(mutex_);
    return secrets_;
  }
  void Store(const QString& key, const QString& secret) {
    std::lock_guard lock(mutex_);
    secrets_[key] = secret;
  }
  int Reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
  }

 private:
  static void Reply(QObject* context, Done done, KeyringAnswer answer) {
    // Queued even when the caller is already on the context's thread: the callback then runs after
    // Read or Write has released mutex_, and may call the keyring again without a deadlock. Qt
    // drops the call if the context is destroyed first.
    QMetaObject::invokeMethod(
        context, [done = std::move(done), answer = std::move(answer)] { done(answer); },
        Qt::QueuedConnection);
  }

  Mode mode_;
  // Guards secrets_ and reads_, which the test and the protector's set-up both reach; mode_ does
  // not change after construction.
  mutable std::mutex mutex_;
  std::map<QString, QString> secrets_;
  int reads_ = 0;
};

std::shared_ptr<const core::IPasswordProtector> ProtectorOver(
    std::shared_ptr<IKeyring> keyring,
    std::chrono::milliseconds timeout = KeyringPasswordProtector::KeyringTimeout) {
  auto future = KeyringPasswordProtector::ForThisSystemAsync(std::move(keyring), timeout);
  EXPECT_TRUE(test::WaitFinished(future));
  return future.result();
}

TEST(KeyringPasswordProtectorTest, UnprotectGivesBackWhatProtectSealed) {
  const KeyringPasswordProtector protector(KeyringPasswordProtector::NewKey());
  EXPECT_TRUE(protector.ProtectsPasswords());
  for (const std::string clear : {"", "s3creto", "contraseña €漢字🙂 \"'<>&\\"}) {
    const std::string sealed = protector.Protect(clear);
    EXPECT_EQ(protector.Unprotect(sealed), clear);
    // Base64 of the version byte, a 12-byte nonce, the sealed bytes and a 16-byte tag.
    const QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(sealed));
    // The length is counted in UTF-8 bytes, not characters: "s3creto" has 7, so its sealed form
    // has 1 + 12 + 7 + 16 = 36.
    EXPECT_EQ(raw.size(), static_cast<qsizetype>(1 + 12 + clear.size() + 16));
    EXPECT_EQ(raw.at(0), 1);
  }
}

TEST(KeyringPasswordProtectorTest, EverySealTakesAFreshNonce) {
  const KeyringPasswordProtector protector(KeyringPasswordProtector::NewKey());
  const std::string first = protector.Protect("s3creto");
  const std::string second = protector.Protect("s3creto");
  EXPECT_NE(first, second);
  EXPECT_NE(QByteArray::fromBase64(QByteArray::fromStdString(first)).mid(1, 12),
            QByteArray::fromBase64(QByteArray::fromStdString(second)).mid(1, 12));
}

TEST(KeyringPasswordProtectorTest, ForeignDamagedAndMalformedTextsFailWithTheirKinds) {
  const KeyringPasswordProtector mine(KeyringPasswordProtector::NewKey());
  const KeyringPasswordProtector other(KeyringPasswordProtector::NewKey());
  const std::string sealed = other.Protect("s3creto");
  // The text is well formed and carries the right version, so what fails here is opening it with
  // the wrong key, not decoding it.
  EXPECT_THROW(mine.Unprotect(sealed), core::CryptographicError);

  QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(mine.Protect("s3creto")));
  // One place in each part of the 36 bytes: 0 is the version, 5 lies in the nonce (1 to 12), 15 in
  // the sealed text (13 to 19) and 35 is the last byte of the tag.
  for (const qsizetype at : {qsizetype{0}, qsizetype{5}, qsizetype{15}, raw.size() - 1}) {
    QByteArray damaged = raw;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_THROW(mine.Unprotect(damaged.toBase64().toStdString()), core::CryptographicError)
        << "byte " << at;
  }
  // Twenty bytes are fewer than the 1 + 12 + 16 = 29 that the version, nonce and tag take by
  // themselves.
  EXPECT_THROW(mine.Unprotect(raw.left(20).toBase64().toStdString()), core::CryptographicError);
  EXPECT_THROW(mine.Unprotect(""), core::CryptographicError);

  // Broken as Base64, which is a different error from a failed opening. "AQIDBA" has six
  // characters, not a multiple of four; the last text has eight bytes, so its length passes and
  // its alphabet must be what is refused.
  for (const char* text : {"no es base64!", "AQIDBA", "AQ=D", "AQID\nBAUG",
                           "====", "\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1"}) {
    EXPECT_THROW(mine.Unprotect(text), core::FormatError) << text;
  }
}

TEST(KeyringPasswordProtectorTest, AKeyIsMadeOnFirstUseAndFetchedAfterwards) {
  auto keyring = std::make_shared<FakeKeyring>();
  const auto first = ProtectorOver(keyring);
  ASSERT_TRUE(first->ProtectsPasswords());
  // Stops the test here if nothing was stored, since begin() is dereferenced next.
  ASSERT_EQ(keyring->Secrets().size(), 1u);
  const QString stored = keyring->Secrets().begin()->second;
  EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(), 32);

  const auto second = ProtectorOver(keyring);
  EXPECT_EQ(keyring->Secrets().begin()->second, stored);
  // Opening the first protector's text shows that the second really uses the fetched key; an
  // unchanged stored text alone would not.
  EXPECT_EQ(second->Unprotect(first->Protect("s3creto")), "s3creto");
}

TEST(KeyringPasswordProtectorTest, WithoutAUsableKeyringNoPasswordIsProtected) {
  test::CapturedLog log;
  auto damaged = std::make_shared<FakeKeyring>();
  // Four Base64 characters give 3 bytes where a key has 32. The entry must bear the name the
  // protector reads, or it would find nothing and make a new key.
  damaged->Store(QStringLiteral("connections-password-key"), QStringLiteral("AQID"));
  const std::shared_ptr<IKeyring> keyrings[] = {
      std::make_shared<FakeKeyring>(FakeKeyring::Mode::Fails),
      std::make_shared<FakeKeyring>(FakeKeyring::Mode::FailsWrites),
      damaged,
  };
  for (const auto& keyring : keyrings) {
    const auto protector = ProtectorOver(keyring);
    EXPECT_FALSE(protector->ProtectsPasswords());
    EXPECT_THROW(protector->Protect("s3creto"), core::ProtectionUnavailableException);
  }
  // A damaged key is left where it is: it may still be the key of the saved passwords.
  EXPECT_EQ(damaged->Secrets().begin()->second, QStringLiteral("AQID"));
  // One message for each of the three set-ups; the refused Protect calls add none.
  EXPECT_EQ(log.Count("No hay llavero del sistema para cifrar las contraseñas"), 3);
}

TEST(KeyringPasswordProtectorTest, ASilentKeyringGivesTheUnavailableProtector) {
  auto keyring = std::make_shared<FakeKeyring>(FakeKeyring::Mode::Silent);
  // It never answers, so the time-out is the only way out, however short.
  const auto protector = ProtectorOver(keyring, 50ms);
  // Asked once, and not again after the time-out.
  EXPECT_EQ(keyring->Reads(), 1);
  EXPECT_FALSE(protector->ProtectsPasswords());
}

}  // namespace
}  // namespace vc::app
