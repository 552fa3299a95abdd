/*
 * Finds the stretches of time for which the store lacks trades, downloads them one window after
 * another and turns what was missing into stored trades and chart candles. Run plans all windows
 * first, then FillWindow fetches each; the recent gap is saved batch by batch, the other windows
 * only once complete. Both ways end in SaveAndPublish, which filters out seconds already stored,
 * saves, invalidates cached candles and posts new ones, in that order. Everything happens on the
 * thread that calls Run.
 */
#include "VelmorinCharts.App/feeds/TickBackfiller.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/marketdata/BackfillPlanner.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/LocaleNumber.h"
#include "storage/FootprintCandleCache.h"
#include "storage/StorageFailure.h"

namespace vc::app {

namespace {

double WallClock() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

std::string UtcMinute(double seconds) {
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC)
      .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
      .toStdString();
}

// Trades are compared by whole second: 100.2 and 100.9 both give 100. Floor also keeps this right
// below zero, where a plain cast would put -0.5 into second 0 instead of -1.
int64_t SecondOf(double time) { return static_cast<int64_t>(std::floor(time)); }

}  // namespace

TickBackfiller::TickBackfiller(std::shared_ptr<storage::TickStore> store,
                               core::InstrumentPtr instrument, int days,
                               core::TickBatchSource source, std::vector<CandleSink> sinks,
                               Status status, std::function<double()> now)
    : store_(std::move(store)),
      instrument_(std::move(instrument)),
      days_(days),
      source_(std::move(source)),
      sinks_(std::move(sinks)),
      status_(std::move(status)),
      now_(now ? std::move(now) : WallClock) {}

// The order of the list is the order of download: the recent gap first, then the earlier days,
// then the holes between stored trades.
std::vector<TickBackfiller::PlannedWindow> TickBackfiller::Plan(
    double recording_start, double now, std::optional<double> live_until) const {
  const std::string& symbol = instrument_->Symbol;
  std::vector<PlannedWindow> planned;
  std::optional<double> newest = store_->NewestTime(symbol);
  // The chart has the live trades: the gap starts after the last of them, as after a stored one.
  if (live_until && (!newest || *newest < *live_until)) newest = live_until;
  const std::optional<core::BackfillWindow> gap =
      core::BackfillPlanner::GapWindow(now - SecondsPerDay, now, newest, recording_start);
  if (gap) planned.push_back({false, *gap});
  // With nothing stored, the earlier days end where the recent gap begins rather than now.
  std::optional<double> oldest = store_->OldestTime(symbol);
  if (!oldest && gap) oldest = gap->Start;
  for (const core::BackfillWindow& window :
       core::BackfillPlanner::EarlierDayWindows(oldest, now, days_)) {
    planned.push_back({true, window});
  }
  // A hole starts after the second of the stored trade before it, which is stored already.
  for (const auto& [previous, next] :
       store_->Gaps(symbol, now - days_ * SecondsPerDay, MinimumHoleSeconds)) {
    // A stored trade at 1000.4 followed by one at 6000 leaves a hole of about 5,000 s, above the
    // minimum of 4,200, and gives the window from 1001 to 6000.
    planned.push_back({true, {std::floor(previous) + 1, next}});
  }
  return planned;
}

void TickBackfiller::Run(double recording_start, std::stop_token stop,
                         std::optional<double> live_until) {
  const std::string& symbol = instrument_->Symbol;
  try {
    // Planning reads the store, so it stays inside the try: a failure there is logged and shown
    // like a failed download.
    const std::vector<PlannedWindow> planned = Plan(recording_start, now_(), live_until);
    const int count = static_cast<int>(planned.size());
    for (int i = 0; i < count; ++i) {
      // A stop seen between two windows leaves the loop and still clears the progress text below.
      if (stop.stop_requested()) break;
      FillWindow(planned[static_cast<size_t>(i)], i, count, stop);
    }
    status_("");
  } catch (const std::exception& error) {
    // Once a stop is requested, whatever exception comes out of the window counts as part of
    // stopping and is not reported.
    if (stop.stop_requested() || dynamic_cast<const core::OperationCanceledError*>(&error)) return;
    core::AppLog::Error("Relleno de ticks " + symbol, std::current_exception());
    status_(std::string("Relleno de ticks interrumpido: ") + error.what());
  }
}

