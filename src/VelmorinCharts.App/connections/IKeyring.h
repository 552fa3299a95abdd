#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace vc::app {

enum class KeyringStatus { Ok, NotFound, Failed };

struct KeyringAnswer {
  KeyringStatus Status = KeyringStatus::Failed;
  QString Secret;  // the stored text, when a read succeeded
  QString Error;   // why the keyring failed, for the log; never a secret
};

// The user's keyring, where the program keeps its own secrets. Its operations are jobs that end
// later, from an event loop, since a keyring may be slow or ask the user to unlock it first.
class IKeyring {
 public:
  using Done = std::function<void(const KeyringAnswer&)>;

  virtual ~IKeyring() = default;

  // Start reading or writing the secret stored under key, on the thread of context, which must
  // run an event loop. done runs later on that thread, and never once context is destroyed.
  virtual void Read(const QString& key, QObject* context, Done done) = 0;
  virtual void Write(const QString& key, const QString& secret, QObject* context, Done done) = 0;
};

}  // namespace vc::app
