/*
 * Reduces a stream of bars to alternating swing highs and lows and derives a trend from closes
 * that break them. ProcessSwings appends to levels_, and EvaluateStructure then reads that list
 * through FindLatest and FindFirst, so swings must be updated before the structure on each bar.
 * The trend state is either a direction with a protected level, a pending reversal, or neither;
 * ActivateTrend is the way into a direction and BeginReversal the way out. Swings are handed
 * around as copies, so they stay valid while the list grows.
 */
#include "core/structure/MarketStructureEngine.h"

#include <algorithm>

namespace vc::core {

void MarketStructureEngine::Reset() {
  levels_.clear();
  levels_ascending_ = true;
  swing_initialized_ = false;
  candidate_high_ = 0;
  candidate_high_bar_ = 0;
  candidate_low_ = 0;
  candidate_low_bar_ = 0;
  swing_leg_direction_ = 0;
  direction_ = TrendDirection::None;
  protected_level_.reset();
  // Searches start one bar after this value, so -1 makes them begin at bar 0.
  last_broken_swing_bar_ = -1;
  ClearPendingReversal();
}

// Tracks the running extremes and confirms one when price reacts far enough. With atr 2 and
// reaction_atr 1.5 the threshold is 3: a high of 110 at bar 7 is confirmed at bar 9 if that bar's
// low is 107, and is stored under bar 7.
void MarketStructureEngine::ProcessSwings(int32_t bar, double high, double low, double atr,
                                          double reaction_atr) {
  if (!swing_initialized_) {
    // The first bar only seeds the candidates; it never confirms a swing.
    candidate_high_ = high;
    candidate_low_ = low;
    candidate_high_bar_ = bar;
    candidate_low_bar_ = bar;
    swing_initialized_ = true;
    return;
  }
  // The strict comparison keeps the earliest bar of equal highs.
  if (high > candidate_high_) {
    candidate_high_ = high;
    candidate_high_bar_ = bar;
  }
  if (low < candidate_low_) {
    candidate_low_ = low;
    candidate_low_bar_ = bar;
  }
  // Checked after the candidates are updated, so extremes reached before the ATR is available
  // still count later.
  if (atr <= 0) return;
  // The floor keeps the threshold positive even for a zero or negative multiplier.
  const double threshold = std::max(0.1, reaction_atr) * atr;
  // The reaction is measured with this bar's opposite extreme, so a bar never confirms its own
  // extreme; before the first swing the drop from the high is tested first.
  if (swing_leg_direction_ >= 0 && candidate_high_bar_ < bar &&
      candidate_high_ - low >= threshold) {
    RegisterSwing(candidate_high_bar_, candidate_high_, true);
    swing_leg_direction_ = -1;
    // The low search restarts at the confirming bar, because a low from before the swing high
    // belongs to the previous leg. This also keeps the stored bar indices rising.
    candidate_low_ = low;
    candidate_low_bar_ = bar;
    return;
  }
  if (swing_leg_direction_ <= 0 && candidate_low_bar_ < bar && high - candidate_low_ >= threshold) {
    RegisterSwing(candidate_low_bar_, candidate_low_, false);
    swing_leg_direction_ = 1;
    candidate_high_ = high;
    candidate_high_bar_ = bar;
  }
}

// Makes at most one state change per call: a close through the protected level only starts the
// reversal, which is first evaluated on the next call. A close exactly at the level leaves the
// trend intact.
void MarketStructureEngine::EvaluateStructure(int32_t bar, double close) {
  switch (direction_) {
    case TrendDirection::Bullish:
      if (protected_level_ && close < protected_level_->Price) {
        BeginReversal(TrendDirection::Bearish, bar);
      } else {
        UpdateBullishContinuation(close);
      }
      return;
    case TrendDirection::Bearish:
      if (protected_level_ && close > protected_level_->Price) {
        BeginReversal(TrendDirection::Bullish, bar);
      } else {
        UpdateBearishContinuation(close);
      }
      return;
    case TrendDirection::None:
      break;
  }
  switch (pending_reversal_) {
    case TrendDirection::Bearish:
      EvaluateBearishReversal(close);
      return;
    case TrendDirection::Bullish:
      EvaluateBullishReversal(close);
      return;
    case TrendDirection::None:
      TryEstablishTrend(close);
      return;
  }
}

std::optional<double> MarketStructureEngine::NextSwingToBreakPrice() const {
  if (direction_ == TrendDirection::None) return std::nullopt;
  // The direction doubles as the swing kind: highs in a bullish trend, lows in a bearish one.
  const auto swing = FindLatest(direction_ == TrendDirection::Bullish, last_broken_swing_bar_ + 1);
  if (!swing) return std::nullopt;
  return swing->Price;
}

std::optional<StructureLevel> MarketStructureEngine::FindLatest(
    bool is_high, int32_t minimum_bar, std::optional<int32_t> maximum_bar) const {
  for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) {
    if (it->BarIndex < minimum_bar) {
      if (levels_ascending_) break;  // every older swing is older still
      continue;
    }
    if (it->IsHigh == is_high && (!maximum_bar || it->BarIndex <= *maximum_bar)) return *it;
  }
  return std::nullopt;
}

