#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/structure/BreakoutLevel.h"
#include "core/structure/MarketStructureEngine.h"
#include "core/structure/TrendDirection.h"
#include "core/structure/WilderAtr.h"

namespace vc::core {

enum class BreakoutStructureKind : int32_t {
  StructuralBos = 0,    // with the trend and beyond the swing the trend must break next
  MinorPivotBreak = 1,  // with the trend, through the pivot level only
  Choch = 2,            // against the trend
  NoStructure = 3,      // no trend yet
};

// "StructuralBos", "MinorPivotBreak", "Choch" or "NoStructure".
std::string_view ToString(BreakoutStructureKind kind);

// Places breakouts in the market structure: a market-structure engine fed with the same closed
// candles as the breakout engine, remembering its trend and next swing after every candle.
// Single-threaded; owned by one computation.
class BreakoutStructureClassifier {
 public:
  static constexpr int AtrPeriod = 14;

  explicit BreakoutStructureClassifier(double reaction_atr) : reaction_atr_(reaction_atr) {}

  // The next closed candle, in order from the first.
  void Feed(const FootprintCandle& candle);
  // Read from the structure after the candle before the breakout candle; NoStructure when that
  // candle was not fed.
  BreakoutStructureKind Classify(const BreakoutEvent& event,
                                 const FootprintCandle& breakout_candle) const;

 private:
  struct State {
    TrendDirection Direction = TrendDirection::None;
    std::optional<double> NextSwingToBreakPrice;
  };

  MarketStructureEngine engine_;
  WilderAtr atr_{AtrPeriod};
  double reaction_atr_;
  std::vector<State> state_after_bar_;
};

}  // namespace vc::core
