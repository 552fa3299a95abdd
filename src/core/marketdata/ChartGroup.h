#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/IChartInput.h"
#include "core/util/AtomicSharedPtr.h"

namespace vc::core {

// The steps of a post where a test can hold the feed thread, to replay an interleaving exactly.
enum class GroupStep {
  EnginesTaken,  // a feed thread holds the engines of one post and is about to post to them
};

// The chart input of one chart window: every live trade, quote and reset goes to all of the
// window's engines (main, side panes in pane order, lower-timeframe window last), history and
// recorded candles of the main chart to the main engine only, and the feed drivers get one
// history sink and one recorded-candles sink per side pane. It also keeps, per side pane, the
// timeframe the user pinned and the history days chosen.
//
// Side engine i pairs with entry i of SideTimeframes::For. Posting runs on feed threads and
// takes no lock; the per-pane settings and the lower-timeframe engine change on the UI thread,
// each a single word read whole, so a change applies from the next post on.
class ChartGroup : public IChartInput {
 public:
  using EnginePtr = std::shared_ptr<ChartEngine>;

  // At most two side engines, one per side pane.
  ChartGroup(EnginePtr main, std::vector<EnginePtr> sides);

  // Pins side pane `index` to a timeframe, or lets it follow the main timeframe with nullptr.
  void ChooseSideTimeframe(int index, const Timeframe* timeframe);
  bool IsSideTimeframeChosen(int index) const;
  // Per side pane: its pinned timeframe, else its entry of SideTimeframes::For(main).
  std::vector<const Timeframe*> SideTimeframesFor(const Timeframe& main) const;
  const Timeframe& SideTimeframe(int index, const Timeframe& main) const;
  // Any value; out of 1 .. 3650 the side timeframe's default depth is used.
  void SetSideHistoryDays(int index, int days);
  // Attaches the lower-timeframe window's engine, or detaches it with nullptr.
  void SetLowerTimeframeEngine(EnginePtr engine);
  // Tests only: called on the thread that reaches each GroupStep. Set before posting starts.
  void SetStepHook(std::function<void(GroupStep)> hook) { step_hook_ = std::move(hook); }

  void PostTick(const Tick& tick) override;
  void PostTicks(TickBatch ticks) override;
  void PostQuote(double bid, double ask) override;
  void PostHistory(std::vector<FootprintCandle> candles) override;
  void PostRecordedCandles(std::vector<FootprintCandle> candles) override;
  void PostMissingCandles(std::vector<FootprintCandle> candles) override;
  void Reset(InstrumentPtr instrument, const Timeframe& timeframe) override;
  std::vector<SideHistorySink> SideHistorySinks(const Timeframe& main_timeframe) override;
  std::vector<SideRecordedSink> SideRecordedSinks(const Timeframe& main_timeframe) override;

 private:
  size_t SideIndex(int index) const;
  void Reached(GroupStep step) const {
    if (step_hook_) step_hook_(step);
  }
  template <typename Action>
  void ForEachEngine(Action&& action) const;

  EnginePtr main_;
  std::vector<EnginePtr> sides_;
  std::unique_ptr<std::atomic<int32_t>[]> side_history_days_;                // 0: the default depth
  std::unique_ptr<std::atomic<const Timeframe*>[]> chosen_side_timeframes_;  // nullptr: follows
  AtomicSharedPtr<ChartEngine> lower_timeframe_;
  std::function<void(GroupStep)> step_hook_;
};

}  // namespace vc::core