std::optional<StructureLevel> MarketStructureEngine::FindFirst(
    bool is_high, int32_t minimum_bar, std::optional<int32_t> maximum_bar) const {
  auto it = levels_.begin();
  if (levels_ascending_) {
    // Binary search needs sorted bar indices, hence the flag; otherwise the walk starts at the
    // beginning and the minimum is tested per level below.
    it = std::lower_bound(
        levels_.begin(), levels_.end(), minimum_bar,
        [](const StructureLevel& level, int32_t bar) { return level.BarIndex < bar; });
  }
  for (; it != levels_.end(); ++it) {
    if (maximum_bar && it->BarIndex > *maximum_bar) {
      if (levels_ascending_) break;
      continue;
    }
    if (it->IsHigh == is_high && it->BarIndex >= minimum_bar) return *it;
  }
  return std::nullopt;
}

void MarketStructureEngine::RegisterSwing(int32_t bar, double price, bool is_high) {
  if (!levels_.empty()) {
    const StructureLevel& newest = levels_.back();
    if (newest.BarIndex == bar && newest.IsHigh == is_high) return;
    // Equal bars still count as ascending, so a high and a low may share one bar. Once cleared,
    // the flag stays so until Reset.
    if (bar < newest.BarIndex) levels_ascending_ = false;
  }
  levels_.push_back(StructureLevel{bar, price, is_high});
}

ConfluenceState MarketStructureEngine::EvaluateConfluence(
    std::span<const TrendDirection> directions, int required_agreement) {
  // Raising to 1 before the cast keeps a negative count from wrapping to a huge unsigned value.
  // With 2 required, two bullish and one None give BullishActive, while two bullish and one
  // bearish give Inactive.
  const auto required = static_cast<size_t>(std::max(1, required_agreement));
  if (directions.size() < required) return ConfluenceState::Inactive;
  const auto bulls = static_cast<size_t>(
      std::count(directions.begin(), directions.end(), TrendDirection::Bullish));
  const auto bears = static_cast<size_t>(
      std::count(directions.begin(), directions.end(), TrendDirection::Bearish));
  if (bulls >= required && bears == 0) return ConfluenceState::BullishActive;
  if (bears >= required && bulls == 0) return ConfluenceState::BearishActive;
  return ConfluenceState::Inactive;
}

// Recording the broken swing's bar keeps the continuation checks from counting the same break
// again.
void MarketStructureEngine::ActivateTrend(TrendDirection direction,
                                          std::optional<StructureLevel> protected_level,
                                          int32_t broken_swing_bar) {
  direction_ = direction;
  protected_level_ = protected_level;
  last_broken_swing_bar_ = broken_swing_bar;
  ClearPendingReversal();
}

void MarketStructureEngine::ClearPendingReversal() {
  pending_reversal_ = TrendDirection::None;
  choch_bar_ = -1;
  reversal_reference_.reset();
  transition_impulse_.reset();
  transition_pullback_.reset();
}

// Looks for a first trend without any earlier one. Lows of 100 at bar 5 and 104 at bar 14 with a
// high of 110 at bar 9 between them turn bullish on a close of 111; 104 becomes the protected
// level and bar 9 the broken swing.
void MarketStructureEngine::TryEstablishTrend(double close) {
  // The two newest lows and highs; swings alternate, so this walks a handful of levels.
  const StructureLevel* lows[2] = {nullptr, nullptr};   // newer, older
  const StructureLevel* highs[2] = {nullptr, nullptr};  // newer, older
  for (auto it = levels_.rbegin(); it != levels_.rend() && !(lows[1] && highs[1]); ++it) {
    const StructureLevel** found = it->IsHigh ? highs : lows;
    if (!found[0]) {
      found[0] = &*it;
    } else if (!found[1]) {
      found[1] = &*it;
    }
  }
  std::optional<StructureLevel> bull_break;
  if (lows[1] && lows[0]->Price > lows[1]->Price) {
    // Both limits exclude the lows' own bars, so the high must lie strictly between them.
    bull_break = FindLatest(true, lows[1]->BarIndex + 1, lows[0]->BarIndex - 1);
  }
  std::optional<StructureLevel> bear_break;
  if (highs[1] && highs[0]->Price < highs[1]->Price) {
    bear_break = FindLatest(false, highs[1]->BarIndex + 1, highs[0]->BarIndex - 1);
  }
  const bool bull = bull_break && close > bull_break->Price;
  const bool bear = bear_break && close < bear_break->Price;
  // Both on one bar: the break of the newer swing wins, at equal bars the bullish one.
  if (bull && !(bear && bull_break->BarIndex < bear_break->BarIndex)) {
    ActivateTrend(TrendDirection::Bullish, *lows[0], bull_break->BarIndex);
  } else if (bear) {
    ActivateTrend(TrendDirection::Bearish, *highs[0], bear_break->BarIndex);
  }
}

