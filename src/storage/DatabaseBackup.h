#pragma once

#include <functional>
#include <string>

namespace vc::storage {

// The wait between two attempts of a backup whose source is busy: 150 ms unless a caller (a
// test) decides otherwise.
using BackupPause = std::function<void()>;

// How often a busy or locked source is tried before the backup gives up.
inline constexpr int kBackupAttempts = 8;

// The one-time copy of a database (the tick database, the history cache), made before the
// program first opens it: SQLite's online backup into a temporary file of this process, then
// moved to `destination` unless something has that name by then. False, and nothing done, when
// the source is missing or the destination exists already; failures throw. Slow for a large
// database: the program makes it on a pool thread.
bool CreateBackupOnce(const std::string& source, const std::string& destination,
                      const BackupPause& pause = {});

}  // namespace vc::storage
