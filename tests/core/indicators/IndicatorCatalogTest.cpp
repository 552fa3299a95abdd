/*
 * Compares the registered indicators with a fixed table of expected keys, titles, settings types
 * and flags. The test walks the registered map and the table together, so it checks the order as
 * well as each indicator's properties. A table entry that is not registered is skipped, while a
 * registered indicator that the table lacks is an error.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "core/indicators/IndicatorCatalog.h"

namespace vc::core {
namespace {

// The flags default to false, so an entry with only three strings describes an indicator that
// allows several instances, has no live part and refreshes on EveryPublish.
struct Entry {
  std::string_view Key;
  std::string_view Title;
  std::string_view Settings;
  bool One = false;    // AllowsSeveral is false
  bool Live = false;   // HasLivePart
  bool Range = false;  // LiveRefresh is WhenLiveRangeChanges
};

// The program's 32 indicators in catalog order. Each indicator, once built, is registered at its
// place in this order.
constexpr Entry kCatalog[] = {
    {"crt", "CRT (Candle Range Theory)", "CrtSettings", true},
    {"trades_on_chart", "Trades on Chart", "TradesOnChartSettings", true},
    {"gamma_levels", "Niveles de gamma (GEX)", "GammaLevelsSettings", true},
    {"fvg", "FVG", "FvgSettings"},
    {"ifvg", "iFVG", "InverseFvgSettings"},
    {"absorption", "Absorciones", "AbsorptionSettings", false, true},
    {"trapped_traders", "L/C Atrapados", "TrappedTradersSettings", false, true},
    {"ease", "Facilidad", "EaseSettings", false, true},
    {"stacked", "Stacked Imbalances", "StackedImbalanceSettings"},
    {"bos", "BOS Pullback", "BosPullbackSettings"},
    {"swing_ob", "Swing OB", "SwingObSettings", false, true, true},
    {"key_candle", "Key Candle", "KeyCandleSettings"},
    {"smc", "SMC", "SmcSettings"},
    {"ziroduva", "Ziroduva", "ZiroduvaSettings", false, true, true},
    {"delta_divergence", "Divergencias de delta", "DeltaDivergenceSettings"},
    {"big_trades", "Big Trades", "BigTradesSettings", false, true},
    {"bar_timer", "Bar Timer", "BarTimerSettings", true},
    {"bollinger", "Bandas de Bollinger", "BollingerSettings", false, true},
    {"ema", "EMA", "MovingAverageSettings", false, true},
    {"psar", "Parabolic SAR", "ParabolicSarSettings", false, true},
    {"rsi", "RSI", "RsiSettings", false, true},
    {"stochastic", "Estocástico", "StochasticSettings", false, true},
    {"stoch_rsi", "RSI-Estocástico", "StochRsiSettings", false, true},
    {"macd", "MACD", "MacdSettings", false, true},
    {"atr_stop", "ATR Stop-loss", "AtrStopSettings", false, true},
    {"adr", "ADR", "AdrSettings", false, true},
    {"sma", "SMA", "MovingAverageSettings", false, true},
    {"vwap", "VWAP", "VwapSettings", false, true},
    {"elliott", "Ondas de Elliott", "ElliottSettings", true},
    {"strong_ob", "Strong OB Detector", "StrongObSettings", false, true, true},
    {"range_detector", "Range detector", "RangeDetectorSettings"},
    {"rangos_rupturas", "Rangos y rupturas", "RangeStrategySettings"},
};
// Adding or removing an entry fails to compile until this count is changed as well.
static_assert(std::size(kCatalog) == 32);

TEST(IndicatorCatalogTest, RegisteredIndicatorsFollowTheCatalogOrderWithTheirFlags) {
  const IndicatorMap& all = IndicatorCatalog::All();
  // An empty map would make the loop pass without checking anything, and begin() could not be
  // dereferenced.
  ASSERT_GT(all.size(), 0u);
  EXPECT_EQ((*all.begin())->Key(), "crt");
  size_t next = 0;
  for (const IndicatorPtr& indicator : all) {
    SCOPED_TRACE(std::string(indicator->Key()));
    while (next < std::size(kCatalog) && kCatalog[next].Key != indicator->Key()) ++next;
    ASSERT_LT(next, std::size(kCatalog)) << "unknown or out of order";
    // Moving past the matched entry means the next indicator must come later in the table.
    const Entry& entry = kCatalog[next++];
    EXPECT_EQ(indicator->Title(), entry.Title);
    EXPECT_EQ(indicator->SettingsType().Name(), entry.Settings);
    EXPECT_EQ(indicator->AllowsSeveral(), !entry.One);
    EXPECT_EQ(indicator->HasLivePart(), entry.Live);
    EXPECT_EQ(indicator->LiveRefresh(),
              entry.Range ? LiveRefresh::WhenLiveRangeChanges : LiveRefresh::EveryPublish);
    // Compares addresses, so the default settings must refer to the same type object that the
    // indicator reports, not just one with the same name.
    EXPECT_EQ(indicator->DefaultSettings().Type(), &indicator->SettingsType());
    // Looking up the key must lead back to this very indicator object.
    EXPECT_EQ(all.Find(entry.Key), indicator.get());
  }
  EXPECT_EQ(all.Find("CRT"), nullptr);  // keys are case-sensitive
}

}  // namespace
}  // namespace vc::core
