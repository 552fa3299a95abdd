#include "core/structure/CrtPattern.h"

namespace vc::core {

std::vector<CrtResult> CrtPattern::ComputePatterns(std::span<const FootprintCandle>, double, double,
                                                   int, const TrendHistory*) {
  return {};
}

}  // namespace vc::core
