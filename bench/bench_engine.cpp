// Posts 5 million trades into one chart engine and measures trades per second until the last of
// them is published, once in batches of 5000 (how the simulated and replay feeds post) and once
// trade by trade (how live feeds post). Then measures one publication with 50 and with 5000
// closed candles: its cost must not grow with the number of closed candles, since they are
// frozen once and shared.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/marketdata/ChartEngine.h"

namespace {

using vc::core::ChartEngine;
using vc::core::ChartSnapshotPtr;
using vc::core::FootprintCandle;
using vc::core::Instruments;
using vc::core::Tick;
using vc::core::Timeframes;

constexpr size_t kTotalTrades = 5'000'000;
constexpr size_t kBatch = 5000;
constexpr double kTick = 0.25;
constexpr double kStart = 1'736'899'200;  // 2025-01-15 00:00 UTC

// A random walk on the tick grid with a one-tick spread, about a thousand trades a minute, so
// the 5 million trades fill some 5000 one-minute candles.
const std::vector<Tick>& Trades() {
  static const std::vector<Tick> trades = [] {
    std::vector<Tick> out;
    out.reserve(kTotalTrades);
    std::mt19937_64 rng(7);
    double mid_ticks = 6000 / kTick;
    double t = kStart;
    for (size_t i = 0; i < kTotalTrades; ++i) {
      t += static_cast<double>(rng() % 120'000) / 1'000'000.0;
      const uint64_t r = rng();
      if (r % 8 == 0) mid_ticks += (r & 0x100) ? 1 : -1;
      const double bid = mid_ticks * kTick;
      const double ask = bid + kTick;
      out.push_back(
          Tick{t, (r >> 12) % 2 ? ask : bid, static_cast<double>(1 + (r >> 30) % 20), bid, ask});
    }
    return out;
  }();
  return trades;
}

std::map<std::string, double> figures;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

ChartSnapshotPtr Flush(ChartEngine& engine) {
  QFuture<ChartSnapshotPtr> future = engine.FlushAsync();
  future.waitForFinished();
  return future.result();
}

void BM_TradesInBatches(benchmark::State& state) {
  const std::vector<Tick>& trades = Trades();
  for (auto _ : state) {
    ChartEngine engine(Instruments::Get("ES"), Timeframes::M1, 33);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < trades.size(); i += kBatch) {
      engine.PostTicks(std::make_shared<const std::vector<Tick>>(
          trades.begin() + static_cast<std::ptrdiff_t>(i),
          trades.begin() + static_cast<std::ptrdiff_t>(std::min(i + kBatch, trades.size()))));
    }
    const ChartSnapshotPtr last = Flush(engine);
    const double seconds = Seconds(start);
    figures["batches"] = kTotalTrades / seconds;
    state.counters["trades_per_second"] = kTotalTrades / seconds;
    state.counters["candles"] = last->Candles.Count();
  }
}

void BM_TradesOneByOne(benchmark::State& state) {
  const std::vector<Tick>& trades = Trades();
  for (auto _ : state) {
    ChartEngine engine(Instruments::Get("ES"), Timeframes::M1, 33);
    const auto start = std::chrono::steady_clock::now();
    for (const Tick& trade : trades) engine.PostTick(trade);
    const ChartSnapshotPtr last = Flush(engine);
    const double seconds = Seconds(start);
    figures["single"] = kTotalTrades / seconds;
    state.counters["trades_per_second"] = kTotalTrades / seconds;
    state.counters["candles"] = last->Candles.Count();
  }
}

// One publication: a trade in the forming candle, then a flush that publishes it, with the
// given number of closed candles behind it. The interval is long, so only the flush publishes.
void BM_Publication(benchmark::State& state) {
  const int closed = static_cast<int>(state.range(0));
  ChartEngine engine(Instruments::Get("ES"), Timeframes::M1, 3'600'000);
  std::vector<FootprintCandle> history;
  for (int i = 0; i <= closed; ++i) {
    FootprintCandle candle(kStart + 60.0 * i, 6000, 6002, 5998, 6001, kTick);
    for (int level = 0; level < 16; ++level) candle.AddLevelVolume(23992 + level, 5, 4);
    history.push_back(std::move(candle));
  }
  engine.PostHistory(std::move(history));
  Flush(engine);  // the closed candles are frozen here, once
  auto trade = std::make_shared<const std::vector<Tick>>(
      1, Tick{kStart + 60.0 * closed + 1, 6000, 1, 5999.75, 6000});
  double total = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.PostTicks(trade);
    benchmark::DoNotOptimize(Flush(engine));
    total += Seconds(start);
    ++count;
  }
  figures["publication " + std::to_string(closed)] = total / static_cast<double>(count) * 1e6;
}

BENCHMARK(BM_TradesInBatches)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TradesOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Publication)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nChart engine, %zu trades (goal: at least 5 million trades per second)\n",
              kTotalTrades);
  if (figures.count("batches")) {
    std::printf("  in batches of %zu   %6.2f million trades/s until published\n", kBatch,
                figures["batches"] / 1e6);
  }
  if (figures.count("single")) {
    std::printf("  one by one            %6.2f million trades/s until published\n",
                figures["single"] / 1e6);
  }
  std::printf(
      "One publication, trade and flush round trip (goal: no growth with closed candles)\n");
  for (const char* closed : {"50", "5000"}) {
    const std::string key = std::string("publication ") + closed;
    if (figures.count(key)) {
      std::printf("  %4s closed candles   %8.1f us\n", closed, figures[key]);
    }
  }
  return 0;
}
