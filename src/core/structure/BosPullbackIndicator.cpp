/*
 * Walks a candle list once, oldest first, turns broken swing levels into setups and draws those as
 * lines and markers. Each candle passes through the same steps: confirm pivots, expire old levels,
 * advance open setups, drop those whose broken level is retired, open new ones. The steps share
 * the swing, retired and active lists, and each reads them as the previous step left them, so
 * their order is part of the result. ComputeClosed runs the engine over the closed candles and
 * hands the results to BuildOverlay, which works from the results and settings alone.
 */
#include "core/structure/BosPullbackIndicator.h"

#include <algorithm>
#include <cmath>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

using Engine = BosPullbackIndicator::Engine;
using Swing = BosPullbackIndicator::Swing;
using RetiredLevel = BosPullbackIndicator::RetiredLevel;
using ActiveSetup = BosPullbackIndicator::ActiveSetup;

bool Swing::operator==(const Swing& other) const {
  return SameDouble(Value, other.Value) && Bar == other.Bar && SameDouble(Time, other.Time);
}

bool RetiredLevel::operator==(const RetiredLevel& other) const {
  return SameDouble(Time, other.Time) && SameDouble(Level, other.Level) && Bar == other.Bar;
}

std::string ToString(const Swing& swing) {
  return RecordText("Swing")
      .Field("Value", swing.Value)
      .Field("Bar", swing.Bar)
      .Field("Time", swing.Time)
      .Str();
}

std::string ToString(const RetiredLevel& level) {
  return RecordText("RetiredLevel")
      .Field("Time", level.Time)
      .Field("Level", level.Level)
      .Field("Bar", level.Bar)
      .Str();
}

// Tick counts become price distances here: with a tick of 0.25, a TouchTicks of 4 gives 1.0 and a
// MinExtensionTicks of 1 gives 0.25. right_bars_ is 64-bit so that the index arithmetic built on
// it cannot overflow with extreme settings.
Engine::Engine(std::span<const FootprintCandle> candles, double tick_size,
               const BosPullbackSettings& settings)
    : candles_(candles),
      settings_(settings),
      // A negative value would put the pivot after the current candle, past the list's end.
      right_bars_(std::max(0, settings.RightBars)),
      tick_size_(tick_size),
      touch_allowance_(settings.TouchTicks * tick_size),
      min_extension_(settings.MinExtensionTicks * tick_size) {}

std::vector<BosSetupResult> Engine::Run() {
  const auto count = static_cast<int32_t>(candles_.size());
  for (int32_t i = 0; i < count; ++i) ProcessBar(i);
  std::vector<BosSetupResult> results = confirmed_;
  const double end_time = candles_.empty() ? 0 : candles_.back().OpenTime;
  // Setups still open have no closing candle of their own, so their lines run to the last candle.
  // The 0 used for an empty list never reaches a result, because without candles active_ is empty
  // too.
  for (const ActiveSetup& setup : active_) {
    results.push_back(BosSetupResult{
        .Direction = setup.Direction,
        .Status = setup.Stage == 2 ? BosStatus::Pullback : BosStatus::Developing,
        .Reference = setup.Reference,
        .ReferenceTime = setup.ReferenceTime,
        .Target = setup.Target,
        .ExtremeTime = setup.ExtremeTime,
        .RetestTime = setup.RetestTime,
        .EndTime = end_time,
    });
  }
  return results;
}

// Setups are advanced before new ones open, so a setup opened on candle i is first advanced on i +
// 1. Levels are retired while advancing, so the two later steps already exclude a level retired by
// this same candle.
void Engine::ProcessBar(int32_t i) {
  RegisterPivots(i);
  ExpireOldLevels(i);
  const auto [bullish_confirmed, bearish_confirmed] = AdvanceActiveSetups(i);
  DropSetupsOnRetiredReferences();
  OpenNewSetups(i, bullish_confirmed, bearish_confirmed);
}

