#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/Connection.h"
#include "core/settings/IPasswordProtector.h"
#include "core/util/Json.h"

namespace vc::core {

// The user's saved broker connections, over "connections.json". Loads the file once, in the
// constructor; from then on the list in memory is the truth and every change is written at once.
// Passwords reach the file only protected; one that cannot be read back stays in the file
// unchanged until the user types a new one. Not thread-safe: UI thread only, and Changed is
// raised synchronously on it.
class ConnectionStore : public QObject {
  Q_OBJECT

 public:
  static constexpr std::string_view FileName = "connections.json";
  static constexpr int FileVersion = 1;
  static constexpr std::string_view OriginalBackupSuffix = ".bak-original";
  static constexpr std::string_view CorruptSuffix = ".corrupt";

  using DefaultConnectionFactory = std::function<Connection()>;

  // Without a protector no password is kept on disk; without a factory the default entry is
  // DefaultConnection(). A missing file is written with the default entry; an unreadable one is
  // set aside as ".corrupt" and rebuilt from it. A file the user may not read, and a failed write
  // of the rebuilt file, throw.
  explicit ConnectionStore(std::string path,
                           std::shared_ptr<const IPasswordProtector> protector = nullptr,
                           DefaultConnectionFactory default_connection = {},
                           QObject* parent = nullptr);

  // "IBKR Gateway": IBKR at localhost:4002, no flags.
  static Connection DefaultConnection();

  const std::string& Path() const { return path_; }
  const std::vector<Connection>& Connections() const { return connections_; }
  // The name of the connection connected most recently; empty when none.
  const std::string& LastUsed() const { return last_used_; }
  std::vector<std::string> Names() const;
  // Whether passwords can be kept on disk at all.
  bool ProtectsPasswords() const { return protector_->ProtectsPasswords(); }

  // The first entry whose name equals name ignoring letter case.
  std::optional<Connection> Find(std::string_view name) const;
  // The last used entry when it connects at start-up, else the first that does, else the last
  // used entry (or none).
  std::optional<Connection> InitialConnection() const;
  // The first entry flagged as market-data provider.
  std::optional<Connection> MarketDataProvider() const;

  // The changes below save at once; a failed save reaches the caller and the change stays in
  // memory. An invalid connection throws ArgumentError and a name that matches no entry
  // KeyNotFoundError, and nothing changes. Setting the provider flag on one entry clears it on
  // every other.
  void Add(const Connection& connection);
  // current_name must match exactly; the entry keeps its place in the list.
  void Update(const std::string& current_name, const Connection& connection);
  // Removes every entry named exactly name.
  void Remove(const std::string& name);
  void SetMarketDataProvider(std::string_view name, bool value);
  // Remembers name as the last used connection; no Changed.
  void MarkUsed(const std::string& name);

 signals:
  void Changed();

 private:
  void Load();
  void ReadDocument(const std::string& text);
  Connection ReadEntry(const Json& entry);
  void SetAsideCorrupt(std::exception_ptr error);
  void UseDefaults();
  void Save() const;
  std::string ProtectedPasswordOf(const Connection& connection) const;
  void ClearMarketDataProviders();
  static std::string UnreadableKey(std::string_view name);

  std::string path_;
  std::shared_ptr<const IPasswordProtector> protector_;
  DefaultConnectionFactory default_connection_;
  // Stored protected texts that did not open, by name ignoring letter case; written back as read.
  std::map<std::string, std::string> unreadable_passwords_;
  std::vector<Connection> connections_;
  std::string last_used_;
};

}  // namespace vc::core
