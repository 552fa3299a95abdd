/*
 * Fans one market-data feed out to a main chart engine, up to two side engines and an optional
 * lower-timeframe engine. Trades and quotes go to every engine in the current roster, an immutable
 * list that posting threads load without seeing later changes. History, recorded and missing
 * candles posted here reach only the main engine; the sides get history and recorded candles
 * through the sinks built for them. A replaced lower-timeframe engine is kept until the roster
 * naming it has been destroyed, because rosters hold raw pointers.
 */
#include "core/marketdata/ChartGroup.h"

#include "core/util/Errors.h"
#include "core/util/OwnThreadRelease.h"

namespace vc::core {

ChartGroup::ChartGroup(EnginePtr main, std::vector<EnginePtr> sides)
    : main_(std::move(main)),
      sides_(std::move(sides)),
      side_history_days_(std::make_unique<std::atomic<int32_t>[]>(sides_.size())),
      chosen_side_timeframes_(std::make_unique<std::atomic<const Timeframe*>[]>(sides_.size())) {
  if (!main_) throw InvalidOperationError("Un grupo de gráficos necesita su motor principal");
  // SideTimeframesFor has just two default timeframes to index, so a third side would read past
  // them.
  if (sides_.size() > 2) throw ArgumentOutOfRangeError("sides");
  for (size_t i = 0; i < sides_.size(); ++i) {
    if (!sides_[i]) throw InvalidOperationError("Falta el motor de un panel lateral");
    side_history_days_[i].store(0);
    chosen_side_timeframes_[i].store(nullptr);
  }
  // Posting dereferences the loaded roster without a null check, so one must exist before the
  // constructor returns.
  PublishRoster();
}

// Every feed has stopped: no roster is held any more, and the engines go here, on this thread.
ChartGroup::~ChartGroup() = default;

// Each roster gets a fresh flag, so roster_released_ refers to the newest one. Anything retired
// from the outgoing roster must copy the old flag before this call.
void ChartGroup::PublishRoster() {
  auto roster = std::make_unique<Roster>();
  roster->Engines.push_back(main_.get());
  for (const EnginePtr& side : sides_) roster->Engines.push_back(side.get());
  if (lower_timeframe_) roster->Engines.push_back(lower_timeframe_.get());
  roster->Lower = lower_timeframe_.get();
  roster_released_ = std::make_shared<std::atomic<bool>>(false);
  // The last holder's release of the roster comes after all its posts; the release store
  // hands them over to the acquire in ReleaseRetired.
  roster_.Store(std::shared_ptr<const Roster>(roster.release(),
                                              [released = roster_released_](const Roster* done) {
                                                delete done;
                                                released->store(true, std::memory_order_release);
                                              }));
}

// Erasing an entry drops the group's reference to that engine; if it was the last one, the
// engine's destructor joins its thread here.
void ChartGroup::ReleaseRetired() {
  std::erase_if(retired_, [](const Retired& retired) {
    return retired.RosterReleased->load(std::memory_order_acquire);
  });
}

size_t ChartGroup::SideIndex(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= sides_.size()) {
    throw ArgumentOutOfRangeError("index");
  }
  return static_cast<size_t>(index);
}

// Null returns the side to the timeframe that follows the main one. The side engine itself changes
// only at the next Reset.
void ChartGroup::ChooseSideTimeframe(int index, const Timeframe* timeframe) {
  chosen_side_timeframes_[SideIndex(index)].store(timeframe);
}

bool ChartGroup::IsSideTimeframeChosen(int index) const {
  return chosen_side_timeframes_[SideIndex(index)].load() != nullptr;
}

// With two sides, no choice for side 0 and X chosen for side 1, the result is {first, X}.
std::vector<const Timeframe*> ChartGroup::SideTimeframesFor(const Timeframe& main) const {
  const auto [first, second] = SideTimeframes::For(main);
  const Timeframe* following[] = {first, second};
  std::vector<const Timeframe*> timeframes;
  timeframes.reserve(sides_.size());
  for (size_t i = 0; i < sides_.size(); ++i) {
    const Timeframe* chosen = chosen_side_timeframes_[i].load();
    timeframes.push_back(chosen ? chosen : following[i]);
  }
  return timeframes;
}

const Timeframe& ChartGroup::SideTimeframe(int index, const Timeframe& main) const {
  return *SideTimeframesFor(main)[SideIndex(index)];
}

void ChartGroup::SetSideHistoryDays(int index, int days) {
  side_history_days_[SideIndex(index)].store(days);
}