// Judges the candle right_bars_ back, the newest one with enough candles on its right. With 3 bars
// on each side, candle 6 is the first to confirm a pivot: it tests candle 3 against candles 0 to
// 6.
void Engine::RegisterPivots(int32_t i) {
  const int64_t p = i - right_bars_;
  const int64_t first = p - settings_.LeftBars;
  // A negative LeftBars from a hand-edited file must not reach before the list either.
  if (first < 0 || p < 0) return;
  const FootprintCandle& pivot = candles_[static_cast<size_t>(p)];
  bool is_high = true;
  bool is_low = true;
  for (int64_t k = first; k <= i; ++k) {
    const FootprintCandle& candle = candles_[static_cast<size_t>(k)];
    // Only a strictly higher high disqualifies the pivot, so two equal highs close together can
    // both become swings. One candle may also be a swing high and a swing low at once.
    is_high = is_high && !(candle.High > pivot.High);
    is_low = is_low && !(candle.Low < pivot.Low);
  }
  const auto bar = static_cast<int32_t>(p);
  if (is_high) swing_highs_.push_back(Swing{pivot.High, bar, pivot.OpenTime});
  if (is_low) swing_lows_.push_back(Swing{pivot.Low, bar, pivot.OpenTime});
}

namespace {

// Drops the items older than `window` candles. Swings and retired levels are appended in the
// order of their candle, so the old ones are the first ones.
template <typename Item>
void DropOlderThan(std::vector<Item>& items, int32_t i, int64_t window) {
  const auto kept = std::find_if(items.begin(), items.end(), [i, window](const Item& item) {
    return static_cast<int64_t>(i) - item.Bar <= window;
  });
  items.erase(items.begin(), kept);
}

}  // namespace

// A swing's age counts from its pivot candle, so it is already right_bars_ old when registered; a
// LookbackBars below that drops it at once. A retired level's age counts from the completing
// candle and gets right_bars_ more, so it outlasts the swing on its own extreme, which would
// otherwise become breakable again. With 48 and 3, a swing at bar 100 lasts through bar 148, while
// its level retired at bar 110 lasts through bar 161.
void Engine::ExpireOldLevels(int32_t i) {
  const int64_t lookback = settings_.LookbackBars;
  DropOlderThan(swing_highs_, i, lookback);
  DropOlderThan(swing_lows_, i, lookback);
  DropOlderThan(retired_highs_, i, lookback + right_bars_);
  DropOlderThan(retired_lows_, i, lookback + right_bars_);
}

std::pair<bool, bool> Engine::AdvanceActiveSetups(int32_t i) {
  const FootprintCandle& candle = candles_[static_cast<size_t>(i)];
  bool bullish_confirmed = false;
  bool bearish_confirmed = false;
  // Going backwards lets an erase shift only the setups already visited. Setups completed by the
  // same candle are therefore recorded newest first.
  for (size_t index = active_.size(); index-- > 0;) {
    ActiveSetup& setup = active_[index];
    const bool bullish = setup.Direction > 0;
    // The age counts from the opening candle in both stages and is tested before completion, so a
    // candle past the limit cannot complete a setup.
    const bool too_old = static_cast<int64_t>(i) - setup.OpenedBar > settings_.MaxWaitBars;
    // Only the close counts; a wick may go further. For a bullish setup at reference 100 with an
    // allowance of 1.0, a close at 99 keeps it and a close at 98.75 drops it.
    const bool through_reference = bullish ? candle.Close < setup.Reference - touch_allowance_
                                           : candle.Close > setup.Reference + touch_allowance_;
    if (too_old || through_reference) {
      active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(index));
      continue;
    }
    if (setup.Stage == 1) {
      // A setup that reaches its retest here completes on a later candle only.
      AdvanceFirstStage(setup, i, candle);
      continue;
    }
    // Target stays fixed once the retest has happened, so a wick beyond it neither completes the
    // setup nor moves the level that a close must pass.
    if (bullish ? !(candle.Close > setup.Target) : !(candle.Close < setup.Target)) continue;
    (bullish ? retired_highs_ : retired_lows_)
        .push_back(RetiredLevel{setup.ExtremeTime, setup.Target, i});
    confirmed_.push_back(BosSetupResult{
        .Direction = setup.Direction,
        .Status = BosStatus::Confirmed,
        .Reference = setup.Reference,
        .ReferenceTime = setup.ReferenceTime,
        .Target = setup.Target,
        .ExtremeTime = setup.ExtremeTime,
        .RetestTime = setup.RetestTime,
        .EndTime = candle.OpenTime,
    });
    (bullish ? bullish_confirmed : bearish_confirmed) = true;
    // The erase comes last because setup refers to the element being removed.
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return {bullish_confirmed, bearish_confirmed};
}

