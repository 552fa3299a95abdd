/*
 * Turns a plan kind into its fixed English name; a value outside the enumerators gives an empty
 * text.
 */
#include "core/structure/RangePlanKind.h"

namespace vc::core {

std::string_view ToString(RangePlanKind kind) {
  switch (kind) {
    case RangePlanKind::FalseBreakout:
      return "FalseBreakout";
    case RangePlanKind::RangeTrade:
      return "RangeTrade";
    case RangePlanKind::BreakoutRetest:
      return "BreakoutRetest";
  }
  return "";
}

}  // namespace vc::core
