// The structure trackers of one chart: the HUD tracker and the CRT trend history on an M1 chart
// with 20,000 closed candles, timed when one more candle closes (the cost every publication with
// a new candle pays) and when the whole list is fed again (after a history load or a reset); and
// the CRT setups that every publication recomputes over the newest 100 and all 20,000 candles.
// Then the structure indicators that recompute from the whole list, over 20,000 footprint
// candles of about 30 levels: the live parts of the order blocks, which rerun at every new high
// or low of the forming candle, and the closed parts of the range detector in each of its modes
// and of the BOS pullback engine, which rerun at every candle close; and the SMC indicator's closed
// part over 20,000 M5 candles, which also reruns at every candle close.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/indicators/IndicatorInput.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/BosPullbackIndicator.h"
#include "core/structure/CrtPattern.h"
#include "core/structure/HudTracker.h"
#include "core/structure/RangeDetectorIndicator.h"
#include "core/structure/SmcIndicator.h"
#include "core/structure/StrongObIndicator.h"
#include "core/structure/SwingObIndicator.h"
#include "core/structure/TrendHistory.h"

namespace {

std::atomic<int64_t> allocations{0};

}  // namespace

// Counts allocations, so the figures show whether a closed candle allocates.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using vc::core::CrtPattern;
using vc::core::FootprintCandle;
using vc::core::HudTracker;
using vc::core::Timeframes;
using vc::core::TrendHistory;

constexpr int kClosed = 20'000;
constexpr int kExtra = 100'000;  // candles that close one by one before the trackers start over
constexpr double kTick = 0.25;
constexpr double kStart = 1'736'899'200;  // 2025-01-15 00:00 UTC

// A random walk of M1 candles on the tick grid, a few ticks of range each.
const std::vector<FootprintCandle>& Candles() {
  static const std::vector<FootprintCandle> candles = [] {
    std::vector<FootprintCandle> out;
    out.reserve(kClosed + kExtra + 1);
    std::mt19937_64 rng(5);
    int64_t close_ticks = 24'000;
    for (int i = 0; i < kClosed + kExtra + 1; ++i) {
      const int64_t open_ticks = close_ticks;
      close_ticks += static_cast<int64_t>(rng() % 13) - 6;
      const int64_t high = std::max(open_ticks, close_ticks) + static_cast<int64_t>(rng() % 4);
      const int64_t low = std::min(open_ticks, close_ticks) - static_cast<int64_t>(rng() % 4);
      out.emplace_back(kStart + 60.0 * i, open_ticks * kTick, high * kTick, low * kTick,
                       close_ticks * kTick, kTick);
    }
    return out;
  }();
  return candles;
}

std::map<std::string, double> figures;

constexpr int kFootprintCandles = 20'000;

// A random walk of M1 footprint candles of about 30 levels each, every level with volume bought
// at the ask and sold at the bid, the last candle forming.
const std::vector<FootprintCandle>& FootprintCandles() {
  static const std::vector<FootprintCandle> candles = [] {
    std::vector<FootprintCandle> out;
    out.reserve(kFootprintCandles);
    std::mt19937_64 rng(11);
    int64_t close_ticks = 24'000;
    for (int i = 0; i < kFootprintCandles; ++i) {
      const int64_t open_ticks = close_ticks;
      close_ticks += static_cast<int64_t>(rng() % 41) - 20;
      const int64_t high = std::max(open_ticks, close_ticks) + static_cast<int64_t>(rng() % 16);
      const int64_t low = std::min(open_ticks, close_ticks) - static_cast<int64_t>(rng() % 16);
      FootprintCandle& candle =
          out.emplace_back(kStart + 60.0 * i, open_ticks * kTick, high * kTick, low * kTick,
                           close_ticks * kTick, kTick);
      for (int64_t level = low; level <= high; ++level) {
        candle.AddLevelVolume(static_cast<int32_t>(level), static_cast<double>(rng() % 40),
                              static_cast<double>(rng() % 40));
      }
    }
    return out;
  }();
  return candles;
}

