#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <chrono>
#include <filesystem>
#include <thread>

#include "storage/StorageFailure.h"
#include "storage/TickStore.h"

namespace vc::storage {
namespace {

constexpr int kBackupAttempts = 8;
constexpr std::chrono::milliseconds kBackupPause{150};

bool IsBusyOrLocked(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Copies the whole of "main" in one step. Another connection writing the source makes the step
// fail as busy or locked; that is retried a few times before it is given up.
void BackupWithRetry(SQLite::Database& destination, SQLite::Database& source) {
  for (int attempt = 1;; ++attempt) {
    int code = SQLITE_OK;
    try {
      SQLite::Backup backup(destination, "main", source, "main");
      code = backup.executeStep(-1);
      if (code == SQLITE_DONE || code == SQLITE_OK) return;
    } catch (const SQLite::Exception& error) {
      if (!IsBusyOrLocked(error.getErrorCode()) || attempt >= kBackupAttempts) throw;
      std::this_thread::sleep_for(kBackupPause);
      continue;
    }
    if (attempt >= kBackupAttempts) {
      throw SQLite::Exception(
          "Copia de seguridad de la base de datos: " + std::string(sqlite3_errstr(code)), code);
    }
    std::this_thread::sleep_for(kBackupPause);
  }
}

}  // namespace

bool TickStore::CreateBackupOnce(const std::string& source, const std::string& destination) {
  if (!std::filesystem::exists(source) || std::filesystem::exists(destination)) return false;
  SQLite::Database from(source, SQLite::OPEN_READONLY);
  // A copy of this process's own: a copy left behind by a process that died, or being made by a
  // second instance at the same moment, never gets in the way.
  const std::string temporary =
      destination + "." + std::to_string(QCoreApplication::applicationPid()) + ".tmp";
  std::filesystem::remove(temporary);
  try {
    SQLite::Database to(temporary, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    BackupWithRetry(to, from);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
  // QFile::rename never replaces an existing file, so a backup made meanwhile is kept.
  if (!QFile::rename(QString::fromStdString(temporary), QString::fromStdString(destination))) {
    throw StorageIoError("No se pudo mover la copia " + temporary + " a " + destination);
  }
  return true;
}

}  // namespace vc::storage
