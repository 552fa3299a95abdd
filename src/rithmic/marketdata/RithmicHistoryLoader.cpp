/*
 * Loads a chart's candle history timeframe by timeframe, first to a quick depth and then in full.
 * Each depth asks the planner what the cache holds, downloads the rest, stores the new bars and
 * delivers the merged list. Every step is a continuation of the one before, and each keeps the
 * loader alive through a shared pointer. Broker errors become a text for the user and a false
 * result, while a stop request or another error travels up and ends the chain.
 */
#include "rithmic/marketdata/RithmicHistoryLoader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/Rounding.h"
#include "rithmic/marketdata/RithmicBars.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/protocol/RithmicException.h"

namespace vc::rithmic {

namespace {

constexpr int kRequestTimeBarReplay = 202;
constexpr int kResponseTimeBarReplay = 203;

// Cuts the fraction and limits the result to the 32-bit range: 1.9 gives 1, and a time beyond
// 2147483647 gives that value.
int32_t WholeSeconds(double time) { return core::SaturatingToInt32(std::trunc(time)); }

}  // namespace

RithmicHistoryLoader::RithmicHistoryLoader(std::shared_ptr<RithmicPlant> history_plant,
                                           core::Instrument instrument, std::string trading_symbol,
                                           std::shared_ptr<const core::IHistoryCache> cache,
                                           std::function<double()> clock, std::stop_token stop,
                                           std::function<void(const std::string&)> on_unavailable)
    : history_(std::move(history_plant)),
      instrument_(std::move(instrument)),
      trading_symbol_(std::move(trading_symbol)),
      cache_(std::move(cache)),
      clock_(std::move(clock)),
      stop_(std::move(stop)),
      on_unavailable_(std::move(on_unavailable)) {}

// A timeframe without a bar kind leaves the type and period unset. RequestBarsAsync checks for
// this first and sends no such request.
rti::RequestTimeBarReplay RithmicHistoryLoader::ReplayRequest(const std::string& trading_symbol,
                                                              const std::string& exchange,
                                                              const core::Timeframe& timeframe,
                                                              double from, double to) {
  const std::optional<RithmicBars::BarKind> kind = RithmicBars::KindOf(timeframe.Code);
  rti::RequestTimeBarReplay request;
  request.set_template_id(kRequestTimeBarReplay);
  request.set_symbol(trading_symbol);
  request.set_exchange(exchange);
  if (kind) {
    request.set_bar_type(kind->Type);
    request.set_bar_type_period(kind->Period);
  }
  request.set_start_index(WholeSeconds(from));
  request.set_finish_index(WholeSeconds(to));
  request.set_direction(rti::RequestTimeBarReplay::FIRST);
  request.set_time_order(rti::RequestTimeBarReplay::FORWARDS);
  return request;
}

// The list moves into shared, constant storage, so all the continuations use the same jobs without
// copying the vector.
QFuture<void> RithmicHistoryLoader::LoadAllAsync(std::vector<Job> jobs) {
  return LoadFrom(std::make_shared<const std::vector<Job>>(std::move(jobs)), 0);
}

// Starts one job and calls itself with the next index once that job has finished, which is what
// keeps deliveries from overlapping. If stop was requested before the first job, the exception
// leaves the call directly; later it arrives through the future.
QFuture<void> RithmicHistoryLoader::LoadFrom(std::shared_ptr<const std::vector<Job>> jobs,
                                             size_t index) {
  ThrowIfStopped();
  if (index >= jobs->size()) return QtFuture::makeReadyFuture();
  auto self = shared_from_this();
  // The continuation returns a future itself. Unwrapping makes the outer one finish only when all
  // the remaining jobs have.
  return LoadTimeframeAsync((*jobs)[index])
      .then([self, jobs, index] { return self->LoadFrom(jobs, index + 1); })
      .unwrap();
}

// With 30 days asked for and a quick depth of 5, the chart gets 5 days first and the full 30
// afterwards. When the quick depth already covers the job, there is a single download.
QFuture<void> RithmicHistoryLoader::LoadTimeframeAsync(const Job& job) {
  const int quick = core::Timeframes::QuickHistoryDays(*job.Timeframe, job.Days);
  auto self = shared_from_this();
  return TryDeliverAsync(job, quick)
      .then([self, job, quick](bool delivered) {
        // A quick depth the broker refused is not tried in full.
        if (!delivered || quick >= job.Days) return QtFuture::makeReadyFuture();
        // The result is dropped on purpose: if the full depth fails, the quick candles stay
        // delivered and the next timeframe still loads.
        return self->TryDeliverAsync(job, job.Days).then([](bool) {});
      })
      .unwrap();
}

QFuture<bool> RithmicHistoryLoader::TryDeliverAsync(const Job& job, int days) {
  auto self = shared_from_this();
  // The continuation takes the future and not its value, so it also runs after a failure, and
  // result() throws the error again inside the try. Only RithmicException is caught there.
  return DownloadHistoryAsync(*job.Timeframe, days)
      .then([self, job](QFuture<core::SharedCandles> downloaded) {
        core::SharedCandles candles;
        try {
          candles = downloaded.result();
        } catch (const RithmicException& error) {
          // Checked before reporting, so a request that failed after a stop is treated as
          // cancelled and the user sees no message about missing history.
          self->ThrowIfStopped();
          const std::string code(job.Timeframe->Code);
          core::AppLog::Warning("Histórico " + code + " de Rithmic no disponible: " + error.what());
          self->on_unavailable_("Histórico " + code + " no disponible: " + error.what());
          return false;
        }
        // The stop may have come during the download; nothing is delivered after it is seen here.
        self->ThrowIfStopped();
        // An empty list is not delivered but still counts as success, so the full depth is tried
        // even when the quick one held no bars.
        if (!candles->empty()) job.Deliver(*candles);
        return true;
      });
}

QFuture<core::SharedCandles> RithmicHistoryLoader::DownloadHistoryAsync(
    const core::Timeframe& timeframe, int days) {
  // Read once, so the plan, the end of the request and the cache entry all refer to the same
  // moment.
  const double now = clock_();
  const core::HistoryRequestPlan plan =
      core::HistoryRequestPlanner::Plan(cache_.get(), instrument_.Symbol, trading_symbol_,
                                        timeframe, days, instrument_.TickSize, now);
  double from = plan.WindowStart;
  if (!plan.Cached->empty()) {
    // The newest two cached bars come again: the last may have been cached before it closed.
    const auto newest =
        std::max_element(plan.Cached->begin(), plan.Cached->end(),
                         [](const auto& a, const auto& b) { return a.OpenTime < b.OpenTime; });
    // Replaces the window's start, so only the tail is downloaded. With 300-second bars and the
    // newest opening at 6000, the request starts at 5400.
    from = newest->OpenTime - 2.0 * timeframe.Seconds;
  }
  auto self = shared_from_this();
  // Only the address goes into the continuation, so the timeframe must outlive the download.
  const core::Timeframe* chosen = &timeframe;
  return RequestBarsAsync(timeframe, from, now)
      .then([self, chosen, plan, now](std::vector<core::FootprintCandle> bars) {
        auto fresh = std::make_shared<const std::vector<core::FootprintCandle>>(std::move(bars));
        // The covered range starts at WindowStart and not at the later request start, because the
        // cached bars already account for the older part. An empty answer is not stored.
        if (!fresh->empty()) self->StoreInCache(*chosen, *fresh, plan.WindowStart, now);
        return core::HistoryRequestPlanner::Merge(plan.Cached, fresh);
      });
}

QFuture<std::vector<core::FootprintCandle>> RithmicHistoryLoader::RequestBarsAsync(
    const core::Timeframe& timeframe, double from, double to) {
  // An unsupported timeframe gives an empty list without asking the broker, so it ends as an empty
  // success and not as a failure.
  if (!RithmicBars::KindOf(timeframe.Code)) {
    return QtFuture::makeReadyFuture(std::vector<core::FootprintCandle>{});
  }
  const core::Timeframe* chosen = &timeframe;
  const double tick_size = instrument_.TickSize;
  return history_
      ->RequestAsync(ReplayRequest(trading_symbol_, instrument_.Exchange, timeframe, from, to),
                     kResponseTimeBarReplay, stop_)
      .then([chosen, tick_size](const RithmicMessages& answers) {
        return RithmicBars::ToCandles(answers, *chosen, tick_size);
      });
}

// Caching is optional: without a cache this does nothing, and a failed store does not fail the
// download.
void RithmicHistoryLoader::StoreInCache(const core::Timeframe& timeframe,
                                        const std::vector<core::FootprintCandle>& bars,
                                        double covered_from, double now) const {
  if (!cache_) return;
  try {
    cache_->Store(instrument_.Symbol, trading_symbol_, timeframe, bars, covered_from, now);
  } catch (const std::exception&) {
    // The chart still gets the bars; the next opening downloads them again.
  }
}

// Stopping is cooperative: besides the token handed to the plant's request, it takes effect only
// where this is called, between the steps of the chain.
void RithmicHistoryLoader::ThrowIfStopped() const {
  if (stop_.stop_requested()) throw core::OperationCanceledError();
}

}  // namespace vc::rithmic
