/*
 * Polls for the gamma levels of one underlying and turns them into a status for a callback.
 * Configure picks the underlying and makes a load due at once. The timer then calls CheckDownload,
 * which asks the service once the due time has come, and the queued service signals end in
 * OnSnapshot or OnFailed, which report through SetStatus. next_download_ carries the schedule
 * between them: an accepted request sets the normal interval and a failure replaces it with the
 * retry time.
 */
#include "VelmorinCharts.App/options/GammaRegimeWatcher.h"

#include <utility>

#include "core/options/GammaCalculation.h"

namespace vc::app {

GammaRegimeWatcher::GammaRegimeWatcher(StatusCallback on_status,
                                       std::unique_ptr<core::GammaLevelsService> service,
                                       GammaClock clock, QObject* parent)
    : QObject(parent),
      on_status_(std::move(on_status)),
      service_(service ? std::move(service) : std::make_unique<core::GammaLevelsService>()),
      clock_(clock ? std::move(clock) : GammaClock(&GammaSystemNow)) {
  timer_.setInterval(PollInterval);
  connect(&timer_, &QTimer::timeout, this, &GammaRegimeWatcher::CheckDownload);
  connect(
      service_.get(), &core::GammaLevelsService::SnapshotReady, this,
      [this](const std::shared_ptr<const core::GammaSnapshot>& snapshot) { OnSnapshot(snapshot); },
      Qt::QueuedConnection);
  connect(
      service_.get(), &core::GammaLevelsService::Failed, this, [this] { OnFailed(); },
      Qt::QueuedConnection);
}

void GammaRegimeWatcher::Configure(const std::string& symbol) {
  // RuvuroTrade-only underlyings are never watched: they have no chain to classify.
  const core::UnderlyingIndex* underlying = core::UnderlyingIndex::Resolve(
      std::string(core::GammaLevelsSettings::AutoUnderlying), symbol, false);
  const bool same = underlying == nullptr ? underlying_ == nullptr
                                          : underlying_ != nullptr && *underlying == *underlying_;
  if (same) return;
  underlying_ = underlying;
  if (underlying_ == nullptr) {
    timer_.stop();
    SetStatus(GammaRegimeStatus::Hidden);
    return;
  }
  SetStatus(GammaRegimeStatus::Loading);
  // Drops the schedule of the earlier underlying. If the service is still busy with that one,
  // CheckDownload returns and a later tick tries again.
  next_download_ = GammaDueAtOnce;
  timer_.start();
  CheckDownload();
}

void GammaRegimeWatcher::Stop() { timer_.stop(); }

void GammaRegimeWatcher::CheckDownload() {
  if (underlying_ == nullptr || service_->IsDownloading()) return;
  const double now = clock_();
  if (now < next_download_) return;
  // A refused request leaves the due time as it was, so the next tick, 5 s later, asks again.
  if (!service_->Request(*underlying_, settings_)) return;
  next_download_ = now + settings_.RefreshMinutesAt(now) * 60.0;
}

void GammaRegimeWatcher::OnSnapshot(const std::shared_ptr<const core::GammaSnapshot>& snapshot) {
  // A queued snapshot may belong to an underlying that Configure has since replaced; showing it
  // would label the new symbol with the old regime.
  if (!snapshot || underlying_ == nullptr || !(snapshot->Underlying == *underlying_)) return;
  switch (core::GammaCalculation::ClassifyRegime(snapshot->Levels, snapshot->Levels.Spot)) {
    case core::GammaRegime::Positive:
      SetStatus(GammaRegimeStatus::Positive);
      break;
    case core::GammaRegime::Negative:
      SetStatus(GammaRegimeStatus::Negative);
      break;
    default:
      SetStatus(GammaRegimeStatus::Undetermined);
      break;
  }
}

void GammaRegimeWatcher::OnFailed() {
  next_download_ = clock_() + RetrySeconds;
  // A regime already shown stays until the next successful load.
  if (status_ == GammaRegimeStatus::Hidden || status_ == GammaRegimeStatus::Loading) {
    SetStatus(GammaRegimeStatus::Unavailable);
  }
}

void GammaRegimeWatcher::SetStatus(GammaRegimeStatus status) {
  // Stored before the callback runs, so a callback that reads Status() sees the new value.
  status_ = status;
  if (on_status_) on_status_(status);
}

}  // namespace vc::app
