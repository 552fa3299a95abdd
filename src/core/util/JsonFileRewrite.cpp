/*
 * Turns a file's current text into the object a save starts from, putting unusable text aside
 * first.
 */
#include "core/util/JsonFileRewrite.h"

#include <cerrno>
#include <optional>

#include "core/util/AtomicFile.h"
#include "core/util/SetAsideUnreadable.h"

namespace vc::core {

Json ReadJsonObjectToRewrite(const std::string& path, const QDateTime& now) {
  const std::optional<std::string> text = ReadFileIfExists(path);
  if (!text) return Json::object();
  try {
    Json root = ParseJson(*text, JsonOverflow::AsNull);
    if (root.is_object()) return root;
  } catch (const JsonError&) {
  }
  // Reached both after a JsonError and when valid JSON has another root, such as [1].
  if (!SetAsideUnreadable(path, {}, now)) {
    throw FileError(EIO, "No se pudo apartar una copia del fichero ilegible «" + path + "»");
  }
  return Json::object();
}

}  // namespace vc::core
