// Speed of the local stores: recording trades through the tick recorder, reading one day of
// trades back, and the footprint loader over ten days with an empty (cold) and a filled (warm)
// candle cache. Goals: at least 500,000 trades per second saved, a day read in under 0.5 s.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "storage/FootprintCandleLoader.h"
#include "storage/TickRecorder.h"
#include "storage/TickStore.h"

namespace {

using vc::core::Tick;
using vc::storage::TickStore;

constexpr int kTrades = 1'000'000;
constexpr int kFirstDayTrades = 500'000;
constexpr int kDays = 10;
constexpr double kDay = 86400;
constexpr double kStart = 1'735'768'800;  // a Thursday 18:00 in New York

struct Figures {
  double save_rate = 0;
  double day_rate = 0;
  double day_seconds = 0;
  double cold_seconds = 0;
  double warm_seconds = 0;
  size_t day_trades = 0;
  size_t candles = 0;
};

Figures figures;
QTemporaryDir folder;
std::shared_ptr<TickStore> store;

// 500,000 trades on the first day and the other 500,000 spread over the nine days after it,
// as a random walk on a 0.25 grid with the quote around each trade.
std::vector<Tick> MakeTrades() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> step(-1, 1);
  std::uniform_int_distribution<int> size(1, 10);
  std::vector<Tick> trades;
  trades.reserve(kTrades);
  double price = 6000;
  const int later_per_day = (kTrades - kFirstDayTrades) / (kDays - 1);
  for (int day = 0; day < kDays; ++day) {
    const int count =
        day == 0 ? kFirstDayTrades
                 : (day == kDays - 1 ? kTrades - kFirstDayTrades - later_per_day * (kDays - 2)
                                     : later_per_day);
    const double spacing = (kDay - 3600) / count;
    for (int i = 0; i < count; ++i) {
      price += 0.25 * step(random);
      trades.push_back(Tick{kStart + day * kDay + i * spacing, price,
                            static_cast<double>(size(random)), price - 0.25, price});
    }
  }
  return trades;
}

double Seconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

void BM_SaveThroughRecorder(benchmark::State& state) {
  const std::vector<Tick> trades = MakeTrades();
  for (auto _ : state) {
    store = std::make_shared<TickStore>(QDir(folder.path()).filePath("ticks.sqlite").toStdString());
    const auto start = std::chrono::steady_clock::now();
    {
      vc::storage::TickRecorder recorder(store, "ES", std::chrono::minutes(10));
      recorder.Release();
      for (const Tick& trade : trades) recorder.Enqueue(trade);
    }  // disposing waits for the last flush
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(seconds);
    figures.save_rate = kTrades / seconds;
  }
  state.counters["trades_per_s"] = figures.save_rate;
}

void BM_LoadOneDay(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Tick> day = store->Load("ES", kStart, kStart + kDay);
    figures.day_seconds = Seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(figures.day_seconds);
    figures.day_trades = day.size();
    figures.day_rate = static_cast<double>(day.size()) / figures.day_seconds;
  }
  state.counters["trades"] = static_cast<double>(figures.day_trades);
  state.counters["trades_per_s"] = figures.day_rate;
}

void LoadTenDays(benchmark::State& state, double& seconds) {
  vc::core::Instrument instrument;
  instrument.Symbol = "ES";
  instrument.TickSize = 0.25;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto candles = vc::storage::FootprintCandleLoader::Load(
        *store, instrument, vc::core::Timeframes::M5, kStart, kStart + kDays * kDay);
    seconds = Seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(seconds);
    figures.candles = candles.size();
  }
  state.counters["candles"] = static_cast<double>(figures.candles);
}

void BM_LoaderColdCache(benchmark::State& state) { LoadTenDays(state, figures.cold_seconds); }
void BM_LoaderWarmCache(benchmark::State& state) { LoadTenDays(state, figures.warm_seconds); }

// Each step depends on the one before, so each runs once, in this order.
BENCHMARK(BM_SaveThroughRecorder)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneDay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderColdCache)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderWarmCache)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("Recorder save: %.0f trades/s (goal >= 500000)\n", figures.save_rate);
  std::printf("Load one day: %zu trades in %.3f s, %.0f trades/s (goal < 0.5 s)\n",
              figures.day_trades, figures.day_seconds, figures.day_rate);
  std::printf("Footprint loader, %d days M5 (%zu candles): cold %.3f s, warm %.3f s\n", kDays,
              figures.candles, figures.cold_seconds, figures.warm_seconds);
  return 0;
}
