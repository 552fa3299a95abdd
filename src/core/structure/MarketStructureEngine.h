#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/structure/StructureLevel.h"
#include "core/structure/TrendDirection.h"

namespace vc::core {

// Turns closed bars of one timeframe, fed one by one with increasing indices, into confirmed
// swing highs and lows and a trend: a first trend once two rising lows (or falling highs) break
// the swing between them, continuation on each break of structure, and a change of character
// that either confirms the opposite trend or fails back into the old one. It never looks at
// candles itself; the feeder hands it each bar's index, prices and the current ATR.
// Single-threaded; pure computation.
class MarketStructureEngine {
 public:
  MarketStructureEngine() { Reset(); }

  void Reset();

  // The two steps every feeder performs per closed bar, in this order.
  void ProcessCandle(int32_t bar, double high, double low, double close, double atr,
                     double reaction_atr) {
    ProcessSwings(bar, high, low, atr, reaction_atr);
    EvaluateStructure(bar, close);
  }
  // Confirms a swing once price has moved max(0.1, reaction_atr) x atr away from the highest
  // high (lowest low) since the last swing; confirms nothing while atr <= 0.
  void ProcessSwings(int32_t bar, double high, double low, double atr, double reaction_atr);
  void EvaluateStructure(int32_t bar, double close);

  // Every confirmed swing in the order of confirmation; never pruned.
  const std::vector<StructureLevel>& Levels() const { return levels_; }
  TrendDirection Direction() const { return direction_; }
  // The trend a started reversal heads for; None when none is pending.
  TrendDirection PendingReversal() const { return pending_reversal_; }
  // The swing the trend must break next: the newest high (low) after the last broken swing in a
  // bullish (bearish) trend; none without trend or swing.
  std::optional<double> NextSwingToBreakPrice() const;

  // The newest (oldest) swing of that kind with minimum_bar <= BarIndex <= maximum_bar.
  std::optional<StructureLevel> FindLatest(bool is_high, int32_t minimum_bar,
                                           std::optional<int32_t> maximum_bar = {}) const;
  std::optional<StructureLevel> FindFirst(bool is_high, int32_t minimum_bar,
                                          std::optional<int32_t> maximum_bar = {}) const;
  // Appends the swing unless the newest level has the same bar and kind.
  void RegisterSwing(int32_t bar, double price, bool is_high);

  // BullishActive (BearishActive) when at least max(1, required_agreement) directions are
  // bullish (bearish) and none is the opposite; directions without trend neither help nor block.
  static ConfluenceState EvaluateConfluence(std::span<const TrendDirection> directions,
                                            int required_agreement);

 private:
  void ActivateTrend(TrendDirection direction, std::optional<StructureLevel> protected_level,
                     int32_t broken_swing_bar);
  void ClearPendingReversal();
  void TryEstablishTrend(double close);
  void UpdateBullishContinuation(double close);
  void UpdateBearishContinuation(double close);
  void BeginReversal(TrendDirection pending_direction, int32_t bar);
  void EvaluateBearishReversal(double close);
  void EvaluateBullishReversal(double close);

  std::vector<StructureLevel> levels_;
  // Swings confirmed by ProcessSwings come with rising bar indices, which lets the searches stop
  // early; a swing registered out of order switches them to a full walk.
  bool levels_ascending_ = true;
  TrendDirection direction_ = TrendDirection::None;
  TrendDirection pending_reversal_ = TrendDirection::None;
  bool swing_initialized_ = false;
  int32_t swing_leg_direction_ = 0;  // -1 after a swing high, +1 after a swing low
  double candidate_high_ = 0;
  int32_t candidate_high_bar_ = 0;
  double candidate_low_ = 0;
  int32_t candidate_low_bar_ = 0;
  std::optional<StructureLevel> protected_level_;
  int32_t last_broken_swing_bar_ = -1;
  int32_t choch_bar_ = -1;
  std::optional<StructureLevel> reversal_reference_;
  std::optional<StructureLevel> transition_impulse_;
  std::optional<StructureLevel> transition_pullback_;
};

}  // namespace vc::core
