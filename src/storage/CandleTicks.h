#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/FrozenCandle.h"
#include "core/marketdata/Tick.h"
#include "storage/TickStore.h"

namespace vc::storage {

// The recorded trades of one candle of `bar_seconds`, oldest first, when they add up to its
// shown volume within max(1, 2 %); none when they do not, as the recording then misses part of
// the candle and replaying it would invent an outcome. Failures of the store throw.
std::optional<std::vector<core::Tick>> TicksOf(const TickStore& store, const std::string& symbol,
                                               double bar_seconds,
                                               const core::FrozenCandle& candle);

}  // namespace vc::storage
