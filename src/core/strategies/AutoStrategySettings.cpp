#include "core/strategies/AutoStrategySettings.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool AutoStrategySettings::operator==(const AutoStrategySettings& other) const {
  return Strategy == other.Strategy && Ranges == other.Ranges && Contracts == other.Contracts &&
         SameDouble(RiskReward, other.RiskReward) && MaxIdleCandles == other.MaxIdleCandles &&
         Sessions == other.Sessions && SameDouble(DailyLossLimit, other.DailyLossLimit) &&
         MaxLiveOrders == other.MaxLiveOrders &&
         MaxNewOrdersPerCandle == other.MaxNewOrdersPerCandle &&
         CancelRearmBlockMs == other.CancelRearmBlockMs &&
         SameDouble(MarginPerContract, other.MarginPerContract);
}

std::string ToString(const AutoStrategySettings& settings) {
  return RecordText("AutoStrategySettings")
      .Field("Strategy", settings.Strategy)
      .Raw("Ranges", settings.Ranges ? ToString(*settings.Ranges) : std::string())
      .Field("Contracts", settings.Contracts)
      .Field("RiskReward", settings.RiskReward)
      .Field("MaxIdleCandles", settings.MaxIdleCandles)
      .Field("Sessions", settings.Sessions)
      .Field("DailyLossLimit", settings.DailyLossLimit)
      .Field("MaxLiveOrders", settings.MaxLiveOrders)
      .Field("MaxNewOrdersPerCandle", settings.MaxNewOrdersPerCandle)
      .Field("CancelRearmBlockMs", settings.CancelRearmBlockMs)
      .Field("MarginPerContract", settings.MarginPerContract)
      .Str();
}

}  // namespace vc::core
