/*
 * Brings the settings of a strategy into their permitted ranges, compares them and prints them.
 * Normalized never fails: bad numbers are moved to a limit, and absent or invalid texts are
 * replaced by defaults. Equality works on the values as they stand, so two settings that normalise
 * to the same result can still differ beforehand.
 */
#include "core/strategies/AutoStrategySettings.h"

#include <algorithm>
#include <cmath>

#include "core/strategies/SessionSchedule.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// Negative amounts, negative zero included, become 0; so does NaN, which compares as nothing.
double NonNegative(double value) { return value > 0 ? value : 0.0; }

}  // namespace

AutoStrategySettings AutoStrategySettings::Normalized() const {
  // Starts from the defaults and not from this object, so a member that is not assigned below
  // would silently go back to its default.
  AutoStrategySettings copy;
  // The match is exact; null or any other spelling gives "strongob".
  copy.Strategy = std::string(Strategy == RangesKey ? RangesKey : StrongObKey);
  copy.Ranges = (Ranges ? *Ranges : RangeStrategySettings{}).Normalized();
  copy.Contracts = std::clamp(Contracts, 1, MaxContracts);
  // NaN needs its own test because std::clamp would let it through.
  copy.RiskReward = std::isnan(RiskReward) ? 0.25 : std::clamp(RiskReward, 0.25, 10.0);
  copy.MaxIdleCandles = std::clamp(MaxIdleCandles, 1, 500);
  // Null and unparsable sessions both end up as no schedule and take the default text.
  const std::optional<std::vector<SessionWindow>> schedule =
      Sessions ? SessionSchedule::TryParse(*Sessions) : std::nullopt;
  copy.Sessions =
      schedule ? SessionSchedule::Format(*schedule) : std::string(SessionSchedule::Default);
  copy.DailyLossLimit = NonNegative(DailyLossLimit);
  copy.MaxLiveOrders = std::clamp(MaxLiveOrders, 1, 50);
  copy.MaxNewOrdersPerCandle = std::clamp(MaxNewOrdersPerCandle, 1, 10);
  copy.CancelRearmBlockMs = std::clamp(CancelRearmBlockMs, 0, 10'000);
  copy.MarginPerContract = NonNegative(MarginPerContract);
  return copy;
}

// Sessions are compared as text, so two spellings of the same hours are different until both are
// normalised.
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
