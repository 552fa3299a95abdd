/*
 * Maps an impact text to its colour by exact comparison, so "high" gets the fallback.
 */
#include "core/market/MacroImpact.h"

namespace vc::core {

std::string_view MacroImpact::ColorOf(std::string_view impact) {
  if (impact == High) return "#f85149";
  if (impact == Medium) return "#d29922";
  if (impact == Holiday) return "#58a6ff";
  return "#8b949e";
}

}  // namespace vc::core
