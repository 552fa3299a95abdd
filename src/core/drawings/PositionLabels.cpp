/*
 * Builds the stop and target texts of a position drawing from its prices. Both labels turn a price
 * distance into ticks and money through the same helpers, and the signs are fixed text. A stop
 * therefore reads as a loss and a target as a gain for long and short plans alike.
 */
#include "core/drawings/PositionLabels.h"

#include <cmath>

#include "core/marketdata/Money.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

std::string MoneyText(std::string_view sign, double points, double point_value) {
  // The mask replaces the sign and the dollar symbol as well as the amount.
  if (Money::Hidden()) return std::string(Money::HiddenText);
  return std::string(sign) + "$" + NumberFormat::Custom(points * point_value, "0.##");
}

}  // namespace

std::string PositionLabels::Ticks(double points, double tick_size) {
  return std::to_string(SaturatingToInt64(RoundHalfEven(points / tick_size)));
}

std::string PositionLabels::Stop(double entry, double stop, int decimals, double tick_size,
                                 double point_value) {
  // Taken as a magnitude because the label writes its own minus signs.
  const double risk = std::fabs(entry - stop);
  return "Stop " + NumberFormat::Fixed(stop, decimals) + "  -" + Ticks(risk, tick_size) +
         " ticks  " + MoneyText("-", risk, point_value);
}

std::string PositionLabels::Target(const PositionPlan& plan, int decimals, double tick_size,
                                   double point_value) {
  const double reward = plan.RewardPoints();
  std::string text = "Objetivo " + NumberFormat::Fixed(plan.Target, decimals) + "  +" +
                     Ticks(reward, tick_size) + " ticks  " + MoneyText("+", reward, point_value);
  // Without risk there is no ratio, and the label ends after the money.
  if (const std::optional<double> ratio = plan.RewardToRisk()) {
    text += "  R:R " + LocaleNumber::Custom(*ratio, "0.0#");
  }
  return text;
}

}  // namespace vc::core
