/*
 * Carries an update from the manifest read to the start of the installer. Quiet and manual checks
 * share one path: read the manifest on the pool, offer the version in a dialog over a window, act
 * on the answer, and let EndCheck clear busy_ once all of that has settled. An accepted installer
 * is parked in pending_ before the shutdown is requested, and aboutToQuit hands it to
 * LaunchPendingInstaller. A refused or failed shutdown clears pending_ again. The flags and the
 * last offered version need no lock because they change only on the controller's own thread.
 */
#include "VelmorinCharts.App/updates/UpdateController.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "VelmorinCharts.App/updates/UpdateDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/app/AppVersion.h"
#include "core/app/InstanceMarker.h"
#include "core/app/UpdateChannels.h"
#include "core/app/UpdateSourceSelection.h"
#include "core/trading/SessionFutures.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/DataFolder.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

namespace {

// What is left of the dialog once it has closed: plain values, so the continuation in OfferAsync
// does not have to reach into the widget. The default, Later with nothing staged, leads to no
// action.
struct DialogAnswer {
  UpdateChoice Choice = UpdateChoice::Later;
  std::optional<std::string> Staged;
};

// Only joins the path; the folder is not created here. The name is a string_view, so its length is
// passed along instead of relying on a terminating null.
std::string StagingFolderPath() {
  return QDir(QString::fromStdString(core::PrivateTempFolder()))
      .filePath(
          QString::fromUtf8(UpdateController::StagingFolderName.data(),
                            static_cast<qsizetype>(UpdateController::StagingFolderName.size())))
      .toStdString();
}

}  // namespace

// skipped_ is built from the data_folder_ member, not from the parameter, which has been moved
// from by then. This relies on data_folder_ being declared before skipped_ in the class.
UpdateController::UpdateController(std::string data_folder, WindowList windows,
                                   ShutdownRequest shutdown,
                                   std::optional<std::string> updates_folder,
                                   std::string_view channel, QObject* parent)
    : QObject(parent),
      data_folder_(std::move(data_folder)),
      windows_(std::move(windows)),
      shutdown_(std::move(shutdown)),
      updates_folder_(updates_folder ? std::move(updates_folder)
                                     : core::UpdateSourceSelection::FolderFromEnvironment()),
      skipped_(data_folder_),
      staging_folder_(StagingFolderPath()),
      installed_(core::AppVersion::Current()),
      channel_(core::UpdateChannels::Normalize(channel)) {
  // Has to follow the initialisers, since CreateSource reads updates_folder_ and channel_.
  source_ = CreateSource();
  if (QCoreApplication* application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, this,
            &UpdateController::LaunchPendingInstaller);
  }
}

UpdateController::~UpdateController() = default;

std::shared_ptr<const core::IUpdateSource> UpdateController::CreateSource() const {
  return core::UpdateSourceSelection::Select(updates_folder_, channel_,
                                             core::UpdateSourceSelection::SharedClient());
}

// The comparison is made on normalized names, so another spelling of the current channel changes
// nothing and keeps the last offered version.
void UpdateController::SetChannel(std::string_view channel) {
  const std::string normalized(core::UpdateChannels::Normalize(channel));
  if (normalized == channel_) return;
  channel_ = normalized;
  last_offered_.clear();
  // CreateSource reads channel_, so the new channel must already be stored. A manifest read in
  // flight goes on with the source it captured.
  source_ = CreateSource();
}

// Both delays count from this call, so with 8 s and 300 s the checks fall at 8, 300, 600 s and so
// on. Call it once: each further call would connect the timeout again.
void UpdateController::ScheduleChecks() {
  QTimer::singleShot(FirstCheckDelay, this, [this] { CheckQuietlyAsync(); });
  check_timer_.setInterval(CheckInterval);
  connect(&check_timer_, &QTimer::timeout, this, [this] { CheckQuietlyAsync(); });
  check_timer_.start();
}

QFuture<std::optional<core::UpdateManifest>> UpdateController::ReadManifestAsync() const {
  // The task captures its own shared_ptr instead of this, so neither SetChannel nor the
  // controller's destruction takes the source away from the pool thread.
  return QtConcurrent::run([source = source_] { return source->ReadManifest(); });
}