void TickBackfiller::FillWindow(const PlannedWindow& planned, int index, int count,
                                std::stop_token stop) {
  const std::string position = std::to_string(index + 1) + "/" + std::to_string(count);
  // Starts empty for each window, so the exemption it gives in WithoutStoredSeconds never carries
  // over from one window to the next.
  std::optional<int64_t> own_last_second;
  core::TickBackfill::BatchSink batch_sink;
  if (!planned.Earlier) {
    // The lambda refers to locals of this call, so it must not be kept beyond the fetch below.
    batch_sink = [&](const std::vector<core::Tick>& batch) {
      SaveAndPublish(batch, own_last_second);
    };
  }
  const auto progress = [&](double fraction) {
    status_("Rellenando ticks… " + position + " " +
            core::LocaleNumber::Custom(std::clamp(fraction, 0.0, 1.0), "0 %"));
  };
  const core::BackfillWindow& window = planned.Window;
  const core::BackfillResult result =
      core::TickBackfill::FetchTradeTicks(source_, window.Start, window.End, progress, stop,
                                          core::TickBackfill::MaxRequests, batch_sink);
  // Batches of the recent gap are already stored by now, complete or not. A partly stored earlier
  // day would move the oldest stored time back to its beginning, and later plans would look for
  // its missing rest only as a hole of at least 4,200 s.
  const bool kept = !planned.Earlier || result.Complete;
  core::AppLog::Info("Relleno de ticks " + instrument_->Symbol + " " + position + " (" +
                     UtcMinute(window.Start) + "-" + UtcMinute(window.End) +
                     " UTC): " + std::to_string(result.Ticks->size()) + " ticks en " +
                     std::to_string(result.Requests) + " peticiones, " +
                     (result.Complete ? "completo" : "incompleto") + ", " +
                     (kept ? "guardado" : "descartado por incompleto"));
  // An earlier day or a hole fetched only in part is dropped whole: a later run asks again.
  if (planned.Earlier && result.Complete) SaveAndPublish(*result.Ticks, own_last_second);
}

std::vector<core::Tick> TickBackfiller::WithoutStoredSeconds(
    const std::vector<core::Tick>& ticks, std::optional<int64_t> own_last_second) const {
  const auto [first, last] = std::minmax_element(
      ticks.begin(), ticks.end(),
      [](const core::Tick& a, const core::Tick& b) { return a.Timestamp < b.Timestamp; });
  const int64_t first_second = SecondOf(first->Timestamp);
  const int64_t last_second = SecondOf(last->Timestamp);
  std::unordered_set<int64_t> stored;
  // The range is widened to whole seconds, so a stored trade at 100.1 is found even when the batch
  // begins at 100.7.
  for (const core::Tick& tick : store_->Load(instrument_->Symbol, static_cast<double>(first_second),
                                             static_cast<double>(last_second + 1))) {
    stored.insert(SecondOf(tick.Timestamp));
  }
  // A batch may end in the middle of a second. If this window stored 101.3 last and the next batch
  // begins with 101.6, second 101 has to count as free or 101.6 would be lost.
  if (own_last_second) stored.erase(*own_last_second);
  if (stored.empty()) return ticks;
  std::vector<core::Tick> fresh;
  fresh.reserve(ticks.size());
  for (const core::Tick& tick : ticks) {
    if (!stored.contains(SecondOf(tick.Timestamp))) fresh.push_back(tick);
  }
  return fresh;
}

void TickBackfiller::SaveAndPublish(const std::vector<core::Tick>& ticks,
                                    std::optional<int64_t>& own_last_second) {
  if (ticks.empty()) return;
  const std::vector<core::Tick> fresh = WithoutStoredSeconds(ticks, own_last_second);
  if (fresh.empty()) return;
  // Saved before anything is posted: if this throws, the chart gets no candles for trades the
  // store does not have.
  store_->Save(instrument_->Symbol, fresh);
  const auto newest = std::max_element(
      fresh.begin(), fresh.end(),
      [](const core::Tick& a, const core::Tick& b) { return a.Timestamp < b.Timestamp; });
  // Taken from the largest time, so the batch need not be sorted. A batch with nothing new returns
  // earlier and leaves the previous value in place.
  own_last_second = SecondOf(newest->Timestamp);
  InvalidateCachedCandles(fresh);
  for (const CandleSink& sink : sinks_) {
    // Built from this batch alone, so a candle whose trades are split between two batches is
    // posted once from each. The sink's Timeframe pointer must be set and stay valid for the whole
    // run.
    std::vector<core::FootprintCandle> candles =
        storage::TickStore::ToCandles(fresh, instrument_->TickSize, *sink.Timeframe);
    if (!candles.empty()) sink.Post(std::move(candles));
  }
}

void TickBackfiller::InvalidateCachedCandles(const std::vector<core::Tick>& ticks) {
  const std::string& symbol = instrument_->Symbol;
  try {
    const std::shared_ptr<const storage::FootprintCandleCache> cache = store_->FootprintCache();
    if (!cache) return;
    const auto oldest = std::min_element(
        ticks.begin(), ticks.end(),
        [](const core::Tick& a, const core::Tick& b) { return a.Timestamp < b.Timestamp; });
    // Candles cached from the oldest new trade onward were built without these trades.
    cache->InvalidateFrom(symbol, oldest->Timestamp);
  } catch (const std::exception& error) {
    // The trades are already saved, so a storage failure of the cache is only logged and the
    // candles are still posted. Other errors go up to Run and end it.
    if (!storage::IsStorageFailure(error)) throw;
    core::AppLog::Error("Cache de footprint " + symbol, std::current_exception());
  }
}

}  // namespace vc::app
