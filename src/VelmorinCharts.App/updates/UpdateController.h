#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/IUpdateSource.h"
#include "core/app/SkippedVersionStore.h"
#include "core/app/UpdateManifest.h"

namespace vc::app {

class ChartWindow;

// The process-wide updater. It checks the update source quietly 8 s after the checks are
// scheduled and then every 300 s, and on demand from a window's menu; offers a newer version in
// UpdateDialog; remembers a skipped version; and installs: the dialog stages the verified
// installer in the private temporary folder, the controller asks the application to shut down,
// and when the event loop ends it checks the staged file once more and starts it. No update is
// installed while a window holds a position or live orders on a real session.
//
// Everything runs on the UI thread except the manifest read and the installer copy, which run
// on the pool.
class UpdateController : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds FirstCheckDelay{8};
  static constexpr std::chrono::seconds CheckInterval{300};
  static constexpr std::string_view StagingFolderName = "VelmorinCharts-update";

  // The open chart windows in opening order.
  using WindowList = std::function<std::vector<ChartWindow*>()>;
  // Asks the application to shut down without forcing it: the workspace is saved and every
  // window closed for the shutdown, the questions they ask answered. Finishes with false when a
  // window stayed open.
  using ShutdownRequest = std::function<QFuture<bool>()>;

  // A verified installer waiting for the end of the event loop.
  struct StagedInstaller {
    std::string Path;
    core::UpdateManifest Manifest;  // the digest it was verified against
  };

  // Without an updates folder, "KVX_UPDATES_FOLDER" (read here, once) decides. Starts the pending
  // installer when the application's event loop ends.
  UpdateController(std::string data_folder, WindowList windows, ShutdownRequest shutdown,
                   std::optional<std::string> updates_folder, std::string_view channel,
                   QObject* parent = nullptr);
  ~UpdateController() override;

  const std::string& Channel() const { return channel_; }
  const core::IUpdateSource& Source() const { return *source_; }
  const std::string& StagingFolder() const { return staging_folder_; }
  const std::string& InstalledVersion() const { return installed_; }
  const std::optional<StagedInstaller>& PendingInstaller() const { return pending_; }
  bool Busy() const { return busy_; }

  // After the preferences were saved: a new channel recreates the source and forgets the last
  // offered version.
  void SetChannel(std::string_view channel);
  // The quiet check FirstCheckDelay from now, then every CheckInterval, for the whole run.
  void ScheduleChecks();

  // The periodic check: offers, over the first window, a newer version that was neither skipped
  // nor offered already in this run. Failures are logged; the future never fails.
  QFuture<void> CheckQuietlyAsync();
  // The menu's check: says in the window's notice line what it found, and offers any newer
  // version. Nothing at all while another check runs. Busy until its offer has closed, so no
  // quiet check offers over it. Failures are logged; the future never fails.
  QFuture<void> CheckManuallyAsync(ChartWindow* window);
  // Newer than the installed version and not the skipped one.
  bool IsPending(const core::UpdateManifest& manifest) const;
  // Shows the dialog over the window and acts on the answer.
  QFuture<void> OfferAsync(const core::UpdateManifest& manifest, ChartWindow* window);
  // What real sessions of every window hold, joined by "; "; empty when nothing.
  QString RealExposure() const;
  // Checks the exposure again and shuts the application down to install; finishes once the
  // shutdown has gone ahead or been refused, which forgets the installer.
  QFuture<void> Install(StagedInstaller installer, ChartWindow* window);
  // At the end of the event loop: starts the pending installer, if its file still has the
  // published digest.
  void LaunchPendingInstaller();

 private:
  std::shared_ptr<const core::IUpdateSource> CreateSource() const;
  QFuture<std::optional<core::UpdateManifest>> ReadManifestAsync() const;
  QFuture<void> OfferIfNew(const std::optional<core::UpdateManifest>& manifest);
  // Clears busy when the check ends and logs its failure.
  QFuture<void> EndCheck(QFuture<void> check);

  const std::string data_folder_;
  const WindowList windows_;
  const ShutdownRequest shutdown_;
  const std::optional<std::string> updates_folder_;
  const core::SkippedVersionStore skipped_;
  const std::string staging_folder_;
  const std::string installed_;
  std::string channel_;
  std::shared_ptr<const core::IUpdateSource> source_;
  QTimer check_timer_;
  std::optional<StagedInstaller> pending_;
  std::string last_offered_;
  bool busy_ = false;
};

}  // namespace vc::app