// Null detaches the current engine, and passing the same engine again only sweeps the retired
// ones. No lock guards lower_timeframe_ or retired_, so calls must not overlap.
void ChartGroup::SetLowerTimeframeEngine(EnginePtr engine) {
  if (engine != lower_timeframe_) {
    // Only rosters published while it was attached name it, and the one being replaced is the
    // last of them.
    if (lower_timeframe_)
      retired_.push_back(Retired{std::move(lower_timeframe_), roster_released_});
    lower_timeframe_ = std::move(engine);
    PublishRoster();
  }
  ReleaseRetired();
}

void ChartGroup::PostTick(const Tick& tick) {
  // This local reference keeps the roster alive through the loop, which in turn keeps a
  // just-replaced engine from being released mid-post.
  const std::shared_ptr<const Roster> roster = roster_.Load();
  Reached(GroupStep::EnginesTaken);
  for (ChartEngine* engine : roster->Engines) engine->PostTick(tick);
}

void ChartGroup::PostTicks(TickBatch ticks) {
  const std::shared_ptr<const Roster> roster = roster_.Load();
  Reached(GroupStep::EnginesTaken);
  for (ChartEngine* engine : roster->Engines) engine->PostTicks(ticks);
}

void ChartGroup::PostQuote(double bid, double ask) {
  const std::shared_ptr<const Roster> roster = roster_.Load();
  Reached(GroupStep::EnginesTaken);
  for (ChartEngine* engine : roster->Engines) engine->PostQuote(bid, ask);
}

void ChartGroup::PostHistory(std::vector<FootprintCandle> candles) {
  main_->PostHistory(std::move(candles));
}

void ChartGroup::PostRecordedCandles(std::vector<FootprintCandle> candles) {
  main_->PostRecordedCandles(std::move(candles));
}

void ChartGroup::PostMissingCandles(std::vector<FootprintCandle> candles) {
  main_->PostMissingCandles(std::move(candles));
}

void ChartGroup::Reset(InstrumentPtr instrument, const Timeframe& timeframe) {
  // A null instrument throws here, before any other engine has been sent a reset.
  main_->Reset(instrument, timeframe);
  const std::vector<const Timeframe*> side_timeframes = SideTimeframesFor(timeframe);
  for (size_t i = 0; i < sides_.size(); ++i) sides_[i]->Reset(instrument, *side_timeframes[i]);
  // On the shortest timeframe there is nothing lower: that engine keeps what it shows.
  const Timeframe* lower_timeframe = LowerTimeframe::For(timeframe);
  // The lower engine is taken from the roster, not from lower_timeframe_, so it stays alive during
  // the call even if it is replaced meanwhile.
  const std::shared_ptr<const Roster> roster = roster_.Load();
  if (roster->Lower && lower_timeframe) roster->Lower->Reset(instrument, *lower_timeframe);
}

// Timeframes and day counts are read once, now: later choices do not alter sinks already handed
// out.
std::vector<SideHistorySink> ChartGroup::SideHistorySinks(const Timeframe& main_timeframe) {
  const std::vector<const Timeframe*> side_timeframes = SideTimeframesFor(main_timeframe);
  std::vector<SideHistorySink> sinks;
  for (size_t i = 0; i < sides_.size(); ++i) {
    const EnginePtr engine = ReleasedOnOwnThread(sides_[i]);
    sinks.push_back(SideHistorySink{
        side_timeframes[i],
        [engine](std::vector<FootprintCandle> candles) { engine->PostHistory(std::move(candles)); },
        Timeframes::EffectiveHistoryDays(*side_timeframes[i], side_history_days_[i].load())});
  }
  return sinks;
}

std::vector<SideRecordedSink> ChartGroup::SideRecordedSinks(const Timeframe& main_timeframe) {
  const std::vector<const Timeframe*> side_timeframes = SideTimeframesFor(main_timeframe);
  std::vector<SideRecordedSink> sinks;
  for (size_t i = 0; i < sides_.size(); ++i) {
    // The lambda holds its own engine pointer, so the sink does not depend on this group's
    // lifetime.
    const EnginePtr engine = ReleasedOnOwnThread(sides_[i]);
    sinks.push_back(
        SideRecordedSink{side_timeframes[i], [engine](std::vector<FootprintCandle> candles) {
                           engine->PostRecordedCandles(std::move(candles));
                         }});
  }
  return sinks;
}

}  // namespace vc::core
