#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/indicators/Indicator.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/structure/SwingObSettings.h"
#include "core/structure/SwingOrderBlock.h"

namespace vc::core {

// Swing order blocks: a candle followed by two displacement candles that leave a fair value gap,
// either the last opposite-coloured candle before the move (regular) or a candle of the move's
// own colour whose wick shows absorbed aggression (hidden). Drawn as zones whose opacity grows
// with the block's power. Stateless: every call recomputes from the list it is given, and the
// search also serves the strong order blocks, the Strong OB planner and the replay.
class SwingObIndicator : public IndicatorOf<SwingObSettings> {
 public:
  static constexpr double HiddenAbsorptionDominanceRatio = 1.5;
  static constexpr int MinAlpha = 50;
  static constexpr int MaxAlpha = 204;
  static constexpr double MinPower = 1.0;
  static constexpr double MaxPower = 4.0;
  static constexpr int LiquidityAlphaBoost = 20;
  static constexpr int LiquidityMaxAlpha = 230;
  static constexpr int SuperAlphaBoost = 25;
  static constexpr int SuperMaxAlpha = 245;
  static constexpr int MinVisibleAlpha = 12;
  static constexpr double OutlinePowerThreshold = 2.0;
  static constexpr std::string_view BullishFillRgb = "008000";
  static constexpr std::string_view BearishFillRgb = "ff0000";
  static constexpr std::string_view BullishOutline = "#32cd32";
  static constexpr std::string_view BearishOutline = "#fa8072";
  static constexpr std::string_view SuperOutline = "#ffd700";
  static constexpr std::string_view NoOutline = "#00000000";
  static constexpr std::string_view StrongLabelColor = "#00ff00";
  static constexpr std::string_view WeakLabelColor = "#cd5c5c";

  // A candle with its prices in whole ticks of its own tick size; the candle itself for its
  // price levels. Every comparison of the search is made on these integers.
  struct Bar {
    int32_t Open = 0;
    int32_t High = 0;
    int32_t Low = 0;
    int32_t Close = 0;
    const FootprintCandle* Candle = nullptr;

    bool operator==(const Bar&) const = default;
  };

  // A block before the power filter: the bar indices of its three candles and its edges in ticks.
  struct Candidate {
    int32_t ObIndex = 0;
    int32_t FirstIndex = 0;
    int32_t LastIndex = 0;
    int32_t High = 0;
    int32_t Low = 0;
    double Power = 0;
    bool IsLiquidity = false;
    bool IsHidden = false;

    bool operator==(const Candidate&) const = default;
  };

  struct WickVolume {
    double Buy = 0;
    double Sell = 0;
    bool operator==(const WickVolume&) const = default;
  };

  struct Gaps {
    bool First = false;   // between the block's edge and the second displacement candle
    bool Second = false;  // between the first displacement candle and the next candle
    bool operator==(const Gaps&) const = default;
  };

  // A found block with the list index of its order-block candle.
  struct IndexedBlock {
    int32_t ObIndex = 0;
    SwingOrderBlock Block;
    bool operator==(const IndexedBlock&) const = default;
  };

  std::string_view Key() const override { return "swing_ob"; }
  std::string_view Title() const override { return "Swing OB"; }
  bool HasLivePart() const override { return true; }
  enum LiveRefresh LiveRefresh() const override { return LiveRefresh::WhenLiveRangeChanges; }

  using IndicatorOf<SwingObSettings>::ComputeLive;
  // The blocks of the whole list, the forming candle included (it can touch a block but is never
  // a displacement candle).
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const SwingObSettings& settings) const override;

  // The blocks of the list, in ascending order of their order-block candle, at most one per
  // candle. The list is read in place and must be in time order.
  static std::vector<SwingOrderBlock> ComputeBlocks(std::span<const FootprintCandle> candles,
                                                    const SwingObSettings& settings);
  // The same blocks, each with the index of its order-block candle.
  static std::vector<IndexedBlock> FindBlocks(std::span<const FootprintCandle> candles,
                                              const SwingObSettings& settings);

  // One zone per block, and one label each when ShowPowerLabels; an untouched block's label sits
  // at the last candle's open time.
  static OverlayPtr BuildOverlay(std::span<const SwingOrderBlock> blocks, double last_candle_time,
                                 const SwingObSettings& settings);
  static int AlphaFromPower(double power);
  // "#", the alpha as two lower-case hexadecimal digits, then the rgb text.
  static std::string Argb(int alpha, std::string_view rgb);

  static std::vector<Bar> ToBars(std::span<const FootprintCandle> candles);
  // The buy and sell volume of the bar's levels from one tick to another, both included; a
  // missing level counts as zero.
  static WickVolume WickVolumes(const Bar& bar, int32_t from_tick, int32_t to_tick);
  static bool HasUpperWickAskAbsorption(const Bar& bar);
  static bool HasLowerWickBidAbsorption(const Bar& bar);
  static bool HasLargeOppositeWick(const Bar& bar, int direction, double max_share);
  static bool IsValidObCandle(const Bar& bar, int direction);
  static bool HasRequiredDisplacement(int direction, const Bar& first, const Bar& second,
                                      int32_t high, int32_t low);
  // next is null when the list holds no closed candle after the second displacement candle.
  static Gaps FairValueGaps(int direction, int32_t high, int32_t low, const Bar& first,
                            const Bar& second, const Bar* next);
  static double ObPower(int direction, int32_t high, int32_t low, const Bar& second,
                        const Bar* next, bool second_gap);
  static bool IsLiquidityOb(int direction, const Bar& first, int32_t high, int32_t low);
  static std::optional<Candidate> FinishCandidate(std::span<const Bar> bars, int32_t index,
                                                  int direction, int32_t high, int32_t low,
                                                  bool hidden, const Bar* next,
                                                  const SwingObSettings& settings);
  static std::optional<Candidate> RegularCandidate(std::span<const Bar> bars, int32_t index,
                                                   int direction, const Bar* next,
                                                   const SwingObSettings& settings);
  static std::optional<Candidate> HiddenCandidate(std::span<const Bar> bars, int32_t index,
                                                  int direction, const Bar* next,
                                                  const SwingObSettings& settings);
  // The candidate whose order-block candle is bars[index]; the last bar (the forming candle) is
  // never a displacement candle.
  static std::optional<Candidate> BuildCandidate(std::span<const Bar> bars, int32_t index,
                                                 int direction, const SwingObSettings& settings);
  static bool IsInternalSwing(std::span<const Bar> bars, int32_t index, int32_t strength,
                              bool is_high);
  // The latest internal swing high (bullish) or low (bearish) before the index, or -1.
  static int32_t LatestInternalSwingBefore(std::span<const Bar> bars, int32_t index, int direction,
                                           int32_t strength);
  // The highest high (bullish) or lowest low (bearish) of the bars before the index, the
  // earliest on ties; lookback 0 or less searches every earlier bar.
  static std::optional<int32_t> PreObExtreme(std::span<const Bar> bars, int32_t index,
                                             int direction, int32_t lookback);
  static bool HasInternalBosAfter(std::span<const Bar> bars, int32_t index, int direction,
                                  const SwingObSettings& settings);
  // The first bar from `from` on that trades at the level; none when only the last bar or
  // nothing follows, so a block confirmed on the second-to-last bar is reported untouched.
  static std::optional<int32_t> TouchIndex(std::span<const Bar> bars, int32_t level, int32_t from);

 private:
  static bool ClosesBeyondInternalLevel(std::span<const Bar> bars, int32_t index, int direction,
                                        int32_t swing_index, const SwingObSettings& settings);
};

}  // namespace vc::core
