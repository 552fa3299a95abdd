/*
 * Records the trend and the next swing to break after each closed candle, then judges a breakout
 * against the record from just before it. Feed adds one entry per candle and Classify only reads
 * them, so the candles before the breakout must be fed first; feeding later ones does not change
 * the answer.
 */
#include "core/structure/BreakoutStructureClassifier.h"

namespace vc::core {

std::string_view ToString(BreakoutStructureKind kind) {
  switch (kind) {
    case BreakoutStructureKind::StructuralBos:
      return "StructuralBos";
    case BreakoutStructureKind::MinorPivotBreak:
      return "MinorPivotBreak";
    case BreakoutStructureKind::Choch:
      return "Choch";
    case BreakoutStructureKind::NoStructure:
      return "NoStructure";
  }
  return "";
}

void BreakoutStructureClassifier::Feed(const FootprintCandle& candle) {
  // The number of states so far is this candle's index, which keeps entry i the state after candle
  // i.
  const auto bar = static_cast<int32_t>(state_after_bar_.size());
  const double atr = atr_.Add(candle.High, candle.Low, candle.Close);
  engine_.ProcessSwings(bar, candle.High, candle.Low, atr, reaction_atr_);
  engine_.EvaluateStructure(bar, candle.Close);
  state_after_bar_.push_back(State{engine_.Direction(), engine_.NextSwingToBreakPrice()});
}

BreakoutStructureKind BreakoutStructureClassifier::Classify(
    const BreakoutEvent& event, const FootprintCandle& breakout_candle) const {
  // The breakout candle is ConfirmBar - 1 and must not influence its own verdict: ConfirmBar 12
  // reads the state after candle 10. ConfirmBar 0 or 1 gives a negative index and so NoStructure.
  const int64_t index = static_cast<int64_t>(event.ConfirmBar) - 2;
  if (index < 0 || index >= static_cast<int64_t>(state_after_bar_.size())) {
    return BreakoutStructureKind::NoStructure;
  }
  const State& state = state_after_bar_[static_cast<size_t>(index)];
  if (state.Direction == TrendDirection::None) return BreakoutStructureKind::NoStructure;
  const bool resistance = event.Level.Type() == BreakoutLevelType::Resistance;
  const TrendDirection expected = resistance ? TrendDirection::Bullish : TrendDirection::Bearish;
  if (state.Direction != expected) return BreakoutStructureKind::Choch;
  if (!state.NextSwingToBreakPrice) return BreakoutStructureKind::MinorPivotBreak;
  // Strictly beyond: with the swing at 105, a bullish close of 105 is a MinorPivotBreak and one of
  // 105.25 a StructuralBos.
  const bool beyond = resistance ? breakout_candle.Close > *state.NextSwingToBreakPrice
                                 : breakout_candle.Close < *state.NextSwingToBreakPrice;
  return beyond ? BreakoutStructureKind::StructuralBos : BreakoutStructureKind::MinorPivotBreak;
}

}  // namespace vc::core
