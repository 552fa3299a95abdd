/*
 * Opens a store behind a guard: a failure on the way is logged as a warning and comes back as a
 * null pointer instead of an exception.
 */
#include "storage/LocalStores.h"

#include <exception>

#include "core/util/AppLog.h"
#include "storage/DatabaseBackup.h"
#include "storage/SqliteConnection.h"

namespace vc::storage {
namespace {

constexpr const char* kBackupSuffix = ".bak-original";

template <typename Store>
std::shared_ptr<Store> OpenWithBackup(const std::string& path, const char* what) {
  try {
    CreateParentFolder(path);
    // Must come before the store is built, since a constructor may change the file, as
    // HistoryCache's does when it drops an old bars table.
    CreateBackupOnce(path, path + kBackupSuffix);
    return std::make_shared<Store>(path);
  } catch (...) {
    core::AppLog::Warning(std::string(what) + " no disponible (" + path + "); se sigue sin él",
                          std::current_exception());
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<TickStore> OpenTickStore(const std::string& path) {
  return OpenWithBackup<TickStore>(path, "Almacén de ticks");
}

std::shared_ptr<HistoryCache> OpenHistoryCache(const std::string& path) {
  return OpenWithBackup<HistoryCache>(path, "Caché de histórico");
}

}  // namespace vc::storage
