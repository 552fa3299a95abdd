/*
 * Reads a file whole and writes its bytes to a sibling path, whose existence is the only record
 * that this was done.
 */
#include "core/util/BackupOnce.h"

#include "core/util/AtomicFile.h"

namespace vc::core {

std::string BackupOriginalPath(const std::string& path) { return path + ".bak-original"; }

bool BackupOriginalOnce(const std::string& path) {
  const std::string backup = BackupOriginalPath(path);
  if (FileExists(backup)) return false;
  const std::optional<std::string> original = ReadFileIfExists(path);
  if (!original) return false;
  WriteFileAtomically(backup, *original);
  return true;
}

}  // namespace vc::core
