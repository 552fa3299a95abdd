/*
 * Converts copy groups to and from JSON and keeps them in one file. Load and the check made before
 * a save both go through ReadGroups, so they agree on which values are readable; Load then filters
 * the result with CopyGroupRules, whereas Save writes what it is given without validating. Save
 * finishes the new text first, then looks after the existing file, and replaces it last.
 */
#include "core/strategies/CopyGroupStore.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "core/strategies/CopyGroupRules.h"
#include "core/trading/GroupTradingSession.h"
#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/SetAsideUnreadable.h"

namespace vc::core {

namespace {

namespace key {
constexpr std::string_view Groups = "groups";
constexpr std::string_view Name = "name";
constexpr std::string_view Master = "master";
constexpr std::string_view Slaves = "slaves";
constexpr std::string_view Account = "account";
constexpr std::string_view Multiplier = "multiplier";
}  // namespace key

// A text member: missing or null reads as "", any other kind fails the whole read.
std::string Text(const Json& object, std::string_view name) {
  const Json* value = FindMember(object, name);
  if (!value) return {};
  return ReadNullableString(*value, name).value_or(std::string());
}

// A slave saved without a multiplier, or with null, reads as 1, the lowest value the rules accept,
// so the group stays usable.
int32_t Multiplier(const Json& slave) {
  const Json* value = FindMember(slave, key::Multiplier);
  if (!value || value->is_null()) return 1;
  return ReadInt32(*value, key::Multiplier);
}

CopyGroup ReadGroup(const Json& object) {
  std::vector<CopyLink> slaves;
  const Json* listed = FindMember(object, key::Slaves);
  // A missing or non-array list is not an error here: the group gets an empty slave list, and Load
  // drops it later because the rules ask for at least one slave.
  if (listed && listed->is_array()) {
    for (const Json& slave : *listed) {
      if (slave.is_object()) slaves.push_back({Text(slave, key::Account), Multiplier(slave)});
    }
  }
  return CopyGroup{Text(object, key::Name), Text(object, key::Master),
                   std::make_shared<const std::vector<CopyLink>>(std::move(slaves))};
}

// Every group object of the document, valid or not; JsonError on a value of the wrong kind.
std::vector<CopyGroup> ReadGroups(const Json& root) {
  std::vector<CopyGroup> groups;
  const Json* listed = FindMember(root, key::Groups);
  if (!listed || !listed->is_array()) return groups;
  for (const Json& group : *listed) {
    if (group.is_object()) groups.push_back(ReadGroup(group));
  }
  return groups;
}

Json WriteGroup(const CopyGroup& group) {
  Json slaves = Json::array();
  // A null slave list is written as an empty array, so the member is present in each group
  // written.
  if (group.Slaves) {
    for (const CopyLink& slave : *group.Slaves) {
      Json link = Json::object();
      link[std::string(key::Account)] = slave.Account;
      link[std::string(key::Multiplier)] = slave.Multiplier;
      slaves.push_back(std::move(link));
    }
  }
  Json object = Json::object();
  object[std::string(key::Name)] = group.Name;
  object[std::string(key::Master)] = group.Master;
  object[std::string(key::Slaves)] = std::move(slaves);
  return object;
}

}  // namespace

// The array test is needed although ReadGroups makes it too: ReadGroups answers a missing array
// with an empty list, which here would pass a foreign document as readable and let a save replace
// it without setting it aside.
bool CopyGroupStore::Accepts(const Json& root) {
  const Json* listed = FindMember(root, key::Groups);
  if (!listed || !listed->is_array()) return false;
  try {
    ReadGroups(root);
  } catch (const JsonError&) {
    return false;
  }
  return true;
}

std::vector<CopyGroup> CopyGroupStore::Load() const {
  std::optional<std::string> text;
  try {
    text = ReadFileIfExists(path_);
  } catch (const FileError& error) {
    // Denied access must not look like an empty list, or the user would seem to have no groups;
    // other read failures do give an empty list.
    if (IsAccessDenied(error)) throw;
    return {};
  }
  if (!text) return {};
  std::vector<CopyGroup> read;
  try {
    read = ReadGroups(ParseJson(*text));
  } catch (const JsonError&) {
    return {};
  }
  std::vector<CopyGroup> valid;
  for (CopyGroup& group : read) {
    // Validate returns a message when a rule is broken, so no value means the group is valid.
    if (!CopyGroupRules::Validate(group, max_multiplier_)) valid.push_back(std::move(group));
  }
  return valid;
}

void CopyGroupStore::KeepUnreadable() const {
  std::optional<std::string> text;
  try {
    text = ReadFileIfExists(path_);
  } catch (const FileError& error) {
    // After any other read failure text stays empty, and the file, if it exists, goes on to be set
    // aside below.
    if (IsAccessDenied(error)) throw;
  }
  if (!FileExists(path_)) return;
  if (text) {
    try {
      // A readable document stays in place. One that fails to parse, or that Accepts turns down,
      // falls through to the set-aside.
      if (Accepts(ParseJson(*text))) return;
    } catch (const JsonError&) {
    }
  }
  // Throwing here ends Save before its write, so a file that could not be kept is not overwritten.
  if (!SetAsideUnreadable(path_)) {
    throw FileError(
        EIO, "No se pudo guardar aparte el fichero ilegible «" + path_ + "»; no se escribe encima");
  }
}

void CopyGroupStore::Save(const std::vector<CopyGroup>& groups) const {
  Json listed = Json::array();
  for (const CopyGroup& group : groups) listed.push_back(WriteGroup(group));
  Json root = Json::object();
  root[std::string(key::Groups)] = std::move(listed);
  // The whole text exists before the disk is touched, so a failure while building it leaves the
  // old file as it was.
  const std::string text = WriteJson(root, {.Indented = true});
  CreateParentFolders(path_);
  // This and the backup must come before the write, which replaces the very content they preserve.
  KeepUnreadable();
  BackupOriginalOnce(path_);
  WriteFileAtomically(path_, text, TempSiblingPath(path_));
}

std::shared_ptr<ITradingSession> CopyGroupStore::CreateSession(
    const CopyGroup& group, std::map<std::string, std::shared_ptr<ITradingSession>> sessions) {
  return std::make_shared<GroupTradingSession>(group, std::move(sessions));
}

}  // namespace vc::core
