/*
 * Runs a back-test in three stages, candles, signals and simulation, and skips the first two when
 * the results kept from an earlier run still fit. Candles are matched by a text key and signals by
 * their settings. The simulation runs every time and gets each day's ticks from the tape through a
 * loader. Run changes the kept members without a lock, so calls on one engine must not overlap.
 */
#include "core/replay/ReplayEngine.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "core/replay/TickTape.h"
#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"

namespace vc::core {
namespace {

// The range, the candle settings and every day file of the range with its size and
// modification time: an exporter that rewrites a day changes the key, so the candles (and the
// trade indices they hold) are built again from the new file.
std::string SeriesKey(const ReplaySettings& settings, const TickTape& tape) {
  std::string key = settings.TickFolder + "|" + settings.Instrument + "|" +
                    DayStamp(settings.From) + "|" + DayStamp(settings.To) + "|" +
                    std::to_string(settings.TimeframeSeconds) + "|" +
                    NumberFormat::General(settings.TickSize);
  for (CalendarDate day : tape.Days()) {
    if (day < settings.From || settings.To < day) continue;
    key += "|" + DayStamp(day);
    const std::optional<std::string> path = tape.PathOf(day);
    if (!path) continue;
    // The overloads with an error code do not throw: a file that cannot be examined just leaves
    // its size or time out, which also changes the key.
    std::error_code error;
    const auto size = std::filesystem::file_size(*path, error);
    if (!error) key += ":" + std::to_string(size);
    const auto written = std::filesystem::last_write_time(*path, error);
    if (!error) key += ":" + std::to_string(written.time_since_epoch().count());
  }
  return key;
}

}  // namespace

ReplayResult ReplayEngine::Run(const ReplaySettings& settings, const ReplayProgressSink& progress,
                               std::stop_token stop) {
  const auto started = std::chrono::steady_clock::now();
  const TickTape tape(settings.TickFolder, settings.Instrument);
  // Taken before the files are read, so a day rewritten during the build no longer matches on the
  // next run.
  std::string key = SeriesKey(settings, tape);
  if (!series_ || series_key_ != key) {
    // Built into a local first: if the build throws or is stopped, the old candles, key and
    // signals remain a matching set.
    auto series = std::make_unique<const CandleSeries>(
        CandleSeries::Build(tape, settings.From, settings.To, settings.TimeframeSeconds,
                            settings.TickSize, progress, stop, pool_));
    series_ = std::move(series);
    series_key_ = std::move(key);
    // These signals belong to the old candles, and the settings comparison below would not notice
    // that.
    signals_.reset();
  }
  // Comes after the candles are stored, so repeating an empty range fails again without
  // rebuilding.
  if (series_->Count() == 0) {
    throw InvalidOperationError("No hay ticks en ese rango de fechas");
  }
  if (!signals_ || !(signals_->Settings() == settings.Ob)) {
    signals_ = std::make_unique<const SignalSet>(
        SignalSet::Compute(*series_, settings.Ob, SignalSet::WindowCandles, progress, stop, pool_));
  }
  const CandleSeries& series = *series_;
  ReplayResult result = Simulate(
      series, *signals_, settings,
      [&tape, &series](int32_t day_index) {
        // The index refers to the series' own days, which leave out days without candles, not to
        // the tape's list.
        return tape.Read(series.Days()[static_cast<size_t>(day_index)]);
      },
      progress, stop);
  result.Elapsed = std::chrono::duration_cast<TimeSpan>(std::chrono::steady_clock::now() - started);
  return result;
}

ReplayResult ReplayEngine::Simulate(const CandleSeries& series, const SignalSet& signal_set,
                                    const ReplaySettings& settings, ReplayDayLoader day_of,
                                    const ReplayProgressSink& progress, std::stop_token stop) {
  return ReplaySimulation(series, signal_set, settings, std::move(day_of), progress,
                          std::move(stop))
      .Run();
}

}  // namespace vc::core
