/*
 * Fills a chart and its side panes from the history cache while guarding against newer data.
 * LoadCached notes the engine's history-load count, reads the bars into a collector that stands in
 * for a chart input, then asks for the count again before posting anything. The generation counter
 * ties these steps together: Schedule and Supersede raise it, and each later UI step compares the
 * value it captured with the current one.
 */
#include "VelmorinCharts.App/window/OfflineFallback.h"

#include <QTimer>
#include <QtConcurrent>
#include <utility>

#include "VelmorinCharts.App/feeds/OfflineHistory.h"

namespace vc::app {
namespace {

// The bars read from the cache, kept apart from the engines until the UI thread posts them.
struct CachedBars {
  int64_t HistoryLoadsBefore = 0;
  OfflineHistory::Result Result;
  std::vector<core::FootprintCandle> Main;
  std::vector<std::vector<core::FootprintCandle>> Panes;
};

// Takes what the cache read yields; only history and the side panes' history are ever posted.
class CollectingInput : public core::IChartInput {
 public:
  // Keeps a reference to the pane list, so the request has to outlive the collector; Read holds
  // both in one call.
  explicit CollectingInput(const std::vector<OfflineFallback::PaneDepth>& panes) : panes_(panes) {
    bars_.Panes.resize(panes.size());
  }

  void PostTick(const core::Tick&) override {}
  void PostTicks(core::TickBatch) override {}
  void PostQuote(double, double) override {}
  void PostHistory(std::vector<core::FootprintCandle> candles) override {
    bars_.Main = std::move(candles);
  }
  void PostRecordedCandles(std::vector<core::FootprintCandle>) override {}
  void PostMissingCandles(std::vector<core::FootprintCandle>) override {}
  void Reset(core::InstrumentPtr, const core::Timeframe&) override {}
  std::vector<core::SideHistorySink> SideHistorySinks(const core::Timeframe&) override {
    std::vector<core::SideHistorySink> sinks;
    // Each sink captures its index, so a pane's bars land in the slot of its own position whatever
    // order the sinks are called in.
    for (size_t i = 0; i < panes_.size(); ++i) {
      sinks.push_back({panes_[i].Timeframe,
                       [this, i](std::vector<core::FootprintCandle> candles) {
                         bars_.Panes[i] = std::move(candles);
                       },
                       panes_[i].Days});
    }
    return sinks;
  }

  CachedBars Take() { return std::move(bars_); }

 private:
  const std::vector<OfflineFallback::PaneDepth>& panes_;
  CachedBars bars_;
};

CachedBars Read(const OfflineFallback::Request& request) {
  CollectingInput input(request.Panes);
  const OfflineHistory::Result result = OfflineHistory::Load(
      request.Cache.get(), input, request.Instrument, *request.Timeframe, request.Days);
  // The bars are moved out once Load has returned; the load result is added afterwards because the
  // collector never sees it.
  CachedBars bars = input.Take();
  bars.Result = result;
  return bars;
}

}  // namespace

OfflineFallback::OfflineFallback(core::IChartInput& input, HistoryLoads history_loads,
                                 QObject* parent)
    : QObject(parent), input_(input), history_loads_(std::move(history_loads)) {}

void OfflineFallback::Schedule(std::function<void()> run) {
  const int generation = ++generation_;
  // Two calls in a row capture generations 1 and 2; when the first timer fires, 1 no longer equals
  // 2 and its run is skipped. With this as context, the timer does not fire into a destroyed
  // fallback.
  QTimer::singleShot(0, this, [this, generation, run = std::move(run)] {
    if (generation == generation_) run();
  });
}

void OfflineFallback::LoadCached(Request request,
                                 std::function<void(double last_bar_open_time)> found) {
  const int generation = generation_;
  // Copied out first, because the request is moved into the continuation below and the posting
  // step still needs the timeframe.
  const core::Timeframe* timeframe = request.Timeframe;
  QFuture<CachedBars> read = history_loads_().then([request = std::move(request)](int64_t loads) {
    CachedBars bars = Read(request);
    bars.HistoryLoadsBefore = loads;
    return bars;
  });
  Await(read, [this, generation, timeframe, found = std::move(found)](CachedBars bars) mutable {
    if (!bars.Result.Found || generation != generation_) return;
    const int64_t before = bars.HistoryLoadsBefore;
    Await(history_loads_(), [this, generation, timeframe, before, bars = std::move(bars),
                             found = std::move(found)](int64_t loads) mutable {
      // With 3 loads before the read, a second count of 3 lets the bars through, while 4 means
      // other history was applied meanwhile and the cached bars are dropped.
      if (generation != generation_ || loads != before) return;
      input_.PostHistory(std::move(bars.Main));
      std::vector<core::SideHistorySink> sinks = input_.SideHistorySinks(*timeframe);
      // Sinks and cached panes are matched by position, and the shorter list ends the loop. An
      // empty pane is skipped, so its engine is not handed an empty history.
      for (size_t i = 0; i < sinks.size() && i < bars.Panes.size(); ++i) {
        if (!bars.Panes[i].empty()) sinks[i].Sink(std::move(bars.Panes[i]));
      }
      found(bars.Result.LastOpenTime);
    });
  });
}

}  // namespace vc::app
