// The measurement mode of the application object.
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "VelmorinCharts.App/diagnostics/Percentiles.h"
#include "VelmorinCharts.App/diagnostics/RenderStats.h"
#include "VelmorinCharts.App/diagnostics/UiLatencyProbe.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "app/App.h"
#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::app {
namespace {

constexpr std::chrono::seconds kWarmUp{3};
constexpr int kMeasurementWidth = 900;
constexpr int kMeasurementHeight = 600;
constexpr int kMeasurementStepX = 60;
constexpr int kMeasurementStepY = 40;

}  // namespace

void App::StartMeasurement(int windows, double seconds, const std::string& file) {
  // Set before any window is registered: Register ties closings and save requests to
  // SaveWorkspace, which returns at once while this flag is on.
  measuring_ = true;
  measurement_windows_ = windows;
  // Has to exist before the loop, since each window's inputs take this same pointer; the frames of
  // all the windows therefore add up in one list.
  frame_times_ = std::make_shared<RenderStats>();
  for (int i = 0; i < windows; ++i) {
    ChartWindow* window = OpenMeasurementWindow(i);
    if (i == 0) main_window_ = window;
    window->show();
  }
  latency_probe_ = std::make_unique<UiLatencyProbe>(this);
  // The lambda copies the duration and the path because the references will be gone when the timer
  // fires, after this method has returned.
  QTimer::singleShot(kWarmUp, this, [this, seconds, file] { StartMeasuring(seconds, file); });
}

// A main window on simulated data seeded by its index, without the IBKR connection and the
// user's files that come with it.
ChartWindow* App::OpenMeasurementWindow(int index) {
  ChartWindowInputs inputs;
  // The index wraps around the four instruments: window 3 shows NQ, window 4 is ES again and
  // window 5 is GC.
  inputs.Symbol = MeasurementSymbols[static_cast<size_t>(index) % MeasurementSymbols.size()];
  inputs.SimulatedSeed = index;
  inputs.FrameTimes = frame_times_;
  inputs.Alerts = &alerts_;
  inputs.IsMain = true;
  inputs.Measurement = true;
  inputs.MacroCalendar = &MacroCalendarService::Shared();
  ChartWindow* window = build_window_(std::move(inputs));
  Register(window);
  window->resize(kMeasurementWidth, kMeasurementHeight);
  // Window 0 sits in the corner and window 2 at (120, 80), so the windows overlap in a cascade.
  window->move(kMeasurementStepX * index, kMeasurementStepY * index);
  return window;
}

void App::StartMeasuring(double seconds, const std::string& file) {
  // The frames of the warm-up are left out.
  warm_up_frames_ = frame_times_->Samples().size();
  latency_probe_->Start();
  // The cast drops fractions of a millisecond: 2.5 seconds become 2500 ms.
  const auto period =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
  QTimer::singleShot(period, this, [this, seconds, file] { FinishMeasurement(seconds, file); });
}

void App::FinishMeasurement(double seconds, const std::string& file) {
  const std::vector<double> latencies = latency_probe_->Stop();
  std::vector<double> frames = frame_times_->Samples();
  // Drops as many leading samples as the warm-up had produced; the min keeps the end of the range
  // inside the list. With 50 counted and 650 now, 600 remain.
  frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min(warm_up_frames_, frames.size())));
  // The samples cover all the windows together, hence both divisions: 600 frames from 4 windows in
  // 10 seconds give 15.0 per window and second.
  const double per_window_second =
      static_cast<double>(frames.size()) / measurement_windows_ / seconds;
  const std::string report =
      "ventanas=" + std::to_string(measurement_windows_) +
      " segundos=" + core::LocaleNumber::General(seconds) + "\r\n" +
      "retraso hilo UI: " + Percentiles::Describe(latencies) + "\r\n" +
      "dibujo por fotograma (hilo de render): " + Percentiles::Describe(std::move(frames)) +
      "\r\n" + "fotogramas por ventana y segundo: " +
      core::LocaleNumber::Localize(core::NumberFormat::Fixed(per_window_second, 1)) + "\r\n";
  // The exit code tells the caller whether the report exists. The return in the handler keeps the
  // closing exit(0) from following exit(1).
  try {
    core::WriteFileAtomically(file, report);
  } catch (...) {
    // A headless run waits for the process to end: a report that cannot be written ends it too.
    core::AppLog::Error("No se pudo escribir el informe de medición " + file,
                        std::current_exception());
    QCoreApplication::exit(1);
    return;
  }
  QCoreApplication::exit(0);
}

}  // namespace vc::app
