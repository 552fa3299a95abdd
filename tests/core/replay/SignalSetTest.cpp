/*
 * Checks the block search over a whole candle series, which is split into chunks that run in
 * parallel. Every candle must get the signals that a window of up to 150 candles ending on it
 * would give, wherever the chunk borders lie. One test swaps in a detector that records its
 * windows; another runs the real detector and compares the result with a plain loop over all
 * windows. Walk supplies repeatable candles for both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/replay/SignalSet.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;

// n one-minute candles of a seeded walk in whole ticks, with trend bursts so blocks form.
CandleSeries Walk(int32_t n, uint32_t seed = 7) {
  // The output of mt19937 is fixed by the standard and is reduced with % rather than a
  // distribution, so a seed gives the same walk on every platform.
  std::mt19937 random(seed);
  std::vector<double> times;
  std::vector<int32_t> open, high, low, close, day, first;
  int32_t price = 20000;
  int32_t trend = 0;
  for (int32_t i = 0; i < n; ++i) {
    // For 40 candles the trend is −1, 0 or 1. A rising one moves each close by 6 − 4 to 6 + 4
    // ticks, so all its bodies point up.
    if (i % 40 == 0) trend = static_cast<int32_t>(random() % 3) - 1;
    const int32_t o = price;
    const int32_t c = o + trend * 6 + static_cast<int32_t>(random() % 9) - 4;
    times.push_back(1741910400.0 + 60.0 * i);
    open.push_back(o);
    close.push_back(c);
    high.push_back(std::max(o, c) + static_cast<int32_t>(random() % 3));
    low.push_back(std::min(o, c) - static_cast<int32_t>(random() % 3));
    day.push_back(0);
    first.push_back(i);
    // Each candle opens at the previous close, so the walk has no gaps.
    price = c;
  }
  return CandleSeries(60, kTick, {CalendarDate{}}, times, open, high, low, close, day, first);
}

// What the stand-in detector saw: each window's first and last open time and its length.
struct Window {
  double First;
  double Last;
  size_t Size;
};
// The detector is a plain function called from several worker threads, so what it records lives in
// globals behind this lock.
std::mutex windows_lock;
std::vector<Window> windows;

// Records the window and reports a block on its third-to-last candle: the planner keeps it as
// confirmed on the newest candle.
std::vector<SwingOrderBlock> Recording(std::span<const FootprintCandle> candles,
                                       const StrongObSettings&) {
  {
    std::lock_guard lock(windows_lock);
    windows.push_back({candles.front().OpenTime, candles.back().OpenTime, candles.size()});
  }
  // Without this check the unsigned size() − 3 would wrap round for short windows.
  if (candles.size() < 3) return {};
  SwingOrderBlock block;
  block.StartTime = candles[candles.size() - 3].OpenTime;
  return {block};
}

// Inverse of the open times in Walk: 60 seconds per candle from the same start.
int32_t IndexOf(double open_time) { return static_cast<int32_t>((open_time - 1741910400.0) / 60); }

TEST(SignalSetTest, NoCandlesGiveNothingAndNoProgress) {
  std::vector<ReplayProgress> reports;
  const SignalSet set =
      SignalSet::Compute(Walk(0), {}, SignalSet::WindowCandles,
                         [&](const ReplayProgress& p) { reports.push_back(p); }, {});
  EXPECT_TRUE(set.ByCandle().empty());
  EXPECT_TRUE(reports.empty());
}

TEST(SignalSetTest, ChunksReadTheWindowBeforeThemAndMapIndicesToTheSeries) {
  // The records are global, so entries from an earlier search must go before the count is checked.
  windows.clear();
  std::mutex reports_lock;
  std::vector<std::string> reports;
  const SignalSet set = SignalSet::Compute(
      Walk(4001), {}, SignalSet::WindowCandles,
      [&](const ReplayProgress& p) {
        std::lock_guard lock(reports_lock);
        reports.push_back(p.Message);
      },
      {}, WorkerPool(2), &Recording);
  // The two chunks may report in either order.
  std::sort(reports.begin(), reports.end());
  EXPECT_EQ(reports, (std::vector<std::string>{"Buscando Strong OB (1 de 2 bloques)",
                                               "Buscando Strong OB (2 de 2 bloques)"}));
  // Candles 0 and 1 have no window of three, which leaves 4001 − 2.
  ASSERT_EQ(windows.size(), 3999u);  // the planner asks nothing with fewer than 3 candles
  for (const Window& window : windows) {
    const int32_t last = IndexOf(window.Last);
    // A window grows with the series until it holds 150 candles, then slides.
    EXPECT_EQ(window.Size, static_cast<size_t>(std::min(last + 1, 150)));
    EXPECT_EQ(IndexOf(window.First), last + 1 - static_cast<int32_t>(window.Size));
  }
  const auto window_of = [](int32_t last) {
    return *std::find_if(windows.begin(), windows.end(),
                         [&](const Window& w) { return IndexOf(w.Last) == last; });
  };
  // 4000 − 149 = 3851: a late window reaches its full length back even across a chunk border.
  EXPECT_EQ(IndexOf(window_of(4000).First), 3851);
  EXPECT_EQ(window_of(10).Size, 11u);
  // The block of candle 3852 is confirmed at 3854, seen with 3854 and with 3855 newest.
  ASSERT_TRUE(set.ByCandle()[3854]);
  // The detector sees window positions, the set holds series indices: the window of candle 3854
  // starts at 3705, and position 149 in it becomes 3854.
  EXPECT_EQ(set.ByCandle()[3854]->front().ConfirmedIndex, 3854);
  for (int32_t k = 2; k < 4001; ++k) {
    ASSERT_TRUE(set.ByCandle()[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(set.ByCandle()[static_cast<size_t>(k)]->front().ConfirmedIndex, k);
  }
}

TEST(SignalSetTest, TheChunkedSearchEqualsOneSlidingPass) {
  const CandleSeries series = Walk(4500, 5);
  StrongObSettings settings;  // looser than the defaults, so the walk forms many blocks
  settings.MaxWickPercent = 60;
  settings.MaxPullbackPercent = 80;
  settings.MinBodyAtr = 0.2;
  settings.MinObSizeTicks = 1;
  const SignalSet set = SignalSet::Compute(series, settings, SignalSet::WindowCandles, nullptr, {});
  std::vector<FootprintCandle> candles;
  for (int32_t i = 0; i < series.Count(); ++i) candles.push_back(series.ToFootprint(i));
  int found = 0;
  int straddling = 0;  // seen by windows that reach back into the first chunk
  for (int32_t k = 0; k < series.Count(); ++k) {
    // Builds the reference straight from the definition: for candle 4000 the window starts at 4000
    // − 150 + 1 = 3851.
    const int32_t first = std::max(0, k - SignalSet::WindowCandles + 1);
    std::vector<ObSignal> expected;
    for (const StrongObSignal& signal :
         StrongObPlanner::Signals(std::span(candles).subspan(first, k - first + 1), settings)) {
      // The planner counts from the start of the window, so `first` turns its index into one of
      // the series.
      expected.push_back({signal.Block, first + signal.ConfirmedIndex});
    }
    const auto& actual = set.ByCandle()[static_cast<size_t>(k)];
    if (expected.empty()) {
      // A candle without signals holds no list at all, not an empty one.
      EXPECT_FALSE(actual) << k;
    } else {
      ASSERT_TRUE(actual) << k;
      EXPECT_EQ(*actual, expected) << k;
      found += 1;
      // A window starts 149 candles before its last, so those ending on the first 149 candles of
      // the second chunk begin in the first.
      if (k >= SignalSet::ChunkCandles && k < SignalSet::ChunkCandles + 149) straddling += 1;
    }
  }
  // Without these two checks the comparison could pass on a walk that forms no blocks, or none
  // near the border.
  EXPECT_GT(found, 10);
  EXPECT_GT(straddling, 0);
}

}  // namespace
}  // namespace vc::core
