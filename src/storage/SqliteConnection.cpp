#include "storage/SqliteConnection.h"

#include <filesystem>

namespace vc::storage {

SQLite::Database OpenConnection(const std::string& path, std::chrono::milliseconds busy_timeout) {
  // Each connection serves one operation on one thread, so SQLite's own locking is not needed.
  return SQLite::Database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
                          static_cast<int>(busy_timeout.count()));
}

void CreateParentFolder(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
}

}  // namespace vc::storage
