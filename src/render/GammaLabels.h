#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/options/GammaLevels.h"

// The texts and choices of the strike profile beside the price axis.
namespace vc::render {

// A signed short money text: "+1.2B", "-2.5M", "-2K", "+999"; halves round away from zero.
std::string CompactDollars(double value);

// The strikes of the n largest positive first keys and of the n largest positive second keys.
std::set<double> LargestStrikesPerSide(
    const std::vector<core::StrikeExposure>& strikes, int n,
    const std::function<double(const core::StrikeExposure&)>& first,
    const std::function<double(const core::StrikeExposure&)>& second);

}  // namespace vc::render
