/*
 * Joins a level's ratio, written by locale, and its price, written with fixed decimals, into one
 * label.
 */
#include "core/drawings/FibonacciLevelLabel.h"

#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::core {

std::string FibonacciLevelLabel(const FibonacciLevel& level, int decimals) {
  return LocaleNumber::Custom(level.Ratio, "0.##") + "  (" +
         NumberFormat::Fixed(level.Price, decimals) + ")";
}

}  // namespace vc::core
