/*
 * Marks the running process with a lock file, kept in one process-wide QLockFile. Hold creates and
 * locks it, Release drops it and IsHeld reports it, all under the same mutex.
 */
#include "core/app/InstanceMarker.h"

#include <QDir>
#include <QLockFile>
#include <memory>
#include <mutex>

#include "core/util/AppLog.h"
#include "core/util/DataFolder.h"

namespace vc::core {
namespace {

std::mutex marker_mutex;
// Set only once the lock has been taken, so a non-null pointer means that this process holds the
// mark.
std::unique_ptr<QLockFile> held_lock;

}  // namespace

std::string InstanceMarker::Path() { return DataFile(kFileName); }

void InstanceMarker::Hold() {
  std::lock_guard guard(marker_mutex);
  if (held_lock) return;
  // The lock file cannot be created in a missing folder. A failure here is not checked; it
  // surfaces as a failed tryLock.
  QDir().mkpath(QString::fromStdString(DataFolder()));
  auto lock = std::make_unique<QLockFile>(QString::fromStdString(Path()));
  // Only a dead owner makes the lock stale, never its age: instances run for days.
  lock->setStaleLockTime(0);
  // A timeout of zero means one attempt without waiting, so a second instance is not delayed at
  // startup.
  if (lock->tryLock(0)) {
    held_lock = std::move(lock);
    return;
  }
  if (lock->error() == QLockFile::LockFailedError) {
    AppLog::Warning("Otra instancia de VelmorinCharts está en marcha; esta arranca igualmente");
  } else {
    AppLog::Warning("No se pudo crear la marca de instancia " + Path() +
                    "; VelmorinCharts arranca sin ella");
  }
}

void InstanceMarker::Release() {
  std::lock_guard guard(marker_mutex);
  held_lock.reset();  // unlocks and removes the file
}

bool InstanceMarker::IsHeld() {
  std::lock_guard guard(marker_mutex);
  return held_lock != nullptr;
}

}  // namespace vc::core
