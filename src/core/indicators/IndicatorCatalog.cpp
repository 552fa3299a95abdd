/*
 * Holds the one registry of indicators behind every accessor here and looks up default settings in
 * it. Shared owns the registry as a function-local static, All dereferences it, and
 * DefaultSelection searches it by key. Whichever is called first builds it, so callers need no
 * set-up step.
 */
#include "core/indicators/IndicatorCatalog.h"

#include "core/indicators/AbsorptionIndicator.h"
#include "core/indicators/AdrIndicator.h"
#include "core/indicators/AtrStopIndicator.h"
#include "core/indicators/BarTimer.h"
#include "core/indicators/BigTradesIndicator.h"
#include "core/indicators/BollingerIndicator.h"
#include "core/indicators/DeltaDivergenceIndicator.h"
#include "core/indicators/EaseIndicator.h"
#include "core/indicators/MacdIndicator.h"
#include "core/indicators/MovingAverageIndicator.h"
#include "core/indicators/ParabolicSarIndicator.h"
#include "core/indicators/RsiIndicator.h"
#include "core/indicators/StackedImbalanceIndicator.h"
#include "core/indicators/StochRsiIndicator.h"
#include "core/indicators/StochasticIndicator.h"
#include "core/indicators/TrappedTradersIndicator.h"
#include "core/indicators/VwapIndicator.h"
#include "core/indicators/ZiroduvaIndicator.h"
#include "core/journal/TradesOnChartIndicator.h"
#include "core/options/GammaLevelsIndicator.h"
#include "core/structure/BosPullbackIndicator.h"
#include "core/structure/CrtIndicator.h"
#include "core/structure/ElliottIndicator.h"
#include "core/structure/FvgIndicator.h"
#include "core/structure/InverseFvgIndicator.h"
#include "core/structure/KeyCandleIndicator.h"
#include "core/structure/RangeDetectorIndicator.h"
#include "core/structure/RangesBreakoutsIndicator.h"
#include "core/structure/SmcIndicator.h"
#include "core/structure/StrongObIndicator.h"
#include "core/structure/SwingObIndicator.h"
#include "core/util/Errors.h"

namespace vc::core {

// The language runs the initialiser of a local static once even when several threads arrive
// together, so chart engines on their own threads may call this without a lock. If building
// throws, the static stays unset and the next call tries again. A new indicator also needs a row
// in kDescribed of IndicatorDescriptions.cpp under the same key; without it the catalog card shows
// the fallback category and an empty detail.
const std::shared_ptr<const IndicatorMap>& IndicatorCatalog::Shared() {
  // One line per indicator, in the order the catalog dialog, the legend's menu and the files list
  // them; IndicatorCatalogTest holds the full order.
  static const std::shared_ptr<const IndicatorMap> catalog =
      std::make_shared<const IndicatorMap>(std::vector<IndicatorPtr>{
          std::make_shared<const CrtIndicator>(),
          std::make_shared<const TradesOnChartIndicator>(),
          std::make_shared<const GammaLevelsIndicator>(),
          std::make_shared<const FvgIndicator>(),
          std::make_shared<const InverseFvgIndicator>(),
          std::make_shared<const AbsorptionIndicator>(),
          std::make_shared<const TrappedTradersIndicator>(),
          std::make_shared<const EaseIndicator>(),
          std::make_shared<const StackedImbalanceIndicator>(),
          std::make_shared<const BosPullbackIndicator>(),
          std::make_shared<const SwingObIndicator>(),
          std::make_shared<const KeyCandleIndicator>(),
          std::make_shared<const SmcIndicator>(),
          std::make_shared<const ZiroduvaIndicator>(),
          std::make_shared<const DeltaDivergenceIndicator>(),
          std::make_shared<const BigTradesIndicator>(),
          std::make_shared<const BarTimerIndicator>(),
          std::make_shared<const BollingerIndicator>(),
          std::make_shared<const EmaIndicator>(),
          std::make_shared<const ParabolicSarIndicator>(),
          std::make_shared<const RsiIndicator>(),
          std::make_shared<const StochasticIndicator>(),
          std::make_shared<const StochRsiIndicator>(),
          std::make_shared<const MacdIndicator>(),
          std::make_shared<const AtrStopIndicator>(),
          std::make_shared<const AdrIndicator>(),
          std::make_shared<const SmaIndicator>(),
          std::make_shared<const VwapIndicator>(),
          std::make_shared<const ElliottIndicator>(),
          std::make_shared<const StrongObIndicator>(),
          std::make_shared<const RangeDetectorIndicator>(),
          std::make_shared<const RangesBreakoutsIndicator>(),
      });
  // Returned by reference to the static pointer, so a plain read costs no reference count; an
  // owner that keeps the registry copies the pointer.
  return catalog;
}

// The reference stays valid for as long as the static in Shared lives, so callers may hold it
// without owning anything.
const IndicatorMap& IndicatorCatalog::All() { return *Shared(); }

IndicatorSelection IndicatorCatalog::DefaultSelection(std::string_view key) {
  const Indicator* indicator = All().Find(key);
  // Find reports an unknown key with a null pointer, which must be caught here because the next
  // line dereferences it.
  if (!indicator) throw KeyNotFoundError("Indicador desconocido: " + std::string(key));
  // The key is copied into a string, so the selection does not depend on the caller's view staying
  // alive.
  return IndicatorSelection{std::string(key), indicator->DefaultSettings(), std::nullopt};
}

}  // namespace vc::core