double AverageLevels() {
  double levels = 0;
  for (const FootprintCandle& candle : FootprintCandles()) {
    levels += static_cast<double>(candle.Levels().size());
  }
  return levels / static_cast<double>(FootprintCandles().size());
}

// Times one computation over the footprint candles and keeps its mean in milliseconds.
template <typename Compute>
void TimeComputation(benchmark::State& state, const std::string& figure, Compute compute) {
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(compute());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    count += 1;
  }
  figures[figure] = seconds / static_cast<double>(count) * 1e3;
}

const vc::core::IndicatorInput& FootprintInput() {
  static const vc::core::IndicatorInput input(FootprintCandles(), *vc::core::Instruments::Get("ES"),
                                              Timeframes::M1);
  return input;
}

void BM_SwingObLive(benchmark::State& state) {
  const vc::core::SwingObIndicator indicator;
  vc::core::SwingObSettings settings;
  settings.DetectHidden = true;
  TimeComputation(state, "swing_ob live ms", [&] {
    return indicator.ComputeLive(FootprintInput(), vc::core::IndicatorSettings::Of(settings));
  });
}

void BM_StrongObLive(benchmark::State& state) {
  const vc::core::StrongObIndicator indicator;
  const auto settings = vc::core::IndicatorSettings::Of(vc::core::StrongObSettings{});
  TimeComputation(state, "strong_ob live ms",
                  [&] { return indicator.ComputeLive(FootprintInput(), settings); });
}

// The chart's list with `closed` closed candles and the forming one behind them.
std::span<const FootprintCandle> ChartList(int closed) {
  return std::span(Candles()).first(static_cast<size_t>(closed) + 1);
}

void Feed(HudTracker& hud, TrendHistory& trend, std::span<const FootprintCandle> list) {
  hud.Update(list);
  trend.Update(list, static_cast<int>(list.size()) - 1);
}

void BM_RangeDetectorClosed(benchmark::State& state, const char* mode) {
  const vc::core::RangeDetectorIndicator indicator;
  vc::core::RangeDetectorSettings settings;
  settings.DetectionMode = mode;
  settings.ShowBands = true;
  TimeComputation(state, std::string("range_detector ") + mode + " ms", [&] {
    return indicator.ComputeClosed(FootprintInput(), vc::core::IndicatorSettings::Of(settings));
  });
}

void BM_BosEngine(benchmark::State& state) {
  const std::span<const FootprintCandle> closed =
      std::span(FootprintCandles()).first(FootprintCandles().size() - 1);
  const vc::core::BosPullbackSettings settings;
  TimeComputation(state, "bos engine ms", [&] {
    return vc::core::BosPullbackIndicator::Engine(closed, kTick, settings).Run().size();
  });
}

// 20,000 closed M5 candles of the random walk and the forming one.
const vc::core::IndicatorInput& M5Input() {
  static const std::vector<FootprintCandle> candles = [] {
    std::vector<FootprintCandle> out;
    for (int i = 0; i <= kClosed; ++i) {
      const FootprintCandle& c = Candles()[static_cast<size_t>(i)];
      out.emplace_back(kStart + 300.0 * i, c.Open, c.High, c.Low, c.Close, kTick);
    }
    return out;
  }();
  static const vc::core::IndicatorInput input(candles, *vc::core::Instruments::Get("ES"),
                                              Timeframes::M5);
  return input;
}

void BM_SmcClosed(benchmark::State& state) {
  const vc::core::SmcIndicator indicator;
  vc::core::SmcSettings settings;
  settings.ShowSwingPoints = true;
  settings.ShowDaily = settings.ShowWeekly = settings.ShowMonthly = true;
  settings.ShowZones = true;
  TimeComputation(state, "smc closed ms", [&] {
    return indicator.ComputeClosed(M5Input(), vc::core::IndicatorSettings::Of(settings));
  });
}

