/*
 * Runs the Strong OB detector at each candle of a series, on the window of candles ending there,
 * and keeps what it finds per candle. The series is cut into chunks for a worker pool; each chunk
 * builds its own candles and writes only to its own slots of one presized vector, so the results
 * need no lock.
 */
#include "core/replay/SignalSet.h"

#include <algorithm>
#include <atomic>
#include <span>

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const ObSignal& signal) {
  return RecordText("ObSignal")
      .Raw("Block", ToString(signal.Block))
      .Field("ConfirmedIndex", signal.ConfirmedIndex)
      .Str();
}

SignalSet SignalSet::Compute(const CandleSeries& series, const StrongObSettings& settings,
                             int32_t window_candles, const ReplayProgressSink& progress,
                             std::stop_token stop, const WorkerPool& pool,
                             StrongObPlanner::Detector detector) {
  const int64_t n = series.Count();
  const int64_t w = std::max(1, window_candles);
  // Rounds up, so a shorter last chunk is counted too.
  const int64_t chunks = (n + ChunkCandles - 1) / ChunkCandles;
  std::vector<std::optional<std::vector<ObSignal>>> by_candle(static_cast<size_t>(n));
  std::atomic<int64_t> finished{0};
  pool.ForEach(
      static_cast<size_t>(chunks),
      [&](size_t c) {
        const int64_t start = static_cast<int64_t>(c) * ChunkCandles;
        const int64_t end = std::min<int64_t>(start + ChunkCandles, n);
        // Starts w − 1 candles early so the chunk's first window is full: start 1000 and w 200
        // give 801. Near the start of the series the windows are shorter.
        const int64_t first = std::max<int64_t>(0, start - w + 1);
        std::vector<FootprintCandle> candles;
        candles.reserve(static_cast<size_t>(end - first));
        for (int64_t i = first; i < end; ++i) {
          candles.push_back(series.ToFootprint(static_cast<int32_t>(i)));
        }
        const std::span<const FootprintCandle> list(candles);
        for (int64_t k = start; k < end; ++k) {
          // Continuing that example, candle 1001 has local 201 and offset 1, so its window is 802
          // to 1001.
          const int64_t local = k - first + 1;
          const int64_t offset = std::max<int64_t>(0, local - w);
          const std::span<const FootprintCandle> window =
              list.subspan(static_cast<size_t>(offset), static_cast<size_t>(local - offset));
          std::vector<StrongObSignal> found = StrongObPlanner::Signals(window, settings, detector);
          if (found.empty()) continue;
          std::vector<ObSignal>& found_here = by_candle[static_cast<size_t>(k)].emplace();
          found_here.reserve(found.size());
          for (StrongObSignal& signal : found) {
            // ConfirmedIndex counts from the window's start; adding first and offset makes it a
            // series index: 801 + 1 + 150 = 952.
            found_here.push_back({std::move(signal.Block),
                                  static_cast<int32_t>(first + offset + signal.ConfirmedIndex)});
          }
        }
        if (progress) {
          // Chunks may finish out of order, so the number finished is shown, not c.
          const int64_t done = finished.fetch_add(1, std::memory_order_relaxed) + 1;
          progress(ReplayProgress{"Buscando Strong OB (" + std::to_string(done) + " de " +
                                      std::to_string(chunks) + " bloques)",
                                  static_cast<double>(done) / static_cast<double>(chunks)});
        }
      },
      std::move(stop));
  return SignalSet(settings, std::move(by_candle));
}

}  // namespace vc::core
