/*
 * Builds a fixed catalog of indicators that carry a key, a title, a settings type and whether
 * several instances are allowed, with no calculation of their own here. A class template over the
 * settings type supplies those answers, and a subclass adds instance-dependent defaults and a
 * short description for moving averages. Two helper functions create the plain entries, one for
 * each value of the several-instances flag. The catalog is assembled on the first request, and
 * later requests share the same map.
 */
#include "support/StandInIndicators.h"

#include <string>
#include <string_view>

#include "core/indicators/AbsorptionSettings.h"
#include "core/indicators/AdrSettings.h"
#include "core/indicators/AtrStopSettings.h"
#include "core/indicators/BarTimerSettings.h"
#include "core/indicators/BigTradesSettings.h"
#include "core/indicators/BollingerSettings.h"
#include "core/indicators/DeltaDivergenceSettings.h"
#include "core/indicators/EaseSettings.h"
#include "core/indicators/MacdSettings.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/indicators/ParabolicSarSettings.h"
#include "core/indicators/RsiSettings.h"
#include "core/indicators/StackedImbalanceSettings.h"
#include "core/indicators/StochRsiSettings.h"
#include "core/indicators/StochasticSettings.h"
#include "core/indicators/TrappedTradersSettings.h"
#include "core/indicators/VwapSettings.h"
#include "core/indicators/ZiroduvaSettings.h"
#include "core/journal/TradesOnChartSettings.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/structure/BosPullbackSettings.h"
#include "core/structure/CrtSettings.h"
#include "core/structure/ElliottSettings.h"
#include "core/structure/FvgSettings.h"
#include "core/structure/InverseFvgSettings.h"
#include "core/structure/KeyCandleSettings.h"
#include "core/structure/RangeDetectorSettings.h"
#include "core/structure/RangeStrategySettings.h"
#include "core/structure/SmcSettings.h"
#include "core/structure/StrongObSettings.h"
#include "core/structure/SwingObSettings.h"
#include "core/util/FieldTable.h"

namespace vc::test {
namespace {

using namespace vc::core;

// The settings type is fixed at compile time through IndicatorOf, while key, title and the
// several-instances flag are constructor data, so one template serves entries that differ only in
// these.
template <TabledRecord TSettings>
class StandIn : public IndicatorOf<TSettings> {
 public:
  StandIn(std::string_view key, std::string_view title, bool several)
      : key_(key), title_(title), several_(several) {}

  std::string_view Key() const override { return key_; }
  std::string_view Title() const override { return title_; }
  bool AllowsSeveral() const override { return several_; }

 private:
  // Views, not copies: the characters passed to the constructor must outlive the object. The
  // catalog below passes string literals, which last for the whole program.
  std::string_view key_;
  std::string_view title_;
  bool several_;
};

// Serves both the "ema" and the "sma" entry, which share MovingAverageSettings and differ only in
// key and title.
class MovingAverageStandIn : public StandIn<MovingAverageSettings> {
 public:
  using StandIn::StandIn;

  // Gives each added average a period from a repeating list, so neighbouring instances differ.
  // Instance 2 gets 50, 3 gets 200, 4 gets 100, 5 gets 10, and 6 starts again at 50. Numbers below
  // 2 take the plain defaults, which also keeps the index below from going negative.
  IndicatorSettings NewInstanceSettings(int instance_number) const override {
    if (instance_number < 2) return DefaultSettings();
    static constexpr int kPeriods[] = {50, 200, 100, 10};
    MovingAverageSettings settings;
    settings.Period = kPeriods[(instance_number - 2) % 4];
    // Set only from the second instance on; the first keeps whatever the defaults say.
    settings.ColorByDirection = false;
    return IndicatorSettings::Of(settings);
  }

  // Puts the period in parentheses, so a period of 50 reads "(50)"; when As yields null for the
  // settings, the text is empty.
  std::string Describe(const IndicatorSettings& settings) const override {
    const MovingAverageSettings* average = settings.As<MovingAverageSettings>();
    return average ? "(" + std::to_string(average->Period) + ")" : std::string();
  }
};

template <TabledRecord TSettings>
IndicatorPtr One(std::string_view key, std::string_view title) {
  return std::make_shared<const StandIn<TSettings>>(key, title, false);
}

// Differs from One only in the flag passed on, which AllowsSeveral then reports. The moving
// averages bypass both helpers because they need their own subclass.
template <TabledRecord TSettings>
IndicatorPtr Several(std::string_view key, std::string_view title) {
  return std::make_shared<const StandIn<TSettings>>(key, title, true);
}

}  // namespace

std::shared_ptr<const IndicatorMap> StandInCatalog() {
  // A function-local static: the map is built once, on the first call, and the language makes that
  // initialisation safe when threads arrive together. Callers get shared ownership of the same
  // const map, so its address stays the same between calls.
  static const std::shared_ptr<const IndicatorMap> catalog =
      std::make_shared<const IndicatorMap>(std::vector<IndicatorPtr>{
          One<CrtSettings>("crt", "CRT (Candle Range Theory)"),
          One<TradesOnChartSettings>("trades_on_chart", "Trades on Chart"),
          One<GammaLevelsSettings>("gamma_levels", "Niveles de gamma (GEX)"),
          Several<FvgSettings>("fvg", "FVG"),
          Several<InverseFvgSettings>("ifvg", "iFVG"),
          Several<AbsorptionSettings>("absorption", "Absorciones"),
          Several<TrappedTradersSettings>("trapped_traders", "L/C Atrapados"),
          Several<EaseSettings>("ease", "Facilidad"),
          Several<StackedImbalanceSettings>("stacked", "Stacked Imbalances"),
          Several<BosPullbackSettings>("bos", "BOS Pullback"),
          Several<SwingObSettings>("swing_ob", "Swing OB"),
          Several<KeyCandleSettings>("key_candle", "Key Candle"),
          Several<SmcSettings>("smc", "SMC"),
          Several<ZiroduvaSettings>("ziroduva", "Ziroduva"),
          Several<DeltaDivergenceSettings>("delta_divergence", "Divergencias de delta"),
          Several<BigTradesSettings>("big_trades", "Big Trades"),
          One<BarTimerSettings>("bar_timer", "Bar Timer"),
          Several<BollingerSettings>("bollinger", "Bandas de Bollinger"),
          std::make_shared<const MovingAverageStandIn>("ema", "EMA", true),
          Several<ParabolicSarSettings>("psar", "Parabolic SAR"),
          Several<RsiSettings>("rsi", "RSI"),
          Several<StochasticSettings>("stochastic", "Estocástico"),
          Several<StochRsiSettings>("stoch_rsi", "RSI-Estocástico"),
          Several<MacdSettings>("macd", "MACD"),
          Several<AtrStopSettings>("atr_stop", "ATR Stop-loss"),
          Several<AdrSettings>("adr", "ADR"),
          std::make_shared<const MovingAverageStandIn>("sma", "SMA", true),
          Several<VwapSettings>("vwap", "VWAP"),
          One<ElliottSettings>("elliott", "Ondas de Elliott"),
          Several<StrongObSettings>("strong_ob", "Strong OB Detector"),
          Several<RangeDetectorSettings>("range_detector", "Range detector"),
          Several<RangeStrategySettings>("rangos_rupturas", "Rangos y rupturas"),
      });
  return catalog;
}

}  // namespace vc::test
