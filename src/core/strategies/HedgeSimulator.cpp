/*
 * Replays the hedge over past bars: structure engines find the breaks, the breaks become timed
 * entry and exit signals, and Replay pairs those into hedges, one at a time. A signal carries the
 * close time and close price of its breaking bar, which lets lists of different timeframes merge
 * on one time axis. With the context filter on, a further engine's swing breaks decide at each
 * entry's time whether a short may open.
 */
#include "core/strategies/HedgeSimulator.h"

#include <algorithm>
#include <set>

#include "core/structure/SmcIndicator.h"
#include "core/structure/SmcSettings.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// A swing break of the context bars, reduced to its direction and the moment it became known.
struct ContextEvent {
  double Time = 0;
  bool Bearish = false;
};

}  // namespace

bool SimulatedHedge::operator==(const SimulatedHedge& other) const {
  return SameDouble(EntryTime, other.EntryTime) && SameDouble(EntryPrice, other.EntryPrice) &&
         SameOptionalDouble(ExitTime, other.ExitTime) &&
         SameOptionalDouble(ExitPrice, other.ExitPrice);
}

// The price moves only open hedges; closed ones count with their own exit. Shorts from 5000 closed
// at 4990 and from 5010 still open at price 5020 give +10 and -10: Count 2, Losing 1, TotalPoints
// 0. A result of exactly zero is not losing.
HedgeStats HedgeStats::Of(std::span<const SimulatedHedge> hedges, double price) {
  HedgeStats stats;
  stats.Count = static_cast<int32_t>(hedges.size());
  for (const SimulatedHedge& hedge : hedges) {
    const double points = hedge.PointsAt(price);
    if (points < 0) stats.Losing += 1;
    stats.TotalPoints += points;
  }
  return stats;
}

bool HedgeStats::operator==(const HedgeStats& other) const {
  return Count == other.Count && Losing == other.Losing &&
         SameDouble(TotalPoints, other.TotalPoints);
}

std::string ToString(const SimulatedHedge& hedge) {
  return RecordText("SimulatedHedge")
      .Field("EntryTime", hedge.EntryTime)
      .Field("EntryPrice", hedge.EntryPrice)
      .Field("ExitTime", hedge.ExitTime)
      .Field("ExitPrice", hedge.ExitPrice)
      .Field("IsOpen", hedge.IsOpen())
      .Str();
}

std::string ToString(const HedgeStats& stats) {
  return RecordText("HedgeStats")
      .Field("Count", stats.Count)
      .Field("Losing", stats.Losing)
      .Field("TotalPoints", stats.TotalPoints)
      .Str();
}

std::vector<SimulatedHedge> HedgeSimulator::Run(std::span<const HedgeBar> entry_bars,
                                                std::span<const HedgeBar> exit_bars,
                                                std::span<const HedgeBar> context_bars,
                                                const HedgeSettings& settings) {
  const SmcEngine entry_engine = RunEngine(entry_bars, settings.SwingLength);
  // Storage is compared, not contents: equal bars held in another buffer get an engine run of
  // their own.
  const bool same_list =
      exit_bars.data() == entry_bars.data() && exit_bars.size() == entry_bars.size();
  std::optional<SmcEngine> own_exit_engine;
  if (!same_list) own_exit_engine.emplace(RunEngine(exit_bars, settings.SwingLength));
  const SmcEngine& exit_engine = same_list ? entry_engine : *own_exit_engine;

  std::vector<HedgeSignal> entries;
  for (const StructureBreak& b : entry_engine.StructureBreaks()) {
    // Only a downward swing break that is not a change of character opens a short.
    if (!b.IsInternal && !b.IsBullish && !b.IsChoch)
      entries.push_back(SignalAt(entry_bars, b.BreakBar));
  }
  std::vector<HedgeSignal> exits;
  for (const StructureBreak& b : exit_engine.StructureBreaks()) {
    // Unlike for entries, a change of character counts here as well.
    if (b.IsInternal && b.IsBullish) exits.push_back(SignalAt(exit_bars, b.BreakBar));
  }

  if (!settings.ContextFilter) {
    return Replay(entries, exits, [](double) { return true; });
  }
  std::vector<ContextEvent> events;
  const SmcEngine context_engine = RunEngine(context_bars, settings.SwingLength);
  for (const StructureBreak& b : context_engine.StructureBreaks()) {
    if (!b.IsInternal) {
      // The bar's close time is used because the break is not settled earlier; its open time would
      // let entries look ahead.
      events.push_back({context_bars[static_cast<size_t>(b.BreakBar)].CloseTime, !b.IsBullish});
    }
  }
  // The binary search below needs ascending times. Stability keeps the engine's order on equal
  // times, so the break listed last decides.
  std::stable_sort(events.begin(), events.end(),
                   [](const ContextEvent& a, const ContextEvent& b) { return a.Time < b.Time; });
  const auto allowed = [&events](double time) {
    // The last event at or before the time decides; with none, nothing is allowed.
    const auto after =
        std::upper_bound(events.begin(), events.end(), time,
                         [](double t, const ContextEvent& event) { return t < event.Time; });
    // With a bearish break at 100 and a bullish one at 200, entries at 100 and 150 are allowed,
    // while those at 99 and 200 are not.
    return after != events.begin() && std::prev(after)->Bearish;
  };
  return Replay(entries, exits, allowed);
}

