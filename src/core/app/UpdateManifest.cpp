/*
 * Reads, writes and publishes the description of the current installer, and puts version texts in
 * order. Parse checks the required keys, the version and the file name before it returns, so a
 * manifest that comes from it has a version Compare accepts and a file name without separators.
 * Split is the one reader of version texts: Parse calls it as a check, Compare for its parts.
 */
#include "core/app/UpdateManifest.h"

#include <QCryptographicHash>
#include <QString>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>

#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "core/util/FileStreams.h"
#include "core/util/RecordText.h"

namespace vc::core {
namespace {

constexpr std::string_view kNotJson = "El manifiesto de actualizacion no es JSON valido";
constexpr std::string_view kIncomplete = "El manifiesto de actualizacion esta incompleto";
constexpr std::string_view kNotBareName =
    "El instalador del manifiesto debe ser un nombre de fichero, sin carpetas";

[[noreturn]] void ThrowBadVersion(std::string_view version) {
  throw FormatError("Version no valida: '" + std::string(version) + "'");
}

// ASCII digits only, within a signed 32-bit integer; leading zeros allowed.
std::optional<int32_t> ParseNumber(std::string_view text) {
  // SplitAt keeps empty pieces; refusing them here is what rejects versions such as "1..2" or an
  // empty text.
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Tested after every digit, so value stays below ten times the 32-bit range and cannot
    // overflow 64 bits.
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

// The pieces are views into text and live only as long as its characters. Empty pieces are kept:
// "a..b" gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

bool IsLabelCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

bool IsValidLabel(std::string_view label) {
  if (label.empty()) return false;
  for (char c : label) {
    if (!IsLabelCharacter(c)) return false;
  }
  // Catches a dot at either end or two in a row, which the character test lets through.
  for (std::string_view identifier : SplitAt(label, '.')) {
    if (identifier.empty()) return false;
  }
  return true;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Taken as a path, the name must be its own file name. Any separator of either platform, a
// drive prefix and the names of the current and parent folders would reach outside the
// folder the installer is copied into.
bool IsBareFileName(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    return false;
  }
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
  return !drive && name != "." && name != "..";
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                      Qt::CaseInsensitive) == 0;
}

bool IsPublishedInstaller(std::string_view name) {
  const size_t prefix = UpdateManifest::InstallerPrefix.size();
  const size_t suffix = UpdateManifest::InstallerSuffix.size();
  // The length test keeps prefix and suffix from overlapping and both substr calls within the
  // name.
  return name.size() >= prefix + suffix &&
         EqualsIgnoringCase(name.substr(0, prefix), UpdateManifest::InstallerPrefix) &&
         EqualsIgnoringCase(name.substr(name.size() - suffix), UpdateManifest::InstallerSuffix);
}

}  // namespace

std::string UpdateManifest::Text(const Json& object, std::string_view key) {
  const Json* value = FindMember(object, key);
  std::optional<std::string> text = value ? TryString(*value) : std::nullopt;
  if (!text || text->empty()) throw FormatError(std::string(kIncomplete));
  return *text;
}

UpdateManifest UpdateManifest::Parse(std::string_view text) {
  Json root;
  try {
    // A number too large for a double is still JSON; it can only sit in a key nobody reads.
    root = ParseJson(text, JsonOverflow::AsNull);
  } catch (const JsonError&) {
    // The parser's own error stays reachable as the nested exception beneath the text meant for
    // display.
    std::throw_with_nested(FormatError(std::string(kNotJson)));
  }
  if (!root.is_object()) throw FormatError(std::string(kIncomplete));
  UpdateManifest manifest;
  manifest.Version = Text(root, "version");
  manifest.InstallerFileName = Text(root, "installer");
  const std::string sha256 = Text(root, "sha256");
  // Notes are optional: a missing key or a value that is not a string becomes an empty text.
  const Json* notes = FindMember(root, "notes");
  manifest.Notes = notes ? TryString(*notes).value_or("") : "";
  // Called only for its exception; the parts are discarded.
  Split(manifest.Version);
  if (!IsBareFileName(manifest.InstallerFileName)) throw FormatError(std::string(kNotBareName));
  manifest.InstallerSha256 = QString::fromStdString(sha256).toLower().toStdString();
  return manifest;
}

bool UpdateManifest::MatchesDigest(std::string_view sha256) const {
  return EqualsIgnoringCase(sha256, InstallerSha256);
}

std::string UpdateManifest::ToJson() const {
  Json document = Json::object();
  document["version"] = Version;
  document["installer"] = InstallerFileName;
  document["sha256"] = InstallerSha256;
  document["notes"] = Notes;
  return WriteJson(document, {.Indented = true, .Escaping = JsonEscaping::Relaxed});
}

void UpdateManifest::Publish(const std::string& installer_path, const std::string& folder) const {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  fs::copy_file(installer_path, fs::path(folder) / InstallerFileName,
                fs::copy_options::overwrite_existing);
  // Gathered first and removed afterwards, because the standard leaves open whether a running
  // directory iteration notices removals.
  std::vector<fs::path> earlier;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The name just copied is spared in any letter case, since on a file system that ignores case
    // it can be the same file.
    if (entry.is_regular_file() && IsPublishedInstaller(name) &&
        !EqualsIgnoringCase(name, InstallerFileName)) {
      earlier.push_back(entry.path());
    }
  }
  for (const fs::path& path : earlier) fs::remove(path);
  WriteFileAtomically((fs::path(folder) / FileName).string(), ToJson());
}

