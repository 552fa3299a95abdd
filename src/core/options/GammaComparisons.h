#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/options/GammaLevelComparison.h"
#include "core/options/GammaLevels.h"
#include "core/options/RuvuroExpiry.h"

namespace vc::core::GammaComparisons {

// The compared levels, in the order every comparison and summary keeps.
inline constexpr std::array<std::string_view, 4> LabelOrder = {
    "Muro de calls (C1)", "Pivote (HVL)", "Muro de puts (P1)", "Abs Gamma (Ab1)"};

// The own call wall, pivot, put wall and absolute gamma beside RuvuroTrade's for the expiry
// chosen for the horizon.
std::vector<GammaLevelComparison> Compare(const GammaLevels& levels, const RuvuroExpiry& expiry);

}  // namespace vc::core::GammaComparisons
