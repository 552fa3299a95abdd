// Every indicator of the catalog with its default settings on an ES M5 chart of about 5,000 closed
// footprint candles (some seventeen days of simulated trades: New York sessions and week
// boundaries) and a forming candle: the time of ComputeClosed, and of one live update, ComputeLive
// after a trade at a new high of the forming candle (so parts that follow the forming candle's
// range recompute too). An indicator shows up here as soon as the catalog holds it. Then the
// closed part of "rangos_rupturas" with the defaults and with MaxPatternCandles 500, beside the
// same scans with the plain pair-by-pair line search.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/indicators/BollingerSettings.h"
#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/indicators/ZiroduvaSettings.h"
#include "core/marketdata/FootprintAggregator.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "core/structure/HudTracker.h"
#include "core/structure/PatternScanner.h"
#include "core/structure/RangeScanner.h"
#include "core/structure/RangeStrategySettings.h"
#include "support/DirectBestLine.h"

namespace {

using vc::core::FootprintAggregator;
using vc::core::FootprintCandle;
using vc::core::HudSnapshot;
using vc::core::HudTracker;
using vc::core::Indicator;
using vc::core::IndicatorCatalog;
using vc::core::IndicatorInput;
using vc::core::Instrument;
using vc::core::Instruments;
using vc::core::SimulatedTickSource;
using vc::core::Tick;
using vc::core::Timeframes;

constexpr int kPeriods = 5001;  // the last one is still forming
constexpr int kPeriodsPerChunk = 500;
constexpr int kTradesPerCandle = 900;
constexpr double kNow = 1'736'953'350;  // Wednesday 2025-01-15 15:02:30 UTC, inside a bar

const Instrument& Es() { return *Instruments::Get("ES"); }

// The chart's candles, aggregated from seeded simulated trades a chunk at a time.
struct Chart {
  std::vector<FootprintCandle> Candles;
  std::optional<HudSnapshot> Hud;
};

const Chart& TheChart() {
  static const Chart chart = [] {
    FootprintAggregator aggregator(Es().TickSize, &Timeframes::M5);
    SimulatedTickSource source(Es(), 3);
    for (int done = 0; done < kPeriods; done += kPeriodsPerChunk) {
      const int periods = std::min(kPeriodsPerChunk, kPeriods - done);
      const double chunk_end = kNow - 300.0 * (kPeriods - done - periods);
      for (const Tick& tick :
           source.InitialTicks(Timeframes::M5, periods, chunk_end, kTradesPerCandle)) {
        aggregator.AddTick(tick);
      }
    }
    Chart built{aggregator.TakeCandles(), std::nullopt};
    HudTracker hud(Timeframes::M5, Es().TickSize, Es().TickValue());
    hud.Update(built.Candles);
    built.Hud =
        hud.Snapshot(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(kNow)), std::nullopt);
    return built;
  }();
  return chart;
}

struct Figures {
  double ClosedUs = 0;
  std::optional<double> LiveUs;  // none for indicators without a live part
};
std::map<std::string, Figures> figures;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void ComputeClosed(benchmark::State& state, const Indicator* indicator) {
  const Chart& chart = TheChart();
  const IndicatorInput input(chart.Candles, Es(), Timeframes::M5, chart.Hud);
  const auto settings = indicator->DefaultSettings();
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(indicator->ComputeClosed(input, settings));
    seconds += Seconds(start);
    count += 1;
  }
  figures[std::string(indicator->Key())].ClosedUs = seconds / static_cast<double>(count) * 1e6;
}

// One live update: the forming candle as it was, then one bought trade a tick above its high,
// taken by an aggregator as the engine takes it; only ComputeLive is timed.
void ComputeLive(benchmark::State& state, const Indicator* indicator) {
  const Chart& chart = TheChart();
  std::vector<FootprintCandle> candles = chart.Candles;
  const FootprintCandle forming = candles.back();
  const double tick = Es().TickSize;
  const auto settings = indicator->DefaultSettings();
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    FootprintAggregator live(tick, &Timeframes::M5);
    live.LoadHistory({forming});
    const double high = forming.High + tick;
    live.AddTick(Tick{kNow, high, 1, high - tick, high});
    if (live.Candles().size() != 1) {
      state.SkipWithError("the trade did not land in the forming candle");
      break;
    }
    candles.back() = live.Candles().back();
    const IndicatorInput input(candles, Es(), Timeframes::M5, chart.Hud);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(indicator->ComputeLive(input, settings));
    seconds += Seconds(start);
    count += 1;
  }
  figures[std::string(indicator->Key())].LiveUs = seconds / static_cast<double>(count) * 1e6;
}

// A long-window live part on the first `count` candles of the chart, the last of them forming: its
// cost must stay flat as the count grows.
struct LongWindowCase {
  std::string Key;
  vc::core::IndicatorSettings Settings;
  size_t Count = 0;
  std::string Variant = "(1000)";
};
std::map<std::string, double> long_window_us;

std::string NameOf(const LongWindowCase& c) {
  return c.Key + c.Variant + " " + std::to_string(c.Count);
}

void ComputeLongWindowLive(benchmark::State& state, const LongWindowCase& c) {
  const Chart& chart = TheChart();
  const std::vector<FootprintCandle> candles(chart.Candles.begin(),
                                             chart.Candles.begin() + static_cast<long>(c.Count));
  const IndicatorInput input(candles, Es(), Timeframes::M5, chart.Hud);
  const Indicator* indicator = IndicatorCatalog::All().Find(c.Key);
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(indicator->ComputeLive(input, c.Settings));
    seconds += Seconds(start);
    count += 1;
  }
  long_window_us[NameOf(c)] = seconds / static_cast<double>(count) * 1e6;
}

