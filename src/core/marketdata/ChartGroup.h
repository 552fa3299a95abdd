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
// waits on no mutex (the roster is copied under a spin flag held for one reference count); the
// per-pane settings and the lower-timeframe engine change on the UI thread, each published
// whole, so a change applies from the next post on.
//
// Engines are QObjects of the UI thread and are owned and destroyed there only. Feed threads
// post through an immutable roster of plain engine pointers: they never hold a reference to an
// engine, so none of them can drop the last one. The group keeps every engine a roster names
// until no feed thread holds that roster any more (its deleter, run by whichever thread lets go
// of it last, marks it released), and lets a detached engine go on the UI thread after that.
// The side panes' sinks hold their engines, and a feed may keep them after the window has gone
// (a history load ending on a pool thread): what they hold is let go on the engine's thread.
class ChartGroup : public IChartInput {
 public:
  using EnginePtr = std::shared_ptr<ChartEngine>;

  // At most two side engines, one per side pane.
  ChartGroup(EnginePtr main, std::vector<EnginePtr> sides);
  // UI thread, once no feed posts to the group any more.
  ~ChartGroup() override;

  // Pins side pane `index` to a timeframe, or lets it follow the main timeframe with nullptr.
  void ChooseSideTimeframe(int index, const Timeframe* timeframe);
  bool IsSideTimeframeChosen(int index) const;
  // Per side pane: its pinned timeframe, else its entry of SideTimeframes::For(main).
  std::vector<const Timeframe*> SideTimeframesFor(const Timeframe& main) const;
  const Timeframe& SideTimeframe(int index, const Timeframe& main) const;
  // Any value; out of 1 .. 3650 the side timeframe's default depth is used.
  void SetSideHistoryDays(int index, int days);
  // UI thread. Attaches the lower-timeframe window's engine, or detaches it with nullptr. A
  // detached engine may still take the posts of feed threads that had it already; the group
  // keeps it until none can, and lets it go in a later call or when it is destroyed. Do not
  // dispose it meanwhile: a post to a disposed engine throws on the feed thread.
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
  // What one post goes to: the main engine, the side engines in pane order, then the lower one.
  struct Roster {
    std::vector<ChartEngine*> Engines;
    ChartEngine* Lower = nullptr;
  };
  using Released = std::shared_ptr<std::atomic<bool>>;
  // An engine detached while feed threads could still hold a roster naming it.
  struct Retired {
    EnginePtr Engine;
    Released RosterReleased;
  };

  // UI thread: publishes the roster of the current engines.
  void PublishRoster();
  // UI thread: lets go of the detached engines no feed thread can reach any more.
  void ReleaseRetired();
  size_t SideIndex(int index) const;
  void Reached(GroupStep step) const {
    if (step_hook_) step_hook_(step);
  }

  EnginePtr main_;
  std::vector<EnginePtr> sides_;
  std::unique_ptr<std::atomic<int32_t>[]> side_history_days_;                // 0: the default depth
  std::unique_ptr<std::atomic<const Timeframe*>[]> chosen_side_timeframes_;  // nullptr: follows
  EnginePtr lower_timeframe_;                                                // UI thread
  AtomicSharedPtr<const Roster> roster_;
  Released roster_released_;      // UI thread: marks the published roster's release
  std::vector<Retired> retired_;  // UI thread
  std::function<void(GroupStep)> step_hook_;
};

}  // namespace vc::core
