#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/indicators/Indicator.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/structure/BosPullbackSettings.h"
#include "core/structure/BosSetupResult.h"

namespace vc::core {

// Break-of-structure pullback setups: a close beyond the most extreme recent swing, a move that
// settles, a pullback that touches the broken level after staying away from it, and a close
// beyond the move's extreme that completes the setup. Stateless: every call runs a fresh engine
// over the whole list it is given.
class BosPullbackIndicator : public IndicatorOf<BosPullbackSettings> {
 public:
  static constexpr std::string_view BullColor = "#7CFC00";
  static constexpr std::string_view BearColor = "#f23645";
  static constexpr std::string_view ReferenceColor = "#EAEAEA";  // the level before its retest

  // One confirmed pivot: the candle's high for a swing high, its low for a swing low.
  struct Swing {
    double Value = 0;
    int32_t Bar = 0;  // index of the pivot candle
    double Time = 0;  // its open time

    bool operator==(const Swing& other) const;
  };

  // The extreme of a completed setup: no new setup breaks it for a while.
  struct RetiredLevel {
    double Time = 0;  // open time of the extreme's candle
    double Level = 0;
    int32_t Bar = 0;  // index of the candle that completed the setup

    bool operator==(const RetiredLevel& other) const;
  };

  // A setup while the engine follows it.
  struct ActiveSetup {
    int32_t Direction = 0;
    int32_t Stage = 1;  // 1 until the pullback, 2 once it touched the reference
    int32_t OpenedBar = 0;
    double Reference = 0;
    double ReferenceTime = 0;
    double Target = 0;  // the move's extreme so far
    double ExtremeTime = 0;
    std::optional<int32_t> ExtremeBar;
    bool ExtremeConfirmed = false;  // RightBars candles have passed since the extreme
    int32_t CleanBars = 0;          // candles in a row that did not touch the reference
    std::optional<double> RetestTime;
  };

  // One run over a list of closed candles, oldest first, read in place; the engine lives for
  // one Run. Single-threaded.
  class Engine {
   public:
    Engine(std::span<const FootprintCandle> candles, double tick_size,
           const BosPullbackSettings& settings);

    // The completed setups in the order they completed, then the open ones.
    std::vector<BosSetupResult> Run();

    // Of the swings whose time or value is not a retired level, the highest (or lowest) value;
    // the earlier one on equal values.
    static std::optional<Swing> DominantSwing(std::span<const Swing> swings,
                                              std::span<const RetiredLevel> retired, bool highest);

   private:
    void ProcessBar(int32_t i);
    void RegisterPivots(int32_t i);
    void ExpireOldLevels(int32_t i);
    // Whether a bullish and whether a bearish setup completed on this candle.
    std::pair<bool, bool> AdvanceActiveSetups(int32_t i);
    void AdvanceFirstStage(ActiveSetup& setup, int32_t i, const FootprintCandle& candle) const;
    void DropSetupsOnRetiredReferences();
    void OpenNewSetups(int32_t i, bool bullish_confirmed, bool bearish_confirmed);
    bool RetestedSetupNear(int32_t direction, double level) const;
    void DropDirection(int32_t direction);

    std::span<const FootprintCandle> candles_;
    BosPullbackSettings settings_;
    int64_t right_bars_;
    double tick_size_;
    double touch_allowance_;
    double min_extension_;
    std::vector<ActiveSetup> active_;
    std::vector<Swing> swing_highs_;
    std::vector<Swing> swing_lows_;
    std::vector<RetiredLevel> retired_highs_;
    std::vector<RetiredLevel> retired_lows_;
    std::vector<BosSetupResult> confirmed_;
  };

  std::string_view Key() const override { return "bos"; }
  std::string_view Title() const override { return "BOS Pullback"; }

  using IndicatorOf<BosPullbackSettings>::ComputeClosed;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const BosPullbackSettings& settings) const override;

  // The setups of any candle list, as Engine::Run gives them.
  static std::vector<BosSetupResult> Compute(std::span<const FootprintCandle> candles,
                                             double tick_size, const BosPullbackSettings& settings);
  // Per setup: the broken level and the extreme (completed setups, or every setup with
  // ShowDeveloping), the pullback label and the touch circle once retested, and a check mark
  // once completed.
  static OverlayPtr BuildOverlay(std::span<const BosSetupResult> results,
                                 const BosPullbackSettings& settings);
};

std::string ToString(const BosPullbackIndicator::Swing& swing);
std::string ToString(const BosPullbackIndicator::RetiredLevel& level);

}  // namespace vc::core
