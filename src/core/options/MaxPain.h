#pragma once

#include <optional>
#include <span>

#include "core/options/OptionChain.h"

namespace vc::core::MaxPain {

// The strike of the nearest expiry (not before today in New York) at which the holders of its
// options with open interest would receive the least at settlement; the lower strike on equal
// pain. None when no such option is left. `now` is Unix seconds.
std::optional<double> Compute(std::span<const OptionContract> contracts, double now);

}  // namespace vc::core::MaxPain
