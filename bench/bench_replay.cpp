// The back-test engine over a seeded ES-like tick tape of 20 days of 1,000,000 trades (tick
// 0.25; a random walk with trend bursts, so strong order blocks form on M1), written with the
// tape writer into a private temporary folder: reading the day files, building the M1 candles
// with one worker and with all, the Strong OB signal search, the simulation with the default
// rules and a busy setting (trades in range per second and trades through the orders per
// second), and whole runs: one day cold and the 20 days warm after a strategy-only change.
// Goals: at least 10 million trades per second through the simulation, one day through it in
// under 0.1 s and end to end, cold, well under a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/replay/CandleSeries.h"
#include "core/replay/ReplayEngine.h"
#include "core/replay/ReplaySimulation.h"
#include "core/replay/SignalSet.h"
#include "core/replay/TickTape.h"
#include "core/replay/TickTapeWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace vc::core;

constexpr int kDays = 20;
constexpr int kTradesPerDay = 1'000'000;
constexpr double kTick = 0.25;
const CalendarDate kFirstDay{std::chrono::year(2025), std::chrono::month(3), std::chrono::day(3)};

CalendarDate DayAt(int k) {
  return CalendarDate{std::chrono::sys_days(kFirstDay) + std::chrono::days(k)};
}

// The tape folder, written once and removed at exit.
class Tape {
 public:
  Tape() {
    folder_ = (fs::temp_directory_path() /
               ("vc-bench-replay-" + std::to_string(getuid()) + "-" + std::to_string(getpid())))
                  .string();
    fs::create_directories(folder_);
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
    std::mt19937_64 random(20250303);
    std::uniform_real_distribution<double> unit(0, 1);
    double price = 5000;
    std::vector<Tick> ticks(kTradesPerDay);
    for (int k = 0; k < kDays; ++k) {
      const double start = static_cast<double>(DayStartUnixMilliseconds(DayAt(k)) / 1000);
      int direction = 0;
      for (int i = 0; i < kTradesPerDay; ++i) {
        if (i % 700 == 0) {  // about one minute: a burst one time in four
          const double roll = unit(random);
          direction = roll < 0.125 ? 1 : roll < 0.25 ? -1 : 0;
        }
        const double u = unit(random);
        const double up = direction == 0 ? 0.08 : direction > 0 ? 0.16 : 0.03;
        const double down = direction == 0 ? 0.08 : direction < 0 ? 0.16 : 0.03;
        if (u < up) {
          price += kTick;
        } else if (u < up + down) {
          price -= kTick;
        }
        ticks[static_cast<size_t>(i)] =
            Tick{start + i * 0.0864, price, static_cast<double>(1 + i % 5), {}, {}};
      }
      TickTapeWriter::Write(folder_, "ES", DayAt(k), ticks, kTick);
    }
  }
  ~Tape() {
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

const Tape& TheTape() {
  static const Tape tape;
  return tape;
}

ReplaySettings Settings(int days) {
  ReplaySettings settings;
  settings.TickFolder = TheTape().Folder();
  settings.Instrument = "ES";
  settings.From = kFirstDay;
  settings.To = DayAt(days - 1);
  settings.TickSize = kTick;
  settings.PointValue = 50;
  return settings;
}

ReplaySettings Busy(ReplaySettings settings) {
  settings.Strategy.MaxLiveOrders = 50;
  settings.Strategy.MaxIdleCandles = 500;
  settings.Strategy.Sessions = "0:00-24:00";
  settings.EntryThroughTicks = 0;
  return settings;
}

const CandleSeries& Series(int days) {
  static std::map<int, std::unique_ptr<CandleSeries>> cache;
  auto& series = cache[days];
  if (!series) {
    const TickTape tape(TheTape().Folder(), "ES");
    series = std::make_unique<CandleSeries>(
        CandleSeries::Build(tape, kFirstDay, DayAt(days - 1), 60, kTick, nullptr, {}));
  }
  return *series;
}

const SignalSet& Signals(int days) {
  static std::map<int, std::unique_ptr<SignalSet>> cache;
  auto& found = cache[days];
  if (!found) {
    found = std::make_unique<SignalSet>(
        SignalSet::Compute(Series(days), {}, SignalSet::WindowCandles, nullptr, {}));
  }
  return *found;
}

void BM_TickTapeRead(benchmark::State& state) {
  const TickTape tape(TheTape().Folder(), "ES");
  int64_t trades = 0;
  for (auto _ : state) {
    for (int k = 0; k < kDays; ++k) trades += tape.Read(DayAt(k))->Count();
  }
  state.counters["trades/s"] =
      benchmark::Counter(static_cast<double>(trades), benchmark::Counter::kIsRate);
}

void BM_CandleSeriesBuild(benchmark::State& state) {
  const TickTape tape(TheTape().Folder(), "ES");
  const WorkerPool pool(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CandleSeries::Build(tape, kFirstDay, DayAt(kDays - 1), 60, kTick, nullptr, {}, pool));
  }
  state.counters["workers"] = pool.Workers();
  state.counters["trades/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kDays * kTradesPerDay, benchmark::Counter::kIsRate);
}

void BM_SignalSetCompute(benchmark::State& state) {
  const CandleSeries& series = Series(kDays);
  for (auto _ : state) {
    benchmark::DoNotOptimize(SignalSet::Compute(series, {}, SignalSet::WindowCandles, nullptr, {}));
  }
  state.counters["candles/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * series.Count(), benchmark::Counter::kIsRate);
}

void BM_Simulate(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  const bool busy = state.range(1) != 0;
  const ReplaySettings settings = busy ? Busy(Settings(days)) : Settings(days);
  const CandleSeries& series = Series(days);
  const SignalSet& signal_set = Signals(days);
  // The days in memory, so the figure is the simulation's, not the disk's.
  const TickTape tape(TheTape().Folder(), "ES");
  std::vector<TickDay> loaded;
  for (CalendarDate day : series.Days()) loaded.push_back(*tape.Read(day));
  int64_t examined = 0;
  ReplayResult result;
  for (auto _ : state) {
    ReplaySimulation simulation(
        series, signal_set, settings,
        [&](int32_t k) { return std::optional<TickDay>(loaded[static_cast<size_t>(k)]); }, nullptr,
        {});
    result = simulation.Run();
    examined += simulation.TradesExamined();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["trades in range/s"] =
      benchmark::Counter(runs * days * kTradesPerDay, benchmark::Counter::kIsRate);
  state.counters["trades through OnTick/s"] =
      benchmark::Counter(static_cast<double>(examined), benchmark::Counter::kIsRate);
  state.counters["placed"] = result.Counters.OrdersPlaced;
  state.counters["trades"] = result.Stats.Trades;
}

void BM_RunOneDayCold(benchmark::State& state) {
  for (auto _ : state) {
    ReplayEngine engine;
    benchmark::DoNotOptimize(engine.Run(Settings(1), nullptr, {}));
  }
}

void BM_RunWarmAfterAStrategyChange(benchmark::State& state) {
  ReplayEngine engine;
  ReplaySettings settings = Settings(kDays);
  engine.Run(settings, nullptr, {});
  for (auto _ : state) {
    settings.Strategy.RiskReward = settings.Strategy.RiskReward == 1 ? 1.5 : 1;
    benchmark::DoNotOptimize(engine.Run(settings, nullptr, {}));
  }
  state.counters["trades in range/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kDays * kTradesPerDay, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TickTapeRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CandleSeriesBuild)
    ->Arg(1)
    ->Arg(WorkerPool::DefaultWorkerCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_SignalSetCompute)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Simulate)
    ->ArgNames({"days", "busy"})
    ->Args({1, 0})
    ->Args({kDays, 0})
    ->Args({kDays, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_RunOneDayCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RunWarmAfterAStrategyChange)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
