#include "storage/DatabaseBackup.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "storage/StorageFailure.h"

namespace vc::storage {
namespace {

constexpr std::chrono::milliseconds kBackupPause{150};

void PauseBetweenBackupAttempts() { std::this_thread::sleep_for(kBackupPause); }

bool IsBusyOrLocked(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Copies the whole of "main" in one step. Another connection writing the source makes the step
// fail as busy or locked; that is retried a few times, with a pause between attempts, before it
// is given up.
void BackupWithRetry(SQLite::Database& destination, SQLite::Database& source,
                     const BackupPause& pause) {
  for (int attempt = 1;; ++attempt) {
    int code = SQLITE_OK;
    try {
      SQLite::Backup backup(destination, "main", source, "main");
      code = backup.executeStep(-1);
      if (code == SQLITE_DONE || code == SQLITE_OK) return;
    } catch (const SQLite::Exception& error) {
      if (!IsBusyOrLocked(error.getErrorCode()) || attempt >= kBackupAttempts) throw;
      pause();
      continue;
    }
    if (attempt >= kBackupAttempts) {
      throw SQLite::Exception(
          "Copia de seguridad de la base de datos: " + std::string(sqlite3_errstr(code)), code);
    }
    pause();
  }
}

// Gives the copy its final name only when nothing, not even a link, has that name; errno tells
// why not. QFile::rename would fall back to copying and write through a link in the way.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that kind of rename: a hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

bool CreateBackupOnce(const std::string& source, const std::string& destination,
                      const BackupPause& pause) {
  if (!std::filesystem::exists(source) || std::filesystem::exists(destination)) return false;
  SQLite::Database from(source, SQLite::OPEN_READONLY);
  // A copy of this process's own: a copy left behind by a process that died, or being made by a
  // second instance at the same moment, never gets in the way.
  const std::string temporary =
      destination + "." + std::to_string(QCoreApplication::applicationPid()) + ".tmp";
  std::filesystem::remove(temporary);
  try {
    SQLite::Database to(temporary, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    BackupWithRetry(to, from, pause ? pause : BackupPause(PauseBetweenBackupAttempts));
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
  if (MoveWithoutReplacing(temporary, destination)) return true;
  const int error = errno;
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);  // a whole database's copy must not linger
  if (error == EEXIST) return false;            // a backup made meanwhile is kept as it is
  throw StorageIoError("No se pudo mover la copia " + temporary + " a " + destination + ": " +
                       std::strerror(error));
}

}  // namespace vc::storage
