/*
 * Collects the trades of a window by asking a source for page after page while moving a cursor in
 * whole seconds. A page can stop in the middle of a second, so the next request starts at that
 * same second and a skip count passes over the trades already taken. This relies on the source
 * repeating the trades of that second in the same order. The async form runs the same loop on its
 * own copies of the arguments.
 */
#include "core/marketdata/TickBackfill.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const BackfillWindow& window) {
  return RecordText("BackfillWindow").Field("Start", window.Start).Field("End", window.End).Str();
}

std::string ToString(const BackfillResult& result) {
  return RecordText("BackfillResult")
      .Field("Ticks", std::to_string(result.Ticks ? result.Ticks->size() : 0) + " ticks")
      .Field("Complete", result.Complete)
      .Field("Requests", result.Requests)
      .Str();
}

BackfillResult TickBackfill::FetchTradeTicks(const TickBatchSource& source, double from, double to,
                                             const Progress& progress, std::stop_token stop,
                                             int max_requests, const BatchSink& batch_sink) {
  double cursor = std::floor(from);
  const double end = std::floor(to);
  auto collected = std::make_shared<std::vector<Tick>>();
  int requests = 0;
  size_t skip = 0;
  int empty_streak = 0;
  bool complete = true;
  while (cursor < end) {
    if (stop.stop_requested() || requests >= max_requests) {
      complete = false;
      break;
    }
    const std::vector<Tick> page = source(cursor, stop);
    ++requests;
    if (page.empty()) {
      if (++empty_streak >= MaxConsecutiveEmptyBatches) break;
      cursor += EmptyBatchJumpSeconds;
      // The count belongs to the second being left, so it must not carry over to the new cursor.
      skip = 0;
      continue;
    }
    empty_streak = 0;
    const auto fresh_begin =
        page.begin() + static_cast<std::ptrdiff_t>(std::min(skip, page.size()));
    bool reached_end = false;
    std::vector<Tick> kept;
    for (auto it = fresh_begin; it != page.end(); ++it) {
      if (it->Timestamp >= end) {
        reached_end = true;
      } else {
        kept.push_back(*it);
      }
    }
    collected->insert(collected->end(), kept.begin(), kept.end());
    if (!kept.empty() && batch_sink) batch_sink(kept);

    const double last_second = std::floor(page.back().Timestamp);
    if (reached_end || last_second >= end) break;
    const bool fresh_empty = fresh_begin == page.end();
    // The page gave nothing new or did not get past the cursor's second, so asking from there
    // again could repeat it without end; step one second on.
    if (fresh_empty || last_second == cursor ||
        (last_second < cursor && page.size() < static_cast<size_t>(TicksPerRequest))) {
      cursor += StalledCursorAdvanceSeconds;
      skip = 0;
    } else {
      // Counts over the whole page, skipped trades included: after trades at 100.2, 105.1 and
      // 105.7 the cursor becomes 105 and the skip 2.
      skip = static_cast<size_t>(std::count_if(page.begin(), page.end(), [&](const Tick& tick) {
        return std::floor(tick.Timestamp) == last_second;
      }));
      cursor = last_second;
    }
    // Empty pages and a page that ends the loop by a break do not report, so progress may stop
    // short of 1.
    if (progress) progress(std::min(1.0, (cursor - from) / std::max(1.0, end - from)));
  }
  return BackfillResult{std::move(collected), complete, requests};
}

QFuture<BackfillResult> TickBackfill::FetchTradeTicksAsync(TickBatchSource source, double from,
                                                           double to, Progress progress,
                                                           std::stop_token stop, int max_requests,
                                                           BatchSink batch_sink) {
  // Progress and the batch sink run on the pool thread, and whatever they refer to must live until
  // the future finishes.
  return QtConcurrent::run(
      [=] { return FetchTradeTicks(source, from, to, progress, stop, max_requests, batch_sink); });
}

}  // namespace vc::core
