#pragma once

#include <string>

// The ".bak-original" copy: a file as it was before the program first overwrote it, kept so
// that a user can always go back to the hand-made original.
namespace vc::core {

// "prefs.json" -> "prefs.json.bak-original".
std::string BackupOriginalPath(const std::string& path);

// Copies the file to its ".bak-original" sibling unless the file does not exist or the copy
// exists already (it is never replaced). The copy lands by an atomic rename, so a failed copy
// never leaves a partial backup that would then be kept for ever. Returns whether a copy was
// made; throws FileError.
bool BackupOriginalOnce(const std::string& path);

}  // namespace vc::core
