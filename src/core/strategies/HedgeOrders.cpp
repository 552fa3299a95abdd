/*
 * Decides whether a hedge signal becomes an order and at which limit price. Both decisions depend
 * on their arguments alone: the checks run in order, the first that fails supplies the reason, and
 * otherwise a plan is returned with an empty reason. Nothing is sent here, and the price is not
 * rounded to the tick grid.
 */
#include "core/strategies/HedgeOrders.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool HedgeOrderPlan::operator==(const HedgeOrderPlan& other) const {
  return Side == other.Side && Contracts == other.Contracts &&
         SameDouble(LimitPrice, other.LimitPrice);
}

std::string ToString(const HedgeOrderPlan& plan) {
  return RecordText("HedgeOrderPlan")
      .Field("Side", ToString(plan.Side))
      .Field("Contracts", plan.Contracts)
      .Field("LimitPrice", plan.LimitPrice)
      .Str();
}

HedgeOrderDecision HedgeOrders::ForEntry(int32_t open_contracts, const HedgeSettings& settings,
                                         int32_t max_quantity, std::optional<double> bid,
                                         double tick_size) {
  if (open_contracts > 0) {
    return {std::nullopt, "ya hay " + std::to_string(open_contracts) +
                              " MES de cobertura real abiertos: no se duplica"};
  }
  // An entry above the account's maximum is refused whole, not cut down to fit.
  if (max_quantity < settings.Contracts) {
    return {std::nullopt, std::to_string(settings.Contracts) +
                              " contratos superan el máximo por orden de la cuenta (" +
                              std::to_string(max_quantity) + ")"};
  }
  if (!bid) return {std::nullopt, "sin cotización"};
  // Going below the bid lets the sell fill at once even if the price slips: a bid of 5000.00 with
  // 2 ticks of 0.25 gives a limit of 4999.50.
  return {HedgeOrderPlan{Side::Sell, settings.Contracts, *bid - settings.SlippageTicks * tick_size},
          ""};
}

HedgeOrderDecision HedgeOrders::ForExit(int32_t open_contracts, const HedgeSettings& settings,
                                        int32_t max_quantity, std::optional<double> ask,
                                        double tick_size) {
  if (open_contracts <= 0) return {std::nullopt, "no hay cobertura real abierta que cerrar"};
  // The size to close is what the book holds, not settings.Contracts, so changing the setting
  // while a hedge is open does not leave a remainder.
  if (max_quantity < open_contracts) {
    return {std::nullopt, std::to_string(open_contracts) +
                              " contratos superan el máximo por orden de la cuenta (" +
                              std::to_string(max_quantity) + "): ciérralos a mano"};
  }
  if (!ask) return {std::nullopt, "sin cotización"};
  // The mirror of the entry: an ask of 5000.25 with 2 ticks of 0.25 gives a limit of 5000.75.
  return {HedgeOrderPlan{Side::Buy, open_contracts, *ask + settings.SlippageTicks * tick_size}, ""};
}

}  // namespace vc::core