// Follows the move until a valid retest. The extreme must settle first: a new high (or low)
// restarts the wait of right_bars_ candles, so with at least one right bar the candle that makes
// the extreme cannot also be the retest.
void Engine::AdvanceFirstStage(ActiveSetup& setup, int32_t i, const FootprintCandle& candle) const {
  if (!setup.ExtremeBar) setup.ExtremeBar = setup.OpenedBar;
  const bool bullish = setup.Direction > 0;
  if (bullish ? candle.High > setup.Target : candle.Low < setup.Target) {
    setup.Target = bullish ? candle.High : candle.Low;
    setup.ExtremeTime = candle.OpenTime;
    setup.ExtremeBar = i;
    setup.ExtremeConfirmed = false;
  }
  if (static_cast<int64_t>(i) - *setup.ExtremeBar >= right_bars_) setup.ExtremeConfirmed = true;
  // The touch needs the candle's range to include the exact reference; the tolerance plays no part
  // here. With MinUntouchedBars at 5, a touch after three clean candles resets the count to 0, and
  // five new clean candles are needed before a touch can count.
  if (candle.Low <= setup.Reference && setup.Reference <= candle.High) {
    if (setup.ExtremeConfirmed && setup.CleanBars >= settings_.MinUntouchedBars) {
      setup.Stage = 2;
      setup.RetestTime = candle.OpenTime;
    }
    setup.CleanBars = 0;
  } else {
    setup.CleanBars += 1;
  }
}