// A skip matches one exact version string: once the source publishes a version newer than the
// skipped one, it is pending again. Equal and older versions never are.
bool UpdateController::IsPending(const core::UpdateManifest& manifest) const {
  return core::UpdateManifest::Compare(manifest.Version, installed_) > 0 &&
         skipped_.Read() != manifest.Version;
}

QFuture<void> UpdateController::EndCheck(QFuture<void> check) {
  return WhenSettled(check, this, [this](const QFuture<void>&, const std::exception_ptr& failure) {
    // Cleared on success and failure alike; otherwise a single failed read would leave busy_ set
    // and turn away every later check.
    busy_ = false;
    if (failure) core::AppLog::Uncaught(core::UncaughtWhere::Task, failure);
  });
}

QFuture<void> UpdateController::CheckQuietlyAsync() {
  // An installer waiting for the shutdown also holds back the quiet check, so no second offer
  // appears while windows are still asking their closing questions.
  if (busy_ || pending_) return core::CompletedFuture();
  busy_ = true;
  return EndCheck(ThenWhenSettled(ReadManifestAsync(), this,
                                  [this](const QFuture<std::optional<core::UpdateManifest>>& read,
                                         const std::exception_ptr& failure) -> QFuture<void> {
                                    // Passes the read's failure on to EndCheck, which logs it;
                                    // result() is reached only after a successful read.
                                    if (failure) std::rethrow_exception(failure);
                                    return OfferIfNew(read.result());
                                  }));
}

QFuture<void> UpdateController::OfferIfNew(const std::optional<core::UpdateManifest>& manifest) {
  if (!manifest || !IsPending(*manifest) || manifest->Version == last_offered_) {
    return core::CompletedFuture();
  }
  // After Later, quiet checks stay silent about this version until the channel changes or another
  // version is offered. Only the latest one is remembered, so a source going from A to B and back
  // to A has A offered again.
  last_offered_ = manifest->Version;
  core::AppLog::Info("Version nueva disponible: " + manifest->Version + " (instalada " +
                     installed_ + ")");
  const std::vector<ChartWindow*> windows = windows_();
  if (windows.empty()) return core::CompletedFuture();
  return OfferAsync(*manifest, windows.front());
}

// The window must not be null here: the first notice is shown on it at once.
QFuture<void> UpdateController::CheckManuallyAsync(ChartWindow* window) {
  if (busy_) return core::CompletedFuture();
  busy_ = true;
  window->ShowNotice(QStringLiteral("Buscando actualizaciones…"));
  // The window may be closed while the manifest is being read; the pointer then turns null and the
  // result is dropped.
  QPointer<ChartWindow> target(window);
  return EndCheck(ThenWhenSettled(
      ReadManifestAsync(), this,
      [this, target, source = source_](const QFuture<std::optional<core::UpdateManifest>>& read,
                                       const std::exception_ptr& failure) -> QFuture<void> {
        if (failure) std::rethrow_exception(failure);
        const std::optional<core::UpdateManifest> manifest = read.result();
        if (!target) return core::CompletedFuture();
        if (!manifest) {
          // The message comes from the source that was actually asked, captured above, even if the
          // channel was changed during the read.
          target->ShowNotice(QString::fromStdString(source->UnavailableMessage()));
          return core::CompletedFuture();
        }
        // Compares versions directly instead of calling IsPending, so a user who asks is offered
        // even a version skipped earlier.
        if (core::UpdateManifest::Compare(manifest->Version, installed_) > 0) {
          return OfferAsync(*manifest, target);
        }
        const bool beta = channel_ == core::UpdateChannels::Beta;
        target->ShowNotice(QStringLiteral("Tienes la última versión (%1%2).")
                               .arg(QString::fromStdString(installed_),
                                    beta ? QStringLiteral(", canal beta") : QString()));
        return core::CompletedFuture();
      }));
}