std::string UpdateManifest::Sha256Of(const std::string& path) {
  InputFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::string buffer(65536, '\0');
  // Reads in pieces of 64 KiB, so memory use does not grow with the file; a read of zero bytes
  // ends the loop.
  while (const size_t count = file.Read(buffer.data(), buffer.size())) {
    hash.addData(QByteArrayView(buffer.data(), static_cast<qsizetype>(count)));
  }
  return hash.result().toHex().toStdString();
}

// Cuts off the build information first, then splits at the first dash, so a later dash belongs to
// the label: "1.0-rc-1+x" gives {1, 0} and "rc-1". A dash with nothing after it is an error, as is
// a part that is not a 32-bit number.
VersionSplit UpdateManifest::Split(std::string_view version) {
  const std::string_view core = version.substr(0, version.find('+'));
  const size_t dash = core.find('-');
  VersionSplit split;
  if (dash != std::string_view::npos) {
    split.Label = std::string(core.substr(dash + 1));
    if (!IsValidLabel(split.Label)) ThrowBadVersion(version);
  }
  for (std::string_view piece : SplitAt(core.substr(0, dash), '.')) {
    const std::optional<int32_t> number = ParseNumber(piece);
    if (!number) ThrowBadVersion(version);
    split.Parts.push_back(*number);
  }
  return split;
}

int32_t UpdateManifest::PartAt(const std::vector<int32_t>& parts, size_t index) {
  return index < parts.size() ? parts[index] : 0;
}

// Numbers decide first, with the shorter list filled up with zeros: 1.10 against 1.9.5 gives 1 at
// the second part. With equal numbers the version without a label is newer, so 1.2.0-rc.1 against
// 1.2.0 gives -1. Throws FormatError if either text is invalid.
int UpdateManifest::Compare(std::string_view a, std::string_view b) {
  const VersionSplit x = Split(a);
  const VersionSplit y = Split(b);
  const size_t count = std::max(x.Parts.size(), y.Parts.size());
  for (size_t i = 0; i < count; ++i) {
    const int32_t left = PartAt(x.Parts, i);
    const int32_t right = PartAt(y.Parts, i);
    if (left != right) return left < right ? -1 : 1;
  }
  if (!x.Label.empty() && !y.Label.empty()) return CompareLabels(x.Label, y.Label);
  if (!x.Label.empty()) return -1;
  if (!y.Label.empty()) return 1;
  return 0;
}

bool UpdateManifest::IsNewer(std::string_view candidate, std::string_view installed) {
  return Compare(candidate, installed) == 1;
}

int UpdateManifest::CompareLabels(std::string_view x, std::string_view y) {
  const std::vector<std::string_view> left = SplitAt(x, '.');
  const std::vector<std::string_view> right = SplitAt(y, '.');
  for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
    // Digits beyond the 32-bit range yield no number, so such an identifier is compared as a word.
    const std::optional<int32_t> a = ParseNumber(left[i]);
    const std::optional<int32_t> b = ParseNumber(right[i]);
    int result = 0;
    if (a && b) {
      // By value, not by text: "rc.2" against "rc.10" gives 2 - 10, so -1. Neither number is
      // negative, so the difference fits an int.
      result = Sign(*a - *b);
    } else if (a) {
      result = -1;
    } else if (b) {
      result = 1;
    } else {
      result = Sign(QString::fromUtf8(left[i].data(), static_cast<qsizetype>(left[i].size()))
                        .compare(QString::fromUtf8(right[i].data(),
                                                   static_cast<qsizetype>(right[i].size()))));
    }
    if (result != 0) return result;
  }
  // All shared identifiers tied, so the count decides: "rc" against "rc.1" gives 1 - 2, so -1.
  return Sign(static_cast<int>(left.size()) - static_cast<int>(right.size()));
}

std::string ToString(const UpdateManifest& manifest) {
  return RecordText("UpdateManifest")
      .Field("Version", manifest.Version)
      .Field("InstallerFileName", manifest.InstallerFileName)
      .Field("InstallerSha256", manifest.InstallerSha256)
      .Field("Notes", manifest.Notes)
      .Str();
}

}  // namespace vc::core