void BM_OneClosedCandle(benchmark::State& state) {
  HudTracker hud(Timeframes::M1, kTick, 12.5);
  TrendHistory trend(Timeframes::M1);
  Feed(hud, trend, ChartList(kClosed));
  int closed = kClosed;
  int64_t timed = 0;
  int64_t allocated = 0;
  double seconds = 0;
  for (auto _ : state) {
    if (closed == kClosed + kExtra) {
      state.PauseTiming();
      Feed(hud, trend, ChartList(kClosed));  // shorter: both start over
      closed = kClosed;
      state.ResumeTiming();
    }
    closed += 1;
    const int64_t before = allocations.load(std::memory_order_relaxed);
    const auto start = std::chrono::steady_clock::now();
    Feed(hud, trend, ChartList(closed));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocated += allocations.load(std::memory_order_relaxed) - before;
    timed += 1;
  }
  benchmark::DoNotOptimize(trend.Count());
  figures["closed candle us"] = seconds / static_cast<double>(timed) * 1e6;
  figures["closed candle allocations"] =
      static_cast<double>(allocated) / static_cast<double>(timed);
}

void BM_Rebuild(benchmark::State& state) {
  const std::span<const FootprintCandle> list = ChartList(kClosed);
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    HudTracker hud(Timeframes::M1, kTick, 12.5);
    TrendHistory trend(Timeframes::M1);
    Feed(hud, trend, list);
    benchmark::DoNotOptimize(trend.Count());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    count += 1;
  }
  figures["rebuild ms"] = seconds / static_cast<double>(count) * 1e3;
}

// CRT setups of a chart of 20,000 candles examining the newest state.range(0) of them.
void BM_CrtPatterns(benchmark::State& state) {
  const auto lookback = static_cast<int>(state.range(0));
  const std::span<const FootprintCandle> list = std::span(Candles()).first(kClosed);
  double seconds = 0;
  int64_t count = 0;
  size_t setups = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto results = CrtPattern::ComputePatterns(list, kTick, 1.5, lookback, nullptr);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    setups = results.size();
    benchmark::DoNotOptimize(results.data());
    count += 1;
  }
  figures["crt ms " + std::to_string(lookback)] = seconds / static_cast<double>(count) * 1e3;
  figures["crt setups " + std::to_string(lookback)] = static_cast<double>(setups);
}

BENCHMARK(BM_OneClosedCandle)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrtPatterns)->Arg(100)->Arg(kClosed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwingObLive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrongObLive)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RangeDetectorClosed, candles, "candles")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RangeDetectorClosed, visual, "visual")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RangeDetectorClosed, adx, "adx")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BosEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmcClosed)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nHUD tracker and trend history, M1 chart with %d closed candles\n", kClosed);
  if (figures.count("closed candle us")) {
    std::printf("  one closed candle   %8.3f us  (goal: under 2 us), %.3f allocations\n",
                figures["closed candle us"], figures["closed candle allocations"]);
  }
  if (figures.count("rebuild ms")) {
    std::printf("  full rebuild        %8.3f ms  (goal: under 20 ms)\n", figures["rebuild ms"]);
  }
  for (const int lookback : {100, kClosed}) {
    const std::string key = std::to_string(lookback);
    if (!figures.count("crt ms " + key)) continue;
    std::printf("  CRT setups, lookback %-6d %8.3f ms  (goal: under 1 ms), %.0f setups\n", lookback,
                figures["crt ms " + key], figures["crt setups " + key]);
  }
  std::printf("\nStructure indicators over %d footprint candles of %.1f levels on average\n",
              kFootprintCandles, AverageLevels());
  const auto print = [](const char* name, const std::string& figure, const char* goal) {
    if (figures.count(figure)) {
      std::printf("  %-32s %8.3f ms  (goal: under %s)\n", name, figures[figure], goal);
    }
  };
  print("swing_ob live part (hidden on)", "swing_ob live ms", "5 ms");
  print("strong_ob live part", "strong_ob live ms", "5 ms");
  for (const char* mode : {"candles", "visual", "adx"}) {
    const std::string figure = std::string("range_detector ") + mode + " ms";
    print(("range_detector closed, " + std::string(mode)).c_str(), figure, "10 ms");
  }
  print("BOS pullback engine", "bos engine ms", "5 ms");
  std::printf("\nSMC indicator over %d closed M5 candles, every element drawn\n", kClosed);
  print("smc closed part", "smc closed ms", "10 ms");
  return 0;
}
