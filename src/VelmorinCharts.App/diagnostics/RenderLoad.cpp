/*
 * Gathers counters from the drawing and interface code into one shared period and turns them into
 * log lines. The counting calls update that period under a single lock, except for reused frames,
 * which have their own atomic. The first recorded frame starts a reporter thread, which then takes
 * the period at intervals, leaves an empty one behind and logs the text built from what it took.
 * ReportLines works only on the period it is given, so it needs no lock.
 */
#include "VelmorinCharts.App/diagnostics/RenderLoad.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <thread>

#include "core/util/AppLog.h"

namespace vc::app {
namespace {

using Clock = std::chrono::steady_clock;

// The mutex guards period alone; the other members are atomics or a once flag and are used without
// it.
struct State {
  std::mutex lock;
  RenderLoad::Period period;
  std::atomic<int64_t> reused{0};
  std::atomic<bool> surface_noted{false};
  std::atomic<bool> probe_started{false};
  std::atomic<int32_t> next_chart_key{0};
  std::once_flag reporter_started;
};

State& Shared() {
  static State state;
  return state;
}

// The periodic report; a thread of its own that a stop request ends at once.
class Reporter {
 public:
  // Shared has finished building the state before this object is constructed, so at exit the
  // reporter is destroyed first. The jthread destructor requests the stop and joins while the
  // state still exists.
  Reporter() : thread_([](std::stop_token stop) { Run(stop); }) {}

 private:
  static void Run(std::stop_token stop) {
    core::AppLog::SetCurrentThreadName("carga-render");
    std::mutex gate;
    std::condition_variable_any wake;
    std::unique_lock guard(gate);
    while (true) {
      // The predicate is always false, so a spurious wake-up does not cut the period short: the
      // wait ends on the timeout or on a stop request. The gate mutex protects no data and is
      // there because the condition variable needs a lock.
      wake.wait_for(guard, stop, RenderLoad::ReportPeriod, [] { return false; });
      if (stop.stop_requested()) return;
      try {
        // Rates are divided by the nominal period, not by the time measured between two reports.
        const double seconds = std::chrono::duration<double>(RenderLoad::ReportPeriod).count();
        for (const std::string& line : RenderLoad::ReportLines(RenderLoad::Take(), seconds)) {
          core::AppLog::Info(line);
        }
      } catch (...) {
        // An exception leaving the thread function would terminate the process; caught here, it
        // costs one report and the loop goes on.
        core::AppLog::Uncaught("tarea", std::current_exception());
      }
    }
  }

  std::jthread thread_;
};

void StartReporter() {
  std::call_once(Shared().reporter_started, [] { static Reporter reporter; });
}

void AddDuration(RenderLoad::Duration elapsed, RenderLoad::Duration& total,
                 RenderLoad::Duration& max) {
  total += elapsed;
  max = std::max(max, elapsed);
}

// Numbers of the report in the user's culture, without grouping, as fixed decimals.
std::string Fixed(double value, int decimals) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', decimals).toStdString();
}

std::string Percent(double share) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return (locale.toString(share * 100, 'f', 0) + locale.percent()).toStdString();
}

double MeanMs(RenderLoad::Duration total, int64_t count) {
  return count > 0 ? RenderLoad::Milliseconds(total) / static_cast<double>(count) : 0;
}

std::string ChartList(const RenderLoad::Period& period, double seconds) {
  // Merging both maps keeps a chart that only asked or only drew; its other count stays 0.
  std::map<int32_t, std::pair<int64_t, int64_t>> charts;  // key -> (frames, requests)
  for (const auto& [key, frames] : period.FramesByChart) charts[key].first = frames;
  for (const auto& [key, requests] : period.RequestsByChart) charts[key].second = requests;
  std::string text;
  for (const auto& [key, counts] : charts) {
    if (!text.empty()) text += ", ";
    // The label keeps at most the last three digits of the key: key 1002 prints as "#2". With 600
    // frames in 10 s the rate prints as 60.
    text += "#" + std::to_string(std::abs(key % 1000)) + ": " +
            Fixed(static_cast<double>(counts.first) / seconds, 0) + " fot/s de " +
            Fixed(static_cast<double>(counts.second) / seconds, 0) + " pet/s";
  }
  return text;
}

std::string OriginList(const RenderLoad::Period& period, double seconds) {
  std::vector<std::pair<int32_t, int64_t>> origins = period.RequestsByOrigin;
  // A stable sort by falling count leaves origins with equal counts in the order they were first
  // counted. The cut to six comes after it, so the busiest ones remain.
  std::stable_sort(origins.begin(), origins.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (origins.size() > 6) origins.resize(6);
  std::string text;
  for (const auto& [origin, requests] : origins) {
    if (!text.empty()) text += ", ";
    text += "linea " + std::to_string(origin) + ": " +
            Fixed(static_cast<double>(requests) / seconds, 1) + "/s";
  }
  return text;
}

}  // namespace

void RenderLoad::CountRepaintRequest(int32_t origin, int32_t chart) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  ++state.period.RequestsByChart[chart];
  auto& origins = state.period.RequestsByOrigin;
  const auto found = std::find_if(origins.begin(), origins.end(),
                                  [origin](const auto& entry) { return entry.first == origin; });
  if (found != origins.end()) {
    ++found->second;
  } else {
    origins.emplace_back(origin, 1);
  }
}