void MarketStructureEngine::UpdateBullishContinuation(double close) {
  const auto high = FindLatest(true, last_broken_swing_bar_ + 1);
  if (!high || !(close > high->Price)) return;
  // The break only counts once a swing low after the broken high can be protected.
  const auto low = FindLatest(false, high->BarIndex + 1);
  // Nothing is recorded here, so the break is tested again on later bars, against a newer high if
  // one has been confirmed by then.
  if (!low) return;
  protected_level_ = low;
  last_broken_swing_bar_ = high->BarIndex;
}

// Mirror of the bullish case: a close below the newest unbroken low moves the protected level to
// the latest high after that low.
void MarketStructureEngine::UpdateBearishContinuation(double close) {
  const auto low = FindLatest(false, last_broken_swing_bar_ + 1);
  if (!low || !(close < low->Price)) return;
  const auto high = FindLatest(true, low->BarIndex + 1);
  if (!high) return;
  protected_level_ = high;
  last_broken_swing_bar_ = low->BarIndex;
}

void MarketStructureEngine::BeginReversal(TrendDirection pending_direction, int32_t bar) {
  direction_ = TrendDirection::None;
  pending_reversal_ = pending_direction;
  choch_bar_ = bar;
  // Takes the last high before a bearish reversal, or the last low before a bullish one. It may be
  // empty; then the reversal cannot fail back and any pullback swing qualifies.
  reversal_reference_ = FindLatest(pending_direction == TrendDirection::Bearish, 0, bar);
  transition_impulse_.reset();
  transition_pullback_.reset();
  protected_level_.reset();
}

// Resolves a pending bearish reversal in either direction. With a reference high of 130, a first
// low of 118 at bar 53 and a later high of 125, a close of 117 confirms the bearish trend with 125
// protected; a close above 130 restores the bullish one.
void MarketStructureEngine::EvaluateBearishReversal(double close) {
  const auto new_low = FindLatest(false, choch_bar_);
  const std::optional<StructureLevel> reference = reversal_reference_;
  // Without a low since the reversal began there is nothing to protect, so the old trend does not
  // resume yet.
  if (reference && new_low && close > reference->Price) {
    // The change of character failed: the old trend resumes above the reference high.
    ActivateTrend(TrendDirection::Bullish, new_low, reference->BarIndex);
    return;
  }
  if (!transition_impulse_) {
    // The first low is kept for the rest of this reversal; later lows do not move the price to
    // break.
    transition_impulse_ = FindFirst(false, choch_bar_);
    if (!transition_impulse_) return;
  }
  const auto candidate = FindLatest(true, transition_impulse_->BarIndex + 1);
  if (candidate && (!reference || candidate->Price < reference->Price)) {
    transition_pullback_ = candidate;  // a lower high
  }
  if (transition_pullback_ && close < transition_impulse_->Price) {
    // The pullback is passed by value, so it survives the clearing of the pending state inside
    // ActivateTrend.
    ActivateTrend(TrendDirection::Bearish, transition_pullback_, transition_impulse_->BarIndex);
  }
}

// Mirror of the bearish case: needs a first high, then a higher low, then a close above that high;
// a close below the reference low restores the bearish trend once a new high exists.
void MarketStructureEngine::EvaluateBullishReversal(double close) {
  const auto new_high = FindLatest(true, choch_bar_);
  const std::optional<StructureLevel> reference = reversal_reference_;
  if (reference && new_high && close < reference->Price) {
    ActivateTrend(TrendDirection::Bearish, new_high, reference->BarIndex);
    return;
  }
  if (!transition_impulse_) {
    transition_impulse_ = FindFirst(true, choch_bar_);
    if (!transition_impulse_) return;
  }
  const auto candidate = FindLatest(false, transition_impulse_->BarIndex + 1);
  if (candidate && (!reference || candidate->Price > reference->Price)) {
    transition_pullback_ = candidate;  // a higher low
  }
  if (transition_pullback_ && close > transition_impulse_->Price) {
    ActivateTrend(TrendDirection::Bullish, transition_pullback_, transition_impulse_->BarIndex);
  }
}

}  // namespace vc::core
