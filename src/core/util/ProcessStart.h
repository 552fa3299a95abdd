#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vc::core {

// How long ago the operating system started this process, in milliseconds; none where the
// system does not say. Measures the whole launch, including what ran before main.
std::optional<double> MillisecondsSinceProcessStart();

// The start time field of a /proc/<pid>/stat line, in clock ticks after boot; none when the
// line is not in that form. The command name may itself hold spaces and parentheses.
std::optional<uint64_t> StartTicksFromStat(std::string_view stat_line);

}  // namespace vc::core
