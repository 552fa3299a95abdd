#include "core/structure/TrendHistory.h"

namespace vc::core {

void TrendHistory::Update(std::span<const FootprintCandle>, int) {}

}  // namespace vc::core
