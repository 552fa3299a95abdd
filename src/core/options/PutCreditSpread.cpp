/*
 * Checks that a strategy is a put credit spread, one sold put above one bought put, and turns it
 * into a plan. Check goes from the shape of the legs to their prices and stops at the first
 * failure, so later steps can dereference both legs and their prices. The credit it stores is per
 * share, and LimitCredit later rounds that down to a tick.
 */
#include "core/options/PutCreditSpread.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// 1.23 at a tick of 0.05 is 24.6 ticks, so the result is 1.20. The 1e-9 lets a quotient that
// floating point left just under a whole number, such as 2.9999999999, count as 3 instead of
// losing a tick.
double PutCreditSpreadPlan::LimitCredit(double tick) const {
  return std::floor(CreditPerShare / tick + 1e-9) * tick;
}

bool PutCreditSpreadPlan::operator==(const PutCreditSpreadPlan& other) const {
  return ShortPut == other.ShortPut && LongPut == other.LongPut && Contracts == other.Contracts &&
         SameDouble(CreditPerShare, other.CreditPerShare);
}

std::string ToString(const PutCreditSpreadPlan& plan) {
  return RecordText("PutCreditSpreadPlan")
      .Raw("ShortPut", ToString(plan.ShortPut))
      .Raw("LongPut", ToString(plan.LongPut))
      .Field("Contracts", plan.Contracts)
      .Field("CreditPerShare", plan.CreditPerShare)
      .Str();
}

std::string ToString(const PutCreditSpreadCheck& check) {
  return RecordText("PutCreditSpreadCheck")
      .Raw("Plan", RecordValueText(check.Plan))
      .Field("Error", check.Error)
      .Str();
}

PutCreditSpreadCheck PutCreditSpread::Check(const OptionStrategy& strategy, int32_t max_contracts) {
  const std::vector<StrategyLeg>& legs = strategy.Legs();
  if (legs.size() != 2) {
    return Fail("Un put spread tiene exactamente dos patas: vende un put y compra otro mas bajo");
  }
  const auto short_leg =
      std::ranges::find_if(legs, [](const StrategyLeg& leg) { return leg.Quantity < 0; });
  const auto long_leg =
      std::ranges::find_if(legs, [](const StrategyLeg& leg) { return leg.Quantity > 0; });
  // With exactly two legs, one of each sign accounts for both; two sold or two bought legs fail
  // here.
  if (short_leg == legs.end() || long_leg == legs.end()) {
    return Fail("Hace falta una pata vendida y otra comprada");
  }
  const StrategyLeg& sold = *short_leg;
  const StrategyLeg& bought = *long_leg;
  if (sold.Right != OptionRight::Put || bought.Right != OptionRight::Put) {
    return Fail("Las dos patas deben ser puts");
  }
  if (sold.Underlying != bought.Underlying || sold.Expiry != bought.Expiry ||
      sold.TradingClass != bought.TradingClass || sold.Multiplier != bought.Multiplier) {
    return Fail("Las dos patas deben ser del mismo subyacente, vencimiento y clase");
  }
  // Compared in 64 bits because the lowest 32-bit integer has no positive counterpart. From here
  // on the bought quantity stands for both legs, so one check against the maximum is enough.
  if (static_cast<int64_t>(bought.Quantity) != -static_cast<int64_t>(sold.Quantity)) {
    return Fail("Las dos patas deben tener la misma cantidad");
  }
  if (!(bought.Strike < sold.Strike)) return Fail("El put vendido debe tener el strike mas alto");
  if (bought.Quantity > max_contracts) {
    return Fail("Cantidad no permitida: el maximo por orden es " + std::to_string(max_contracts));
  }
  if (!sold.Price || !bought.Price) {
    return Fail("Falta el precio de alguna pata: IBKR aun no ha enviado cotizacion");
  }
  // Selling the 55 put at 2.10 and buying the 50 put at 0.90 gives 1.20, which is above 0 and
  // below the width of 5.
  const double credit = *sold.Price - *bought.Price;
  // Written as "not above"/"not below" so that a credit that is no number fails too.
  if (!(credit > 0)) {
    return Fail("El spread no da credito con estos precios (venderias por menos de lo que pagas)");
  }
  // The most a spread can lose per share is its width less the credit. A credit of the whole width
  // would leave nothing to lose, a sign that the two prices do not belong together.
  if (!(credit < sold.Strike - bought.Strike)) {
    return Fail("El credito no puede igualar o superar el ancho del spread: precios incoherentes");
  }
  return PutCreditSpreadCheck{.Plan = PutCreditSpreadPlan{sold, bought, bought.Quantity, credit}};
}

PutCreditSpreadCheck PutCreditSpread::Fail(std::string error) {
  return PutCreditSpreadCheck{.Error = std::move(error)};
}

}  // namespace vc::core