std::vector<SimulatedHedge> HedgeSimulator::Replay(std::span<const HedgeSignal> entries,
                                                   std::span<const HedgeSignal> exits,
                                                   const Context& context) {
  struct Event {
    HedgeSignal Signal;
    bool IsExit = false;
  };
  // Times are matched exactly, so an exit even one second away does not drop an entry.
  std::set<double> exit_times;
  for (const HedgeSignal& exit : exits) exit_times.insert(exit.Time);
  std::vector<Event> events;
  events.reserve(entries.size() + exits.size());
  for (const HedgeSignal& exit : exits) events.push_back({exit, true});
  // A bar that is both an entry and an exit signal is only an exit.
  for (const HedgeSignal& entry : entries) {
    if (!exit_times.contains(entry.Time)) events.push_back({entry, false});
  }
  // The exits were appended as a block ahead of the entries; unsorted, they would all pass before
  // a hedge had opened.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    if (a.Signal.Time != b.Signal.Time) return a.Signal.Time < b.Signal.Time;
    return a.IsExit && !b.IsExit;
  });

  std::vector<SimulatedHedge> hedges;
  bool open = false;
  for (const Event& event : events) {
    // Entries at 10, 20 and 40 with exits at 5, 30 and 40 give one hedge, from 10 to 30: the exit
    // at 5 finds nothing open, the entry at 20 finds one already open, and the entry at 40 was
    // dropped.
    if (!event.IsExit && !open && context(event.Signal.Time)) {
      hedges.push_back(
          SimulatedHedge{event.Signal.Time, event.Signal.Price, std::nullopt, std::nullopt});
      open = true;
    } else if (event.IsExit && open) {
      // The flag is set only right after a push, so the last element exists and is the hedge
      // without an exit.
      hedges.back().ExitTime = event.Signal.Time;
      hedges.back().ExitPrice = event.Signal.Price;
      open = false;
    }
  }
  return hedges;
}

// The index must lie inside the list, as it is not checked here.
HedgeSignal HedgeSimulator::SignalAt(std::span<const HedgeBar> bars, int index) {
  const HedgeBar& bar = bars[static_cast<size_t>(index)];
  return HedgeSignal{bar.CloseTime, bar.Close};
}

// Bars are fed in list order to a fresh engine, so a break's bar index is a position in this same
// list, which SignalAt relies on.
SmcEngine HedgeSimulator::RunEngine(std::span<const HedgeBar> bars, int swing_length) {
  const SmcSettings defaults;
  SmcEngine engine(swing_length, defaults.EqualLength, defaults.EqualThreshold,
                   defaults.ConfluenceFilter);
  for (const HedgeBar& bar : bars) {
    engine.Process(SmcBar{bar.OpenTime, bar.Open, bar.High, bar.Low, bar.Close,
                          SmcIndicator::TradingDateOf(bar.OpenTime, defaults.DayStartsAt)});
  }
  return engine;
}

}  // namespace vc::core
