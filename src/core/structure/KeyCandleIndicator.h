#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/indicators/Indicator.h"
#include "core/structure/BreakoutStructureClassifier.h"
#include "core/structure/KeyCandleSettings.h"
#include "core/structure/SignificantBreakoutEngine.h"
#include "core/structure/TrendHistory.h"

namespace vc::core {

// Key candles: the pivot levels of the significant breakout engine as dashed lines, and each
// signalled breakout as a solid line to the breakout candle, a box over the gap it left and an
// arrow at the confirming candle, labelled with its place in the market structure. Breakouts of
// levels that are too old are grey, without arrow or label. Stateless: every call runs a fresh
// engine over the whole list.
class KeyCandleIndicator : public IndicatorOf<KeyCandleSettings> {
 public:
  static constexpr std::string_view IndicatorKey = "key_candle";
  static constexpr double ArrowSize = 5;
  static constexpr int32_t ArrowTickDistance = 4;  // ticks between the candle and its arrow
  static constexpr double LabelOffsetPixels = 24;
  static constexpr std::string_view ChochColor = "#FFFFA000";

  // The trend filter of the breakouts: whether the trend history has the breakout's direction
  // at that candle. The history must outlive the filter.
  struct TrendAgreement {
    const TrendHistory* History = nullptr;

    bool operator()(int32_t candle_index, bool bullish) const {
      return History->Agrees(candle_index, bullish ? 1 : -1);
    }
  };

  // A signalled breakout that is drawn, with its place in the structure.
  struct ClassifiedBreakout {
    BreakoutEvent Event;
    BreakoutStructureKind Kind = BreakoutStructureKind::NoStructure;
  };

  std::string_view Key() const override { return IndicatorKey; }
  std::string_view Title() const override { return "Key Candle"; }

  using IndicatorOf<KeyCandleSettings>::ComputeClosed;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const KeyCandleSettings& settings) const override;

  // The boxes, the lines of signalled breaks, the levels broken without a signal, the levels
  // still active, then an arrow and a label per classified breakout.
  static OverlayPtr BuildOverlay(const IndicatorInput& input, const KeyCandleSettings& settings,
                                 const SignificantBreakoutEngine& engine,
                                 std::span<const ClassifiedBreakout> classified);
  // The colour with its alpha replaced: "#" and alpha as two upper-case hexadecimal digits, then
  // the colour's six red, green and blue digits; a colour without alpha keeps all its digits.
  // The alpha is held within 0 to 255.
  static std::string WithAlpha(std::string_view color, int alpha);
};

}  // namespace vc::core