// Removes open setups whose broken level has meanwhile become the extreme of a completed one in
// the same direction. Exact comparison works because both values are copied from candle prices
// without arithmetic.
void Engine::DropSetupsOnRetiredReferences() {
  for (size_t index = active_.size(); index-- > 0;) {
    const ActiveSetup& setup = active_[index];
    const std::vector<RetiredLevel>& retired = setup.Direction > 0 ? retired_highs_ : retired_lows_;
    const bool used_up = std::any_of(retired.begin(), retired.end(), [&setup](const auto& level) {
      return level.Level == setup.Reference;
    });
    if (used_up) active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

std::optional<Swing> Engine::DominantSwing(std::span<const Swing> swings,
                                           std::span<const RetiredLevel> retired, bool highest) {
  std::optional<Swing> best;
  for (const Swing& swing : swings) {
    // The time test excludes the swing on the retired extreme's own candle; the level test also
    // excludes other candles that reached the same price.
    const bool used_up = std::any_of(retired.begin(), retired.end(), [&swing](const auto& level) {
      return level.Time == swing.Time || level.Level == swing.Value;
    });
    if (used_up) continue;
    if (!best || (highest ? swing.Value > best->Value : swing.Value < best->Value)) best = swing;
  }
  return best;
}

bool Engine::RetestedSetupNear(int32_t direction, double level) const {
  return std::any_of(active_.begin(), active_.end(), [&](const ActiveSetup& setup) {
    return setup.Direction == direction && setup.Stage == 2 &&
           std::abs(level - setup.Target) <= tick_size_;
  });
}

void Engine::DropDirection(int32_t direction) {
  std::erase_if(active_,
                [direction](const ActiveSetup& setup) { return setup.Direction == direction; });
}

// Opens at most one setup per direction, on the dominant swing only. With unretired swing highs at
// 105 and 102, a close moving from 101 to 103 opens nothing, since 105 is the level to break. The
// confirmed flags are needed because a setup completed on this candle has already left active_,
// where RetestedSetupNear could no longer find it.
void Engine::OpenNewSetups(int32_t i, bool bullish_confirmed, bool bearish_confirmed) {
  if (i == 0) return;
  const FootprintCandle& candle = candles_[static_cast<size_t>(i)];
  const double previous_close = candles_[static_cast<size_t>(i) - 1].Close;
  // A break closes beyond the swing plus the extension after a close at or before the swing, so
  // beyond the previous close plus the extension: without that no swing needs to be sought.
  std::optional<Swing> high;
  if (!bullish_confirmed && candle.Close > previous_close + min_extension_) {
    high = DominantSwing(swing_highs_, retired_highs_, true);
  }
  std::optional<Swing> low;
  if (!bearish_confirmed && candle.Close < previous_close - min_extension_) {
    low = DominantSwing(swing_lows_, retired_lows_, false);
  }
  // Requiring the previous close at or before the swing makes this the crossing candle, so later
  // closes beyond the level do not reopen it. With a swing high of 100 and an extension of 0.25, a
  // previous close of 100 and a close of 100.50 qualify; a close of 100.25 does not.
  bool bullish = high && candle.OpenTime > high->Time &&
                 candle.Close > high->Value + min_extension_ && previous_close <= high->Value;
  bool bearish = low && candle.OpenTime > low->Time && candle.Close < low->Value - min_extension_ &&
                 previous_close >= low->Value;
  // A retested setup with its target within one tick of this level is already waiting for much the
  // same break, so no second setup is opened.
  if (bullish && RetestedSetupNear(1, high->Value)) bullish = false;
  if (bearish && RetestedSetupNear(-1, low->Value)) bearish = false;
  // A break ends every open setup of the opposite direction, whatever its stage; those of the same
  // direction stay and are followed side by side.
  if (bullish) DropDirection(-1);
  if (bearish) DropDirection(1);
  if (bullish) {
    active_.push_back(ActiveSetup{.Direction = 1,
                                  .Stage = 1,
                                  .OpenedBar = i,
                                  .Reference = high->Value,
                                  .ReferenceTime = high->Time,
                                  .Target = candle.High,
                                  .ExtremeTime = candle.OpenTime});
  }
  if (bearish) {
    active_.push_back(ActiveSetup{.Direction = -1,
                                  .Stage = 1,
                                  .OpenedBar = i,
                                  .Reference = low->Value,
                                  .ReferenceTime = low->Time,
                                  .Target = candle.Low,
                                  .ExtremeTime = candle.OpenTime});
  }
}

OverlayPtr BosPullbackIndicator::ComputeClosed(const IndicatorInput& input,
                                               const BosPullbackSettings& settings) const {
  // The span stops at the closed count, so a candle still forming cannot confirm a pivot or
  // complete a setup that its final close would undo.
  const std::span<const FootprintCandle> closed(input.Candles().data(), input.Closed().Count());
  return BuildOverlay(Engine(closed, input.TickSize(), settings).Run(), settings);
}

std::vector<BosSetupResult> BosPullbackIndicator::Compute(std::span<const FootprintCandle> candles,
                                                          double tick_size,
                                                          const BosPullbackSettings& settings) {
  return Engine(candles, tick_size, settings).Run();
}

OverlayPtr BosPullbackIndicator::BuildOverlay(std::span<const BosSetupResult> results,
                                              const BosPullbackSettings& settings) {
  OverlayBuilder builder;
  for (const BosSetupResult& result : results) {
    const std::string color(result.Direction == 1 ? BullColor : BearColor);
    const bool confirmed = result.Status == BosStatus::Confirmed;
    const auto line = [&](double start, double end, double price, std::string_view line_color,
                          bool dashed) {
      builder.Add(Segment{.StartTime = start,
                          .StartPrice = price,
                          .EndTime = end,
                          .EndPrice = price,
                          .Color = std::string(line_color),
                          .Width = 2,
                          .Dashed = dashed,
                          .Label = ""});
    };
    const auto marker = [&](double time, double price, std::string_view kind,
                            std::string_view text) {
      builder.Add(Marker{.Time = time,
                         .Price = price,
                         .Kind = std::string(kind),
                         .Color = color,
                         .Text = std::string(text),
                         .Direction = result.Direction,
                         .Size = 5,
                         .OffsetY = 0,
                         .MinColumnPitch = 0});
    };
    // ShowDeveloping governs the lines only. An open setup that has been retested still gets its
    // label and circle when their own settings are on.
    if (confirmed || settings.ShowDeveloping) {
      // After a retest the reference line ends at the touch, dashed and in the direction's color;
      // before it, the line is solid, neutral and runs to EndTime.
      if (result.RetestTime) {
        line(result.ReferenceTime, *result.RetestTime, result.Reference, color, true);
      } else {
        line(result.ReferenceTime, result.EndTime, result.Reference, ReferenceColor, false);
      }
      line(result.ExtremeTime, result.EndTime, result.Target, color, false);
    }
    if (result.RetestTime && settings.ShowPullbackText) {
      marker(result.ReferenceTime, result.Reference, "label", "Valid Pullback");
    }
    if (result.RetestTime && settings.ShowTouchCircle) {
      marker(*result.RetestTime, result.Reference, "circle", "");
    }
    if (confirmed) marker(result.ExtremeTime, result.Target, "check", "✓");
  }
  return builder.Build();
}

}  // namespace vc::core
