/*
 * A worker thread measures how long jobs wait for the thread of `ui_`: Loop posts them, each job
 * adds its delay to the shared samples, and Stop joins the worker before it closes and copies
 * them.
 */
#include "VelmorinCharts.App/diagnostics/UiLatencyProbe.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <chrono>

#include "core/util/AppLog.h"

namespace vc::app {

UiLatencyProbe::UiLatencyProbe(QObject* ui) : ui_(ui) {}

UiLatencyProbe::~UiLatencyProbe() {
  if (thread_.joinable()) Stop();
}

void UiLatencyProbe::Start() {
  running_ = true;
  thread_ = std::thread([this] { Loop(); });
}

std::vector<double> UiLatencyProbe::Stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  std::lock_guard guard(samples_->Lock);
  // Jobs still queued now belong to no measurement.
  samples_->Closed = true;
  return samples_->Values;
}

void UiLatencyProbe::Loop() {
  core::AppLog::SetCurrentThreadName("ui-latency-probe");
  while (running_) {
    QElapsedTimer posted;
    posted.start();
    // The job holds its own reference to the samples instead of `this`, so it can still run after
    // the probe is destroyed.
    QMetaObject::invokeMethod(ui_, [samples = samples_, posted] {
      const double milliseconds = static_cast<double>(posted.nsecsElapsed()) / 1e6;
      std::lock_guard guard(samples->Lock);
      if (!samples->Closed) samples->Values.push_back(milliseconds);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace vc::app