std::vector<LongWindowCase> LongWindowCases() {
  vc::core::MovingAverageSettings sma;
  sma.Period = 1000;
  vc::core::BollingerSettings bollinger;
  bollinger.Period = 1000;
  bollinger.OnlyWhenRanging = false;  // drawn whatever the HUD says
  std::vector<LongWindowCase> cases;
  for (const size_t count : {size_t{1250}, size_t{kPeriods}}) {
    cases.push_back({"sma", vc::core::IndicatorSettings::Of(sma), count});
    cases.push_back({"bollinger", vc::core::IndicatorSettings::Of(bollinger), count});
  }
  vc::core::ZiroduvaSettings ziroduva;
  ziroduva.LiquidityLookbackBars = 50000;
  cases.push_back(
      {"ziroduva", vc::core::IndicatorSettings::Of(ziroduva), kPeriods, "(lookback 50000)"});
  return cases;
}

// The ranges-and-breakouts indicator's closed part, and its two scans with the plain line search
// (the drawing, a small share of the work, is left out of the plain row).
struct RangesCase {
  double IndicatorMs = 0;
  double DirectMs = 0;
};
std::map<int, RangesCase> ranges_cases;

vc::core::RangeStrategySettings RangesSettings(int max_pattern_candles) {
  vc::core::RangeStrategySettings settings;
  settings.MaxPatternCandles = max_pattern_candles;
  return settings;
}

void RangesIndicator(benchmark::State& state, int max_pattern_candles) {
  const Chart& chart = TheChart();
  const IndicatorInput input(chart.Candles, Es(), Timeframes::M5, chart.Hud);
  const Indicator* indicator = IndicatorCatalog::All().Find("rangos_rupturas");
  const auto settings = vc::core::IndicatorSettings::Of(RangesSettings(max_pattern_candles));
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(indicator->ComputeClosed(input, settings));
    seconds += Seconds(start);
    count += 1;
  }
  ranges_cases[max_pattern_candles].IndicatorMs = seconds / static_cast<double>(count) * 1e3;
}

void RangesDirect(benchmark::State& state, int max_pattern_candles) {
  const Chart& chart = TheChart();
  const std::span<const FootprintCandle> closed(chart.Candles.data(), chart.Candles.size() - 1);
  const vc::core::RangeStrategySettings settings = RangesSettings(max_pattern_candles);
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(vc::core::RangeScanner::Scan(closed, settings, Es().TickSize));
    benchmark::DoNotOptimize(
        vc::core::PatternScanner::Scan(closed, settings, Es().TickSize, &vc::test::DirectBestLine));
    seconds += Seconds(start);
    count += 1;
  }
  ranges_cases[max_pattern_candles].DirectMs = seconds / static_cast<double>(count) * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  for (const auto& indicator : IndicatorCatalog::All()) {
    const std::string key(indicator->Key());
    benchmark::RegisterBenchmark(("closed/" + key).c_str(), ComputeClosed, indicator.get())
        ->Unit(benchmark::kMicrosecond);
    if (indicator->HasLivePart()) {
      benchmark::RegisterBenchmark(("live/" + key).c_str(), ComputeLive, indicator.get())
          ->Unit(benchmark::kMicrosecond);
    }
  }
  const std::vector<LongWindowCase> long_windows = LongWindowCases();
  for (const LongWindowCase& c : long_windows) {
    benchmark::RegisterBenchmark(("live/" + NameOf(c)).c_str(), ComputeLongWindowLive, c)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const int max_pattern_candles : {96, 500}) {
    const std::string suffix = "(MaxPatternCandles " + std::to_string(max_pattern_candles) + ")";
    benchmark::RegisterBenchmark(("closed/rangos_rupturas" + suffix).c_str(), RangesIndicator,
                                 max_pattern_candles)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("closed/rangos_rupturas plain line search" + suffix).c_str(),
                                 RangesDirect, max_pattern_candles)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(max_pattern_candles > 96 ? 1 : 5);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nIndicators with default settings, ES M5, %zu closed candles and a forming one\n",
              TheChart().Candles.size() - 1);
  std::printf("  %-18s %14s %14s\n", "indicator", "closed us", "live us");
  double live_total = 0;
  for (const auto& indicator : IndicatorCatalog::All()) {
    const auto found = figures.find(std::string(indicator->Key()));
    if (found == figures.end()) continue;  // filtered out
    const Figures& f = found->second;
    if (f.LiveUs) {
      live_total += *f.LiveUs;
      std::printf("  %-18s %14.1f %14.1f\n", found->first.c_str(), f.ClosedUs, *f.LiveUs);
    } else {
      std::printf("  %-18s %14.1f %14s\n", found->first.c_str(), f.ClosedUs, "-");
    }
  }
  std::printf("  all live updates   %29.1f us  (goal: under 5000 us)\n", live_total);
  std::printf("\nLong-window live parts by candle count (period 1000 flat as the count grows)\n");
  for (const auto& [name, us] : long_window_us)
    std::printf("  %-22s %10.1f us\n", name.c_str(), us);
  std::printf("\nrangos_rupturas closed over %zu M5 candles\n", TheChart().Candles.size() - 1);
  std::printf("  %-20s %12s %18s %8s %10s\n", "MaxPatternCandles", "ms", "plain search ms", "ratio",
              "goal ms");
  for (const auto& [max_pattern_candles, c] : ranges_cases) {
    std::printf("  %-20d %12.2f %18.2f %8.1f %10d\n", max_pattern_candles, c.IndicatorMs,
                c.DirectMs, c.IndicatorMs > 0 ? c.DirectMs / c.IndicatorMs : 0.0,
                max_pattern_candles > 96 ? 1000 : 33);
  }
  return 0;
}