void RenderLoad::Record(Duration elapsed, int32_t chart) {
  State& state = Shared();
  {
    // The inner scope releases the lock before StartReporter, so creating the thread on the first
    // frame does not block the other counters.
    std::lock_guard guard(state.lock);
    ++state.period.Frames;
    AddDuration(elapsed, state.period.RenderTotal, state.period.RenderMax);
    ++state.period.FramesByChart[chart];
  }
  StartReporter();
}

void RenderLoad::NotePrepare(Duration elapsed) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  ++state.period.Prepares;
  AddDuration(elapsed, state.period.PrepareTotal, state.period.PrepareMax);
}

void RenderLoad::NotePointerMove(Duration elapsed) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  ++state.period.PointerMoves;
  state.period.PointerTotal += elapsed;
}

void RenderLoad::NoteSurface(bool gpu) {
  // exchange returns the earlier value, so exactly one caller sees false and logs, even when
  // several arrive together.
  if (Shared().surface_noted.exchange(true)) return;
  const std::string render = qEnvironmentVariable("KVX_RENDER").toStdString();
  const std::string composition = qEnvironmentVariable("KVX_COMPOSITION").toStdString();
  core::AppLog::Info(std::string("Skia dibuja en ") + (gpu ? "la GPU" : "la CPU (software)") +
                     "; KVX_RENDER=" + render + " KVX_COMPOSITION=" + composition);
}

// Relaxed order is enough because no other data is published through this count.
void RenderLoad::CountReusedFrame() { Shared().reused.fetch_add(1, std::memory_order_relaxed); }

void RenderLoad::StartUiProbe() {
  if (Shared().probe_started.exchange(true)) return;
  // The application owns the timer and deletes it with its other children.
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(50);
  QObject::connect(timer, &QTimer::timeout, timer, [timer] {
    const Clock::time_point stamp = Clock::now();
    // The queued connection posts the job even though the timer lives on this same thread. It runs
    // when the event loop reaches it, so if work ahead of it takes 80 ms, the probe records about
    // 80 ms of delay.
    QMetaObject::invokeMethod(
        timer,
        [stamp] {
          State& state = Shared();
          std::lock_guard guard(state.lock);
          ++state.period.UiProbes;
          AddDuration(Clock::now() - stamp, state.period.UiDelayTotal, state.period.UiDelayMax);
        },
        Qt::QueuedConnection);
  });
  timer->start();
}

RenderLoad::Period RenderLoad::Take() {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  Period taken = std::move(state.period);
  // A moved-from period has no guaranteed contents, so a fresh one is assigned to bring every
  // counter back to zero.
  state.period = Period();
  // The reused count is swapped in one atomic step: a frame counted at the same moment falls in
  // this period or in the next, and is not lost.
  taken.ReusedFrames = state.reused.exchange(0);
  return taken;
}

std::vector<std::string> RenderLoad::ReportLines(const Period& period, double seconds) {
  // This also keeps the divisions below away from zero seconds. When the reporter gets no lines,
  // the requests and pointer moves of that period are already taken and do not carry over.
  if (period.Frames == 0 || seconds <= 0) return {};
  const auto per_second = [seconds](int64_t count) { return static_cast<double>(count) / seconds; };
  // Shares compare summed time with this length: 300 ms of drawing in 10 s is 300 / 10000, printed
  // as 3 percent.
  const double period_ms = seconds * 1000;
  std::vector<std::string> lines;
  lines.push_back(
      "Render: " + Fixed(per_second(period.Frames), 1) + " fotogramas/s (" +
      ChartList(period, seconds) + "), " + Fixed(per_second(period.ReusedFrames), 0) +
      " reutilizados de la textura, dibujo propio " +
      Fixed(MeanMs(period.RenderTotal, period.Frames), 1) + " ms de media (peor " +
      Fixed(Milliseconds(period.RenderMax), 0) + " ms), ocupa " +
      Percent(Milliseconds(period.RenderTotal) / period_ms) +
      " del hilo de render. Peticiones de repintado por origen: " + OriginList(period, seconds));
  lines.push_back("Interfaz: " + Fixed(per_second(period.PointerMoves), 0) + " movs de raton/s (" +
                  Fixed(MeanMs(period.PointerTotal, period.PointerMoves), 2) + " ms c/u, " +
                  Fixed(Milliseconds(period.PointerTotal) / period_ms * 100, 0) +
                  " % del hilo); preparar fotograma " +
                  Fixed(MeanMs(period.PrepareTotal, period.Prepares), 1) + " ms de media (peor " +
                  Fixed(Milliseconds(period.PrepareMax), 0) + "); retraso de entrada " +
                  Fixed(MeanMs(period.UiDelayTotal, period.UiProbes), 1) + " ms de media (peor " +
                  Fixed(Milliseconds(period.UiDelayMax), 0) + ").");
  return lines;
}

// fetch_add returns the value before the addition, so the first key is 1.
int32_t RenderLoad::NewChartKey() { return Shared().next_chart_key.fetch_add(1) + 1; }

}  // namespace vc::app
