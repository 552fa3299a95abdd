/*
 * Copies a file's content to a sibling name unless a copy with equal content is already there. The
 * content is read once, compared with each earlier copy, and written under a free name only when
 * none matches. The original file is left in place. Exceptions from reading, searching or writing
 * end in one handler, which logs them and returns none.
 */
#include "core/util/SetAsideUnreadable.h"

#include <filesystem>
#include <vector>

#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

// The copies made earlier for this file: path + suffix and every "<name>.unreadable-..." sibling.
std::vector<std::string> EarlierCopies(const std::string& path, std::string_view suffix) {
  std::vector<std::string> copies;
  if (!suffix.empty()) copies.push_back(path + std::string(suffix));
  const fs::path file(path);
  const std::string prefix = file.filename().string() + ".unreadable-";
  // A bare file name has no parent path, and an empty path cannot be listed, so the current folder
  // is used.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code error;
  // A listing error ends the search quietly; the copies found so far still count.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && !name.ends_with(".tmp")) copies.push_back(it->path().string());
  }
  return copies;
}

std::string FreeName(const std::string& path, std::string_view suffix, const QDateTime& now) {
  if (!suffix.empty() && !fs::exists(path + std::string(suffix))) {
    return path + std::string(suffix);
  }
  const std::string stamped =
      path + ".unreadable-" + now.toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::string name = stamped;
  for (int n = 2; fs::exists(name); ++n) name = stamped + "-" + std::to_string(n);
  return name;
}

}  // namespace

std::optional<std::string> SetAsideUnreadable(const std::string& path, std::string_view suffix,
                                              const QDateTime& now) {
  try {
    const std::optional<std::string> content = ReadFileIfExists(path);
    if (!content) return std::nullopt;
    for (const std::string& copy : EarlierCopies(path, suffix)) {
      // The suffix name is listed without checking that it exists; a missing file reads as none,
      // which never equals the content held here.
      if (ReadFileIfExists(copy) == content) return copy;
    }
    const std::string copy = FreeName(path, suffix, now);
    WriteFileAtomically(copy, *content);
    AppLog::Warning("El fichero " + path + " no se puede leer; se guarda una copia en " + copy);
    return copy;
  } catch (const std::exception&) {
    AppLog::Warning("No se pudo guardar una copia del fichero ilegible " + path,
                    std::current_exception());
    return std::nullopt;
  }
}

}  // namespace vc::core
