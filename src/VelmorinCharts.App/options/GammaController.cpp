/*
 * Decides when a chart's gamma data is loaded and passes the outcome to the chart. Configure
 * resolves the settings and the underlying and starts the timer, whose ticks run CheckDownload;
 * the service answers through queued signals, and Publish builds the overlay from its last
 * snapshot, the settings and any error. The due time next_download_ links these steps: Configure,
 * a started download and a failure each move it.
 */
#include "VelmorinCharts.App/options/GammaController.h"

#include <utility>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "core/options/GammaComparisonLog.h"
#include "core/options/GammaOverlay.h"

namespace vc::app {

namespace {

// Compares by value, and null equals nothing, not even null. The first usable Configure, or one
// after a spell without an underlying, therefore counts as a change.
bool SameUnderlying(const core::UnderlyingIndex* a, const core::UnderlyingIndex* b) {
  return a != nullptr && b != nullptr && *a == *b;
}

}  // namespace

GammaController::GammaController(FootprintChartControl& chart,
                                 std::unique_ptr<core::GammaLevelsService> service,
                                 GammaClock clock, QObject* parent)
    : QObject(parent),
      chart_(&chart),
      service_(service ? std::move(service)
                       : std::make_unique<core::GammaLevelsService>(core::GammaLevelsService::Seams{
                             .ComparisonLog = core::GammaComparisonLog::Default()})),
      clock_(clock ? std::move(clock) : GammaClock(&GammaSystemNow)) {
  timer_.setInterval(PollInterval);
  connect(&timer_, &QTimer::timeout, this, &GammaController::CheckDownload);
  // Queued, so the handlers run from the event loop and not inside a call to the service.
  // CheckDownload sets the next due time after Request returns, and a failure handled within
  // Request would have its retry time overwritten.
  connect(
      service_.get(), &core::GammaLevelsService::SnapshotReady, this, [this] { OnSnapshotReady(); },
      Qt::QueuedConnection);
  connect(
      service_.get(), &core::GammaLevelsService::Failed, this,
      [this](const std::string& text) { OnFailed(text); }, Qt::QueuedConnection);
}

void GammaController::Configure(const std::optional<core::GammaLevelsSettings>& settings,
                                const std::string& symbol, const core::Timeframe& timeframe) {
  const std::optional<core::GammaLevelsSettings> previous_settings = settings_;
  const core::UnderlyingIndex* previous_underlying = underlying_;
  settings_ = settings ? std::optional(settings->ResolvedFor(timeframe)) : std::nullopt;
  underlying_ = nullptr;
  if (settings_) {
    const bool ruvuro = settings_->LevelsSource == core::GammaLevelsSettings::RuvuroSource;
    underlying_ = core::UnderlyingIndex::Resolve(settings_->Underlying, symbol, ruvuro);
  }
  if (underlying_ == nullptr) {
    // Without an underlying there is nothing to poll for, and the chart's gamma is cleared.
    timer_.stop();
    if (chart_) chart_->SetGamma(std::nullopt);
    return;
  }
  // Starting an active timer would restart its interval, so frequent calls could keep putting off
  // the tick.
  if (!timer_.isActive()) timer_.start();
  if (!SameUnderlying(underlying_, previous_underlying) || NeedsEtfChain(*settings_) ||
      NeedsRuvuro(*settings_)) {
    error_.reset();
    // If the service is busy, CheckDownload returns without touching this value, and a later tick
    // starts the load.
    next_download_ = GammaDueAtOnce;
    Publish();
    CheckDownload();
    return;
  }
  if (settings_ != previous_settings) service_->Recompute(*settings_);
  Publish();
}

void GammaController::Stop() { timer_.stop(); }

bool GammaController::NeedsRuvuro(const core::GammaLevelsSettings& settings) const {
  return settings.LevelsSource == core::GammaLevelsSettings::RuvuroSource &&
         !service_->HasRuvuroFor(underlying_->RuvuroSymbol());
}

// Like NeedsRuvuro, needs a non-null underlying_. A recorded EtfError counts as an answer, so a
// failed chain waits for the regular refresh and does not force a new load with every Configure.
bool GammaController::NeedsEtfChain(const core::GammaLevelsSettings& settings) const {
  if (!settings.IncludeEtf || underlying_->IsRuvuroOnly()) return false;
  const std::shared_ptr<const core::GammaSnapshot> last = service_->LastSnapshot();
  return last && !last->EtfChain && !last->EtfError;
}

void GammaController::CheckDownload() {
  if (!settings_ || underlying_ == nullptr || service_->IsDownloading()) return;
  const double now = clock_();
  if (now < next_download_) return;
  // A refused request leaves the due time as it was, so the next tick tries again.
  if (!service_->Request(*underlying_, *settings_)) return;
  // Counted from the start of the download, not from its end.
  next_download_ = now + settings_->RefreshMinutesAt(now) * 60.0;
}

void GammaController::OnSnapshotReady() {
  error_.reset();
  Publish();
}

void GammaController::OnFailed(const std::string& text) {
  error_ = text;
  // Replaces the regular due time. With a five-minute refresh, a load started at 1000 sets 1300;
  // if it fails at 1020, the next try is due at 1080.
  next_download_ = clock_() + RetrySeconds;
  Publish();
}

void GammaController::Publish() {
  // chart_ is a QPointer and turns null when the chart is destroyed.
  if (!chart_) return;
  if (!settings_ || underlying_ == nullptr) {
    chart_->SetGamma(std::nullopt);
    return;
  }
  std::shared_ptr<const core::GammaSnapshot> snapshot = service_->LastSnapshot();
  // A snapshot of the previous instrument is never shown.
  if (snapshot && !(snapshot->Underlying == *underlying_)) snapshot.reset();
  // Sent even without a snapshot, so the chart still receives the settings and the error. After a
  // failure, the last snapshot of the same underlying goes along with the error text.
  chart_->SetGamma(core::GammaOverlay{std::move(snapshot), *settings_, error_});
}

}  // namespace vc::app
