/*
 * Holds the armed break-even rule: a bracket with a break-even price becomes a watch, and the
 * watch is then tested against quotes. Testing changes nothing in the watch, so a caller has to
 * drop it itself once it has fired.
 */
#include "core/trading/BreakEvenWatch.h"

#include "core/trading/Bracket.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool BreakEvenWatch::IsReached(std::optional<double> bid, std::optional<double> ask) const {
  // A missing quote on the needed side counts as not reached, and touching the trigger exactly is
  // enough.
  if (EntrySide == Side::Buy) return bid && *bid >= TriggerPrice;
  return ask && *ask <= TriggerPrice;
}

bool BreakEvenWatch::operator==(const BreakEvenWatch& other) const {
  return EntrySide == other.EntrySide && SameDouble(TriggerPrice, other.TriggerPrice) &&
         OffsetTicks == other.OffsetTicks && WaitsForStop == other.WaitsForStop;
}

std::string ToString(const BreakEvenWatch& watch) {
  return RecordText("BreakEvenWatch")
      .Field("EntrySide", ToString(watch.EntrySide))
      .Field("TriggerPrice", watch.TriggerPrice)
      .Field("OffsetTicks", watch.OffsetTicks)
      .Field("WaitsForStop", watch.WaitsForStop)
      .Str();
}

std::optional<BreakEvenWatch> BreakEvenWatchFactory::WatchFromPlan(const Bracket& plan) {
  const std::optional<double> trigger = plan.BreakEvenPrice();
  if (!trigger) return std::nullopt;
  // Records whether the plan had a stop price.
  return BreakEvenWatch{plan.EntrySide(), *trigger, plan.BreakEvenOffsetTicks(),
                        plan.StopPrice().has_value()};
}

}  // namespace vc::core
