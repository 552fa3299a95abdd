#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "VelmorinCharts.App/options/GammaClock.h"
#include "VelmorinCharts.App/options/GammaRegimeStatus.h"
#include "core/options/GammaLevelsService.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/options/GammaSnapshot.h"
#include "core/options/UnderlyingIndex.h"

namespace vc::app {

// The main window's view of the gamma regime, whatever indicators its charts show: loads the
// chain of the window instrument's underlying with the default settings, every few minutes and
// a minute after a failure, and reports whether dealers are long or short gamma at the spot.
// UI thread only; the service's events arrive queued and are dropped once the watcher is gone.
class GammaRegimeWatcher : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds PollInterval{5};
  static constexpr double RetrySeconds = 60;
  using StatusCallback = std::function<void(GammaRegimeStatus)>;

  // Without a service, one that records no comparisons.
  explicit GammaRegimeWatcher(StatusCallback on_status,
                              std::unique_ptr<core::GammaLevelsService> service = nullptr,
                              GammaClock clock = {}, QObject* parent = nullptr);

  // Points the watcher at the symbol's underlying; nothing when it is the same one.
  void Configure(const std::string& symbol);
  // Stops polling.
  void Stop();
  // The timer's tick: starts a load when one is due and the service is idle.
  void CheckDownload();

  GammaRegimeStatus Status() const { return status_; }
  core::GammaLevelsService& Service() { return *service_; }
  const QTimer& Timer() const { return timer_; }

 private:
  void OnSnapshot(const std::shared_ptr<const core::GammaSnapshot>& snapshot);
  void OnFailed();
  void SetStatus(GammaRegimeStatus status);

  const StatusCallback on_status_;
  const std::unique_ptr<core::GammaLevelsService> service_;
  const GammaClock clock_;
  const core::GammaLevelsSettings settings_;
  QTimer timer_;
  const core::UnderlyingIndex* underlying_ = nullptr;  // one of the shared rows
  GammaRegimeStatus status_ = GammaRegimeStatus::Hidden;
  double next_download_ = GammaDueAtOnce;
};

}  // namespace vc::app
