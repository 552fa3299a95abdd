#pragma once

#include <QFuture>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/SettingsMirror.h"

class QCoreApplication;

namespace vc::core {

// Runs the settings mirror for the application: one pull at start-up, before any store reads
// its file, then a push every minute on a pool thread and a last one at exit. Every failure
// is logged and the program goes on. Built and driven on the UI thread.
class SettingsMirrorService : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds PushInterval{60000};

  explicit SettingsMirrorService(
      std::optional<std::string> drive_folder = SettingsMirror::DriveFolder(),
      QObject* parent = nullptr);
  // Waits for a push still running on the pool.
  ~SettingsMirrorService() override;

  // Pulls newer shared files into the data folder; logs what it brought or why it could not.
  void PullAtStartup(const std::string& data_folder);

  // Starts the periodic push and hooks the application's exit (when given) for the last one.
  // Nothing happens without a mounted shared folder.
  void StartPushing(const std::string& data_folder, QCoreApplication* application);

  // The last push: stops the timer, waits for a running push and pushes once more here.
  void PushAtExit();

  // SettingsMirror::Push with its failures and refusals logged; never throws.
  SettingsTransferResult Push(const std::string& data_folder, const std::string& shared_folder);

  bool IsPushing() const { return timer_.isActive(); }

 private:
  void PushInBackground();

  std::optional<std::string> drive_folder_;
  std::string data_folder_;
  std::string shared_folder_;
  QTimer timer_;
  QFuture<void> running_;
  // Two pushes never write the same temporary sibling at once.
  std::mutex push_mutex_;
  // The refusals last logged by a push, so a damaged file is named once rather than every
  // minute.
  std::vector<std::string> logged_refusals_;
};

}  // namespace vc::core