QFuture<void> UpdateController::OfferAsync(const core::UpdateManifest& manifest,
                                           ChartWindow* window) {
  // The exposure shown is the one at opening time; Install reads it again, since positions can
  // change while the dialog is open.
  auto* dialog =
      new UpdateDialog(manifest, installed_, source_, staging_folder_, RealExposure(), window);
  QFuture<DialogAnswer> answered = OpenModal(
      dialog,
      [](QDialog* closed, int) {
        const auto* update = static_cast<UpdateDialog*>(closed);
        return DialogAnswer{update->Choice(), update->StagedInstaller()};
      },
      DialogAnswer{});
  QPointer<ChartWindow> target(window);
  // The inner future is unwrapped, so the returned one finishes only after Install has. The check
  // that made the offer therefore stays busy through the shutdown questions too.
  return core::ContinueOn(this, answered,
                          [this, manifest, target](const DialogAnswer& answer) -> QFuture<void> {
                            if (answer.Choice == UpdateChoice::Skip) {
                              skipped_.Skip(manifest.Version);
                            }
                            if (answer.Choice == UpdateChoice::Install && answer.Staged) {
                              // The target converts to a null pointer when the window has gone
                              // meanwhile, which Install accepts.
                              return Install({*answer.Staged, manifest}, target);
                            }
                            return core::CompletedFuture();
                          })
      .unwrap();
}

QString UpdateController::RealExposure() const {
  QStringList parts;
  for (const ChartWindow* window : windows_()) {
    const QString text = window->RealExposureText();
    // Windows with nothing to report are left out, so the joined text is empty exactly when no
    // window reports anything; callers test for that.
    if (!text.isEmpty()) parts << text;
  }
  return parts.join(QStringLiteral("; "));
}

QFuture<void> UpdateController::Install(StagedInstaller installer, ChartWindow* window) {
  const QString exposure = RealExposure();
  if (!exposure.isEmpty()) {
    if (window != nullptr) {
      window->ShowNotice(QStringLiteral("Mientras se copiaba el instalador apareció: ") + exposure +
                         QStringLiteral(". No se instala."));
    }
    return core::CompletedFuture();
  }
  // Stored before the shutdown is requested, because the end of the event loop looks for it here.
  pending_ = std::move(installer);
  // A window that asks before closing holds the shutdown until the user has answered.
  const QFuture<bool> shutdown = shutdown_ ? shutdown_() : core::CompletedFuture(false);
  return WhenSettled(shutdown, this,
                     [this](const QFuture<bool>& done, const std::exception_ptr& failure) {
                       // Gone ahead: the end of the event loop starts the installer.
                       if (!failure && done.result()) return;
                       // If it were kept, the next ordinary exit of the application would run the
                       // installer, since aboutToQuit is emitted then as well.
                       pending_.reset();
                       core::AppLog::Info("Actualizacion cancelada: no se cerro la aplicacion");
                       // Rethrown after the cleanup, so that the failure travels through
                       // OfferAsync to EndCheck and is logged there.
                       if (failure) std::rethrow_exception(failure);
                     });
}

// The staged file sat in the private temporary folder since it was verified: it is checked once
// more right before it runs, and only the owner may run it. Started directly, never through a
// shell.
void UpdateController::LaunchPendingInstaller() {
  if (!pending_) return;
  const StagedInstaller installer = std::move(*pending_);
  // A moved-from optional still counts as filled, so it is emptied explicitly; a second call then
  // finds nothing to start.
  pending_.reset();
  // Comes before the checks, so the marker is released on the paths that refuse the installer too.
  core::InstanceMarker::Release();
  try {
    if (!installer.Manifest.MatchesDigest(core::UpdateManifest::Sha256Of(installer.Path))) {
      core::AppLog::Error("El instalador " + installer.Path +
                          " ya no coincide con el publicado: no se ejecuta");
      return;
    }
    std::filesystem::permissions(installer.Path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
  } catch (...) {
    // Anything thrown while hashing or changing permissions counts as a failed check. It is caught
    // here because this runs as a slot, and Qt does not support exceptions leaving one.
    core::AppLog::Error("No se pudo comprobar el instalador " + installer.Path + ": no se ejecuta",
                        std::current_exception());
    return;
  }
  // Detached, so the installer outlives this process, which is about to end.
  if (!QProcess::startDetached(QString::fromStdString(installer.Path),
                               {QStringLiteral("/SILENT"), QStringLiteral("/relaunch=1")})) {
    core::AppLog::Error("No se pudo lanzar el instalador: " + installer.Path);
    return;
  }
  core::AppLog::Info("Instalador lanzado: " + installer.Path);
}

}  // namespace vc::app
