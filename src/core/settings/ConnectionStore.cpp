/*
 * Reads the connection list from a JSON file into memory, answers lookups from that list and
 * rewrites the whole file after a change. Loading runs from Load through ReadDocument to
 * ReadEntry, which tries to open the stored password; damaged text ends in SetAsideCorrupt, which
 * starts again from the default entry. Add and Update validate first, then change the list, call
 * Save and raise Changed last. A protected text that would not open waits in
 * unreadable_passwords_, and ReadEntry, Update, Remove and ProtectedPasswordOf keep that map in
 * step with the names in the list.
 */
#include "core/settings/ConnectionStore.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/settings/ConnectionRules.h"
#include "core/settings/UnavailablePasswordProtector.h"
#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/Errors.h"
#include "core/util/SetAsideUnreadable.h"
#include "core/util/Utf8.h"

namespace vc::core {

namespace {

constexpr std::string_view kVersion = "version";
constexpr std::string_view kLastUsed = "last_used";
constexpr std::string_view kConnections = "connections";
constexpr std::string_view kName = "name";
constexpr std::string_view kKind = "kind";
constexpr std::string_view kHost = "host";
constexpr std::string_view kPort = "port";
constexpr std::string_view kGatewayName = "rithmic_gateway_name";
constexpr std::string_view kUrl = "rithmic_url";
constexpr std::string_view kSystem = "rithmic_system";
constexpr std::string_view kUser = "rithmic_user";
constexpr std::string_view kAutoConnect = "auto_connect";
constexpr std::string_view kMarketDataProvider = "market_data_provider";
constexpr std::string_view kPasswordProtected = "password_protected";

// Absent or null gives "", another kind throws JsonError.
std::string OptionalText(const Json& object, std::string_view key) {
  const Json* value = FindMember(object, key);
  return value ? ReadNullableString(*value, key).value_or(std::string()) : std::string();
}

// Absent and null both throw JsonError, which Load takes as a damaged document, so one entry
// without a name or kind sends the whole file to SetAsideCorrupt.
std::string RequiredText(const Json& object, std::string_view key) {
  const Json* value = FindMember(object, key);
  std::optional<std::string> text = value ? ReadNullableString(*value, key) : std::nullopt;
  if (!text) throw JsonError("JSON no válido: falta \"" + std::string(key) + "\"");
  return *std::move(text);
}

// Absent or null gives 0, so an entry without a port still loads.
int32_t OptionalInt32(const Json& object, std::string_view key) {
  const Json* value = FindMember(object, key);
  return value && !value->is_null() ? ReadInt32(*value, key) : 0;
}

bool OptionalBool(const Json& object, std::string_view key) {
  const Json* value = FindMember(object, key);
  return value && !value->is_null() && ReadBool(*value, key);
}

// Takes the protected text as its own argument and never touches connection.Password, so the clear
// password cannot slip into the JSON.
Json WriteEntry(const Connection& connection, const std::string& protected_password) {
  Json entry = Json::object();
  entry[std::string(kName)] = connection.Name;
  entry[std::string(kKind)] = std::string(ConnectionKinds::ToJson(connection.Kind));
  entry[std::string(kHost)] = connection.Host;
  entry[std::string(kPort)] = connection.Port;
  entry[std::string(kGatewayName)] = connection.RithmicGatewayName;
  entry[std::string(kUrl)] = connection.RithmicUrl;
  entry[std::string(kSystem)] = connection.RithmicSystem;
  entry[std::string(kUser)] = connection.RithmicUser;
  entry[std::string(kAutoConnect)] = connection.AutoConnect;
  entry[std::string(kMarketDataProvider)] = connection.MarketDataProvider;
  entry[std::string(kPasswordProtected)] = protected_password;
  return entry;
}

KeyNotFoundError NoSuchConnection(std::string_view name) {
  return KeyNotFoundError("No hay ninguna conexión llamada «" + std::string(name) + "»");
}

}  // namespace

// A null protector or empty factory is replaced here, so the other methods use both members
// without a check. Load runs in the body because it needs them already in place.
ConnectionStore::ConnectionStore(std::string path,
                                 std::shared_ptr<const IPasswordProtector> protector,
                                 DefaultConnectionFactory default_connection, QObject* parent)
    : QObject(parent),
      path_(std::move(path)),
      protector_(protector ? std::move(protector)
                           : std::make_shared<const UnavailablePasswordProtector>()),
      default_connection_(default_connection ? std::move(default_connection)
                                             : DefaultConnectionFactory(&DefaultConnection)) {
  Load();
}

Connection ConnectionStore::DefaultConnection() {
  return Connection{
      .Name = "IBKR Gateway", .Kind = ConnectionKind::Ibkr, .Host = "localhost", .Port = 4002};
}

std::vector<std::string> ConnectionStore::Names() const {
  std::vector<std::string> names;
  names.reserve(connections_.size());
  for (const Connection& connection : connections_) names.push_back(connection.Name);
  return names;
}

// Hands out a copy: editing the result changes nothing in the store until it goes through Update.
std::optional<Connection> ConnectionStore::Find(std::string_view name) const {
  for (const Connection& connection : connections_) {
    if (SameConnectionName(connection.Name, name)) return connection;
  }
  return std::nullopt;
}

// With A last used and its AutoConnect off, and B's on, the result is B; with both off it is A. A
// last_used_ that matches no entry leaves only the search by flag.
std::optional<Connection> ConnectionStore::InitialConnection() const {
  std::optional<Connection> last = Find(last_used_);
  if (last && last->AutoConnect) return last;
  for (const Connection& connection : connections_) {
    if (connection.AutoConnect) return connection;
  }
  return last;
}

std::optional<Connection> ConnectionStore::MarketDataProvider() const {
  for (const Connection& connection : connections_) {
    if (connection.MarketDataProvider) return connection;
  }
  return std::nullopt;
}

void ConnectionStore::Add(const Connection& connection) {
  ConnectionRules::ThrowIfInvalid(connection, Names());
  // Runs after validation, so a refused connection leaves the current provider alone, and before
  // the push, so the new entry keeps its own flag.
  if (connection.MarketDataProvider) ClearMarketDataProviders();
  Connection added = connection;
  added.Name = TrimWhiteSpace(added.Name);
  connections_.push_back(std::move(added));
  Save();
  emit Changed();
}

void ConnectionStore::Update(const std::string& current_name, const Connection& connection) {
  const auto found = std::find_if(connections_.begin(), connections_.end(),
                                  [&](const Connection& c) { return c.Name == current_name; });
  if (found == connections_.end()) throw NoSuchConnection(current_name);
  const auto index = found - connections_.begin();
  std::vector<std::string> other_names;
  // The entry's own name is left out, or saving it without a rename would count as a duplicate.
  for (const Connection& other : connections_) {
    if (other.Name != current_name) other_names.push_back(other.Name);
  }
  ConnectionRules::ThrowIfInvalid(connection, other_names);
  if (connection.MarketDataProvider) ClearMarketDataProviders();
  Connection updated = connection;
  updated.Name = TrimWhiteSpace(updated.Name);
  connections_[index] = updated;
  if (updated.Name != current_name) {
    const auto unreadable = unreadable_passwords_.find(UnreadableKey(current_name));
    if (unreadable != unreadable_passwords_.end()) {
      // The text is taken out and its key erased before the new key is written. A rename from
      // "Demo" to "DEMO" gives the same key twice, and erasing last would lose the text. When the
      // update brings a password, the old text is dropped instead of moved.
      std::string kept = std::move(unreadable->second);
      unreadable_passwords_.erase(unreadable);
      if (updated.Password.empty()) unreadable_passwords_[UnreadableKey(updated.Name)] = kept;
    }
    if (last_used_ == current_name) last_used_ = updated.Name;
  }
  Save();
  emit Changed();
}

void ConnectionStore::Remove(const std::string& name) {
  const auto removed =
      std::erase_if(connections_, [&](const Connection& c) { return c.Name == name; });
  if (removed == 0) throw NoSuchConnection(name);
  // Otherwise a connection added later under this name without a password would be saved with the
  // removed one's protected text.
  unreadable_passwords_.erase(UnreadableKey(name));
  if (last_used_ == name) last_used_ = connections_.empty() ? "" : connections_.front().Name;
  Save();
  emit Changed();
}

void ConnectionStore::SetMarketDataProvider(std::string_view name, bool value) {
  std::optional<Connection> entry = Find(name);
  if (!entry) throw NoSuchConnection(name);
  // Find ignores letter case but Update wants the exact name, so the stored spelling is passed on:
  // "ibkr gateway" finds "IBKR Gateway".
  const std::string current_name = entry->Name;
  entry->MarketDataProvider = value;
  Update(current_name, *entry);
}

void ConnectionStore::MarkUsed(const std::string& name) {
  // Connecting again to the same entry costs no write to disk.
  if (last_used_ == name) return;
  last_used_ = name;
  Save();
}

void ConnectionStore::Load() {
  connections_.clear();
  last_used_.clear();
  unreadable_passwords_.clear();
  std::optional<std::string> text;
  try {
    text = ReadFileIfExists(path_);
  } catch (const FileError& error) {
    // The file may be intact and merely closed to this user, so the error goes to the
    // constructor's caller and the file is not replaced by defaults.
    if (IsAccessDenied(error)) throw;
    SetAsideCorrupt(std::current_exception());
    return;
  }
  if (!text) {
    UseDefaults();
    Save();
    return;
  }
  try {
    // Fills the members directly, so a failure halfway leaves some entries behind; SetAsideCorrupt
    // clears them before it puts in the default.
    ReadDocument(*text);
  } catch (const JsonError&) {
    SetAsideCorrupt(std::current_exception());
  } catch (const FormatError&) {
    SetAsideCorrupt(std::current_exception());
  }
}

void ConnectionStore::ReadDocument(const std::string& text) {
  const Json root = ParseJson(text);
  RequireObject(root, "la raíz");
  last_used_ = OptionalText(root, kLastUsed);
  const Json* list = FindMember(root, kConnections);
  // A document without a list is valid and gives an empty store; the default entry is not added
  // here.
  if (list == nullptr || list->is_null()) return;
  RequireArray(*list, kConnections);
  for (const Json& entry : *list) connections_.push_back(ReadEntry(entry));
}

Connection ConnectionStore::ReadEntry(const Json& entry) {
  RequireObject(entry, kConnections);
  Connection connection{
      .Name = RequiredText(entry, kName),
      .Kind = ConnectionKinds::Parse(RequiredText(entry, kKind)),
      .Host = OptionalText(entry, kHost),
      .Port = OptionalInt32(entry, kPort),
      .RithmicGatewayName = OptionalText(entry, kGatewayName),
      .RithmicUrl = OptionalText(entry, kUrl),
      .RithmicSystem = OptionalText(entry, kSystem),
      .RithmicUser = OptionalText(entry, kUser),
      .AutoConnect = OptionalBool(entry, kAutoConnect),
      .MarketDataProvider = OptionalBool(entry, kMarketDataProvider),
  };
  const std::string protected_password = OptionalText(entry, kPasswordProtected);
  // An empty text means no password was stored, so there is nothing to open and nothing to warn
  // about.
  if (protected_password.empty()) return connection;
  // These three failures cost only the password: the connection still loads, with Password empty.
  // Anything else thrown here leaves ReadEntry.
  try {
    connection.Password = protector_->Unprotect(protected_password);
    return connection;
  } catch (const ProtectionUnavailableException&) {
  } catch (const FormatError&) {
  } catch (const CryptographicError&) {
  }
  AppLog::Warning("No se pudo descifrar la contraseña de «" + connection.Name +
                  "»; habrá que volver a introducirla");
  // Kept so that the next Save writes the same text back instead of erasing a password that may
  // open again later.
  unreadable_passwords_[UnreadableKey(connection.Name)] = protected_password;
  return connection;
}

void ConnectionStore::SetAsideCorrupt(std::exception_ptr error) {
  AppLog::Error(
      "El fichero de conexiones " + path_ + " está corrupto; se aparta y se parte de cero",
      std::move(error));
  // A copy under ".corrupt" (an older one is kept) and the file gone: a move that never
  // overwrites an earlier damaged file.
  if (SetAsideUnreadable(path_, CorruptSuffix)) {
    std::error_code ignored;
    // A failed removal is ignored because Save below writes to the same path anyway.
    std::filesystem::remove(path_, ignored);
  } else {
    AppLog::Error("No se pudo apartar el fichero de conexiones corrupto");
  }
  connections_.clear();
  unreadable_passwords_.clear();
  UseDefaults();
  Save();
}

void ConnectionStore::UseDefaults() {
  Connection connection = default_connection_();
  // Copied before the next line moves the connection away. Nothing is written here; both callers
  // follow with Save.
  last_used_ = connection.Name;
  connections_ = {std::move(connection)};
}

// The whole document is built, passwords included, before the disk is touched, so an exception
// while protecting one leaves the existing file as it was.
void ConnectionStore::Save() const {
  Json list = Json::array();
  for (const Connection& connection : connections_) {
    list.push_back(WriteEntry(connection, ProtectedPasswordOf(connection)));
  }
  Json root = Json::object();
  root[std::string(kVersion)] = FileVersion;
  root[std::string(kLastUsed)] = last_used_;
  root[std::string(kConnections)] = std::move(list);
  const std::string text =
      WriteJson(root, {.Indented = true, .Escaping = JsonEscaping::Relaxed, .CrLf = true});
  CreateParentFolders(path_);
  // Must come before the write, which replaces the contents this backup is meant to keep.
  BackupOriginalOnce(path_);
  WriteFileAtomically(path_, text, TempSiblingPath(path_));
}

std::string ConnectionStore::ProtectedPasswordOf(const Connection& connection) const {
  // An empty Password means either that there is none or that the stored one did not open; the map
  // tells the two apart, and in the second case the old text goes back unchanged.
  if (connection.Password.empty()) {
    const auto unreadable = unreadable_passwords_.find(UnreadableKey(connection.Name));
    return unreadable != unreadable_passwords_.end() ? unreadable->second : std::string();
  }
  try {
    return protector_->Protect(connection.Password);
  } catch (const ProtectionUnavailableException&) {
    AppLog::Warning("La contraseña de «" + connection.Name + "» no se pudo cifrar y NO se guarda");
    // The connection is still saved, with an empty password field; the clear text stays in memory
    // for this session.
    return {};
  }
}

// Only changes memory: Add and Update set the new provider afterwards and save.
void ConnectionStore::ClearMarketDataProviders() {
  for (Connection& connection : connections_) connection.MarketDataProvider = false;
}

// Upper case makes the map ignore letter case, as SameConnectionName does for the list.
std::string ConnectionStore::UnreadableKey(std::string_view name) { return ToUpperInvariant(name); }

}  // namespace vc::core
