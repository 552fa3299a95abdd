/*
 * Turns a plan's signed net into the price, side, money total and text of an order. A single sold
 * leg flips the sign on its way to or from a limit price, so OrderPrice and SignedNetOf are
 * inverses, and the comparison and money methods go through SignedNetOf first. Multiplier and
 * underlying come from the first leg, which relies on the planner having checked that the legs
 * agree.
 */
#include "core/options/OptionOrderPlan.h"

#include "core/util/LocaleNumber.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

std::string ToString(const OptionOrderLeg& leg) {
  return RecordText("OptionOrderLeg")
      .Raw("Leg", ToString(leg.Leg))
      .Field("Ratio", leg.Ratio)
      .Field("Action", leg.Action)
      .Str();
}

std::string_view OptionOrderPlan::Action() const {
  return Legs.size() == 1 ? std::string_view(Legs.front().Action) : std::string_view("BUY");
}

double OptionOrderPlan::Multiplier() const {
  return Legs.empty() ? 0 : Legs.front().Leg.Multiplier;
}

std::string OptionOrderPlan::Underlying() const {
  return Legs.empty() ? std::string() : Legs.front().Leg.Underlying;
}

bool OptionOrderPlan::IsSingleSale() const {
  return Legs.size() == 1 && Legs.front().Action != "BUY";
}

double OptionOrderPlan::OrderPrice(double signed_net) const {
  return IsSingleSale() ? -signed_net : signed_net;
}

double OptionOrderPlan::SignedNetOf(double limit) const { return IsSingleSale() ? -limit : limit; }

// For a single sale with a natural net of -1.20, a limit of 1.10 stands for -1.10, which is higher
// and so worse. The 1e-9 keeps rounding noise from flagging an equal price.
bool OptionOrderPlan::IsWorseThanNatural(double limit) const {
  return SignedNetOf(limit) > NaturalNetPerShare + 1e-9;
}

double OptionOrderPlan::Dollars(double limit) const {
  return Multiplier() * SignedNetOf(limit) * Contracts;
}

std::string OptionOrderPlan::Describe() const {
  std::string text;
  for (const OptionOrderLeg& order_leg : Legs) {
    const StrategyLeg& leg = order_leg.Leg;
    if (!text.empty()) text += " / ";
    text += order_leg.Action == "BUY" ? "compra " : "vende ";
    // Widened before multiplying, so that ratio times contracts cannot overflow 32 bits; ratio 2
    // in 3 units reads as 6.
    text += std::to_string(static_cast<int64_t>(order_leg.Ratio) * Contracts);
    text += ' ' + leg.Underlying + ' ' + leg.Expiry + ' ';
    text += LocaleNumber::Custom(leg.Strike, "0.####");
    text += leg.Right == OptionRight::Call ? 'C' : 'P';
  }
  return text;
}

bool OptionOrderPlan::operator==(const OptionOrderPlan& other) const {
  return Legs == other.Legs && Contracts == other.Contracts &&
         SameDouble(NaturalNetPerShare, other.NaturalNetPerShare);
}

std::string ToString(const OptionOrderPlan& plan) {
  return RecordText("OptionOrderPlan")
      .Raw("Legs", RecordValueText(plan.Legs))
      .Field("Contracts", plan.Contracts)
      .Field("NaturalNetPerShare", plan.NaturalNetPerShare)
      .Str();
}

std::string ToString(const OptionOrderPlanResult& result) {
  return RecordText("OptionOrderPlanResult")
      .Raw("Plan", RecordValueText(result.Plan))
      .Field("Error", result.Error)
      .Str();
}

}  // namespace vc::core
