#include "storage/SqliteConnection.h"

#include <filesystem>

namespace vc::storage {

SQLite::Database OpenConnection(const std::string& path, std::chrono::milliseconds busy_timeout) {
  return SQLite::Database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                          static_cast<int>(busy_timeout.count()));
}

void CreateParentFolder(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
}

}  // namespace vc::storage
