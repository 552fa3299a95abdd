/*
 * Compares and prints crosshair values. OrderMode takes part in both, so two crosshairs at the
 * same spot differ when only one of them places an order.
 */
#include "core/chart/CrosshairInfo.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool CrosshairInfo::operator==(const CrosshairInfo& other) const {
  return SameDouble(X, other.X) && SameDouble(Y, other.Y) && PriceTicks == other.PriceTicks &&
         SameDouble(Price, other.Price) && CandleIndex == other.CandleIndex &&
         OrderMode == other.OrderMode;
}

// An absent candle is passed on as empty text, which keeps it distinct from index 0.
std::string ToString(const CrosshairInfo& info) {
  return RecordText("CrosshairInfo")
      .Field("X", info.X)
      .Field("Y", info.Y)
      .Field("PriceTicks", info.PriceTicks)
      .Field("Price", info.Price)
      .Raw("CandleIndex", info.CandleIndex ? std::to_string(*info.CandleIndex) : std::string())
      .Field("OrderMode", info.OrderMode)
      .Str();
}

}  // namespace vc::core
