// Aggregates 20 million synthetic ES-like trades into M1 and H4 footprint candles and compares
// the cost per trade with a minimal baseline: buy and sell volume per tick offset in a flat array
// per candle, classified against the quote only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/marketdata/FootprintAggregator.h"
#include "core/marketdata/PriceMath.h"

namespace {

using vc::core::FootprintAggregator;
using vc::core::Tick;
using vc::core::Timeframe;
using vc::core::Timeframes;

constexpr double kTick = 0.25;
constexpr size_t kTotalTrades = 20'000'000;
constexpr size_t kBlockTrades = 1'000'000;  // replayed with shifted times to save memory
constexpr double kStart = 1'736'899'200;    // 2025-01-15 00:00 UTC

// One block of trades: a random walk on the tick grid with a one-tick spread, about a thousand
// trades a minute, most of them at the bid or the ask, sizes of 1 to 20 with a long tail.
struct Block {
  std::vector<Tick> trades;
  // Shift in seconds between two replays of the block; set once all trades are made.
  double duration = 0;
};

// Built on the first call and then shared by all the benchmarks, so the aggregator and the
// baseline see the same trades.
const Block& TheBlock() {
  static const Block block = [] {
    Block b;
    b.trades.reserve(kBlockTrades);
    std::mt19937_64 rng(20250115);
    double mid_ticks = 6800 / kTick;
    double t = kStart;
    for (size_t i = 0; i < kBlockTrades; ++i) {
      t += static_cast<double>(rng() % 120'000) / 1'000'000.0;  // mean 60 ms
      const uint64_t r = rng();
      // Separate bits of one draw decide separate things: the low three move the mid in one trade
      // of eight, bit 8 gives the direction.
      if (r % 8 == 0) mid_ticks += (r & 0x100) ? 1 : -1;
      const double bid = mid_ticks * kTick;
      const double ask = bid + kTick;
      // 0 to 4 trade at the ask, 5 to 8 at the bid, and 9 halfway between them, off the tick grid.
      const uint64_t where = (r >> 12) % 10;
      const double price = where < 5 ? ask : (where < 9 ? bid : bid + kTick / 2);
      const double size = (r >> 20) % 50 == 0 ? static_cast<double>(20 + (r >> 30) % 200)
                                              : static_cast<double>(1 + (r >> 30) % 20);
      b.trades.push_back(Tick{t, price, size, bid, ask});
    }
    // The extra second puts the next replay's first trade after this one's last, so time never
    // runs backwards.
    b.duration = t - kStart + 1;
    return b;
  }();
  return block;
}

// Runs the block 20 times, moving each pass later by one more duration, and hands the sink one
// trade at a time.
template <typename Sink>
void Replay(Sink&& sink) {
  const Block& block = TheBlock();
  for (size_t done = 0, rep = 0; done < kTotalTrades; ++rep) {
    const double shift = static_cast<double>(rep) * block.duration;
    for (size_t i = 0; i < block.trades.size() && done < kTotalTrades; ++i, ++done) {
      // A copy, because the block is shared and must keep its unshifted times.
      Tick tick = block.trades[i];
      tick.Timestamp += shift;
      sink(tick);
    }
  }
}

// The baseline candle: buy and sell volume in a flat array of tick offsets, re-centred when a
// price falls outside it.
struct FlatCandle {
  double open_time = 0;
  // Tick number of index 0 in both arrays, which always have the same size.
  int32_t base = 0;
  std::vector<double> buy;
  std::vector<double> sell;

  void Add(int32_t ticks, double size, bool is_buy) {
    // Widened before subtracting, so distant prices can't overflow 32 bits.
    int64_t offset = static_cast<int64_t>(ticks) - base;
    if (offset < 0 || offset >= static_cast<int64_t>(buy.size())) {
      Grow(ticks);
      offset = static_cast<int64_t>(ticks) - base;
    }
    (is_buy ? buy : sell)[static_cast<size_t>(offset)] += size;
  }

  // Example: a first trade at tick 27200 gives 65 slots with base 27168. Tick 27233 is then one
  // past the end, so low is 27168, high 27233 and margin 32: 130 slots with base 27136, and old
  // index 0 moves to 32.
  void Grow(int32_t ticks) {
    const int32_t low = buy.empty() ? ticks : std::min(ticks, base);
    const int32_t high =
        buy.empty() ? ticks : std::max(ticks, base + static_cast<int32_t>(buy.size()) - 1);
    // Growing by half the span on each side keeps reallocations rare as a candle widens.
    const int32_t margin = std::max(32, (high - low) / 2);
    std::vector<double> new_buy(static_cast<size_t>(high - low + 1 + 2 * margin));
    std::vector<double> new_sell(new_buy.size());
    for (size_t i = 0; i < buy.size(); ++i) {
      // Needs the old base, so base may change only after this loop.
      new_buy[static_cast<size_t>(base + static_cast<int32_t>(i) - (low - margin))] = buy[i];
      new_sell[static_cast<size_t>(base + static_cast<int32_t>(i) - (low - margin))] = sell[i];
    }
    base = low - margin;
    buy.swap(new_buy);
    sell.swap(new_sell);
  }
};

// Keyed by "aggregator" or "baseline" plus the timeframe code; main reads it after the run.
std::map<std::string, double> ns_per_trade;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_Aggregator(benchmark::State& state, const Timeframe* timeframe) {
  // Generates the trades before the clock starts.
  TheBlock();
  for (auto _ : state) {
    FootprintAggregator aggregator(kTick, timeframe);
    const auto start = std::chrono::steady_clock::now();
    Replay([&](const Tick& tick) { aggregator.TryAddTick(tick); });
    const double seconds = Seconds(start);
    benchmark::DoNotOptimize(aggregator.Candles().size());
    ns_per_trade["aggregator " + std::string(timeframe->Code)] = seconds * 1e9 / kTotalTrades;
    state.counters["candles"] = static_cast<double>(aggregator.Candles().size());
    state.counters["ns_per_trade"] = seconds * 1e9 / kTotalTrades;
  }
}

void BM_Baseline(benchmark::State& state, const Timeframe* timeframe) {
  TheBlock();
  const double seconds_per_bar = timeframe->Seconds;
  for (auto _ : state) {
    std::vector<FlatCandle> candles;
    const auto start = std::chrono::steady_clock::now();
    Replay([&](const Tick& tick) {
      // Rounds down to the bar's start: with 60-second bars, 61.5 s after kStart gives kStart +
      // 60.
      const double open_time = tick.Timestamp - std::fmod(tick.Timestamp, seconds_per_bar);
      const int32_t ticks = vc::core::PriceMath::PriceToTicks(tick.Price, kTick);
      // Looking at the last candle alone is enough because the replayed times never decrease.
      if (candles.empty() || candles.back().open_time != open_time) {
        candles.emplace_back();
        candles.back().open_time = open_time;
      }
      // Anything below the ask counts as a sell, midpoint trades and trades without an ask
      // included.
      candles.back().Add(ticks, tick.Size, tick.Ask && tick.Price >= *tick.Ask);
    });
    const double seconds = Seconds(start);
    benchmark::DoNotOptimize(candles.size());
    ns_per_trade["baseline " + std::string(timeframe->Code)] = seconds * 1e9 / kTotalTrades;
    state.counters["candles"] = static_cast<double>(candles.size());
    state.counters["ns_per_trade"] = seconds * 1e9 / kTotalTrades;
  }
}

// One iteration is enough, since it already replays all 20 million trades.
BENCHMARK_CAPTURE(BM_Aggregator, M1, &Timeframes::M1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Baseline, M1, &Timeframes::M1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Aggregator, H4, &Timeframes::H4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Baseline, H4, &Timeframes::H4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nFootprint aggregation of %zu trades (goal: at most 2x the baseline)\n",
              kTotalTrades);
  for (const char* code : {"M1", "H4"}) {
    const std::string tf(code);
    // A benchmark filter may have left one side out; count() checks without inserting a zero that
    // would spoil the ratio.
    if (!ns_per_trade.count("aggregator " + tf) || !ns_per_trade.count("baseline " + tf)) continue;
    const double ours = ns_per_trade["aggregator " + tf];
    const double base = ns_per_trade["baseline " + tf];
    std::printf("  %-3s aggregator %6.2f ns/trade   baseline %6.2f ns/trade   ratio %.2f\n", code,
                ours, base, ours / base);
  }
  return 0;
}
