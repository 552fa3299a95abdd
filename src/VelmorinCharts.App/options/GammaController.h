#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "VelmorinCharts.App/options/GammaClock.h"
#include "core/marketdata/Timeframe.h"
#include "core/options/GammaLevelsService.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/options/UnderlyingIndex.h"

namespace vc::app {

class FootprintChartControl;

// Keeps the gamma levels of one chart pane fresh: maps the pane's instrument to its option
// underlying, asks its own service for a load when one is due (every few minutes, a minute after
// a failure, at once when the underlying changes or the settings need data the service lacks)
// and hands the result to the chart's Gamma input. UI thread only; the service's events arrive
// queued and are dropped once the controller is gone.
class GammaController : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds PollInterval{5};
  static constexpr double RetrySeconds = 60;

  // Without a service, one that records its comparisons in the default comparison log.
  explicit GammaController(FootprintChartControl& chart,
                           std::unique_ptr<core::GammaLevelsService> service = nullptr,
                           GammaClock clock = {}, QObject* parent = nullptr);

  // `settings` are the pane's visible gamma_levels settings, none without that indicator.
  void Configure(const std::optional<core::GammaLevelsSettings>& settings,
                 const std::string& symbol, const core::Timeframe& timeframe);
  // Stops polling; the chart keeps what it shows.
  void Stop();
  // The timer's tick: starts a load when one is due and the service is idle.
  void CheckDownload();

  core::GammaLevelsService& Service() { return *service_; }
  const QTimer& Timer() const { return timer_; }
  // The instant before which no download starts.
  double NextDownload() const { return next_download_; }

 private:
  bool NeedsRuvuro(const core::GammaLevelsSettings& settings) const;
  bool NeedsEtfChain(const core::GammaLevelsSettings& settings) const;
  void OnSnapshotReady();
  void OnFailed(const std::string& text);
  void Publish();

  QPointer<FootprintChartControl> chart_;
  const std::unique_ptr<core::GammaLevelsService> service_;
  const GammaClock clock_;
  QTimer timer_;
  std::optional<core::GammaLevelsSettings> settings_;
  const core::UnderlyingIndex* underlying_ = nullptr;  // one of the shared rows
  std::optional<std::string> error_;
  double next_download_ = GammaDueAtOnce;
};

}  // namespace vc::app
