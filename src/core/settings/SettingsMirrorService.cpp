/*
 * Drives the settings mirror from a timer and keeps its failures in the log. StartPushing fixes
 * the two folders and starts the timer, whose ticks run Push on a pool thread; the exit hook ends
 * with a Push on the calling thread. An active timer is the sign that pushing was started and not
 * yet ended.
 */
#include "core/settings/SettingsMirrorService.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <system_error>

#include "core/util/AppLog.h"

namespace vc::core {

SettingsMirrorService::SettingsMirrorService(std::optional<std::string> drive_folder,
                                             QObject* parent)
    : QObject(parent), drive_folder_(std::move(drive_folder)) {
  timer_.setInterval(PushInterval);
  connect(&timer_, &QTimer::timeout, this, &SettingsMirrorService::PushInBackground);
}

// The pool task uses this object, so its members must outlive it.
SettingsMirrorService::~SettingsMirrorService() { running_.waitForFinished(); }

void SettingsMirrorService::PullAtStartup(const std::string& data_folder) {
  const std::optional<std::string> shared =
      SettingsMirror::SharedFolderIfDriveMounted(drive_folder_);
  if (!shared) return;
  try {
    const SettingsTransferResult result = SettingsMirror::Pull(*shared, data_folder);
    if (result.Written > 0) {
      AppLog::Info("Ajustes traidos de " + *shared + ": " + std::to_string(result.Written) +
                   " ficheros");
    }
    if (!result.Refused.empty()) {
      AppLog::Warning("No se trajeron de " + *shared +
                      " los ajustes que no se pueden leer: " + result.RefusedText());
    }
  } catch (const std::system_error&) {
    // An error part way skips the count logged above, though files already pulled stay in the data
    // folder.
    AppLog::Error("No se pudieron traer los ajustes de " + *shared, std::current_exception());
  }
}

void SettingsMirrorService::StartPushing(const std::string& data_folder,
                                         QCoreApplication* application) {
  const std::optional<std::string> shared =
      SettingsMirror::SharedFolderIfDriveMounted(drive_folder_);
  // The drive is looked for only in this call; one mounted later is not noticed until StartPushing
  // is called again.
  if (!shared) return;
  data_folder_ = data_folder;
  shared_folder_ = *shared;
  timer_.start();
  if (application) {
    connect(application, &QCoreApplication::aboutToQuit, this, &SettingsMirrorService::PushAtExit);
  }
}

void SettingsMirrorService::PushAtExit() {
  // Covers both a mirror that never started and a second call after the last push.
  if (!timer_.isActive()) return;
  timer_.stop();
  // With the timer stopped first, no tick can start another push after this wait.
  running_.waitForFinished();
  Push(data_folder_, shared_folder_);
}

void SettingsMirrorService::PushInBackground() {
  // A tick that comes while the last push still runs leaves the work to it.
  if (running_.isRunning()) return;
  // The folders are captured by value, so the pool thread never reads the members.
  running_ = QtConcurrent::run(
      [this, data = data_folder_, shared = shared_folder_] { Push(data, shared); });
}

SettingsTransferResult SettingsMirrorService::Push(const std::string& data_folder,
                                                   const std::string& shared_folder) {
  std::lock_guard lock(push_mutex_);
  try {
    SettingsTransferResult result = SettingsMirror::Push(data_folder, shared_folder);
    // An empty list is remembered too: if "hotkeys.json" is refused, then accepted, then refused
    // again, it is logged twice, while an unbroken run of refusals is logged once.
    if (result.Refused != logged_refusals_) {
      logged_refusals_ = result.Refused;
      if (!result.Refused.empty()) {
        AppLog::Warning("No se guardaron en " + shared_folder +
                        " los ajustes que no se pueden leer: " + result.RefusedText());
      }
    }
    return result;
  } catch (...) {
    // Whatever it is: a push runs on the pool or at exit, where nothing may escape.
    AppLog::Error("No se pudieron guardar los ajustes en " + shared_folder,
                  std::current_exception());
    return {};
  }
}

}  // namespace vc::core
