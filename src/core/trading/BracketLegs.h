#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vc::core::BracketLegs {

inline constexpr std::string_view Stop = "SL";
inline constexpr std::string_view Target = "TP";
inline constexpr std::string_view BreakEven = "BE";

// The exit legs placed as orders, and every leg a plan can hold, in drawing order.
inline constexpr std::array<std::string_view, 2> Legs = {Stop, Target};
inline constexpr std::array<std::string_view, 3> PlanLegs = {Stop, Target, BreakEven};

// A plan leg's chart line id is -(plan id * LegIdStep + the leg's code).
inline constexpr int64_t LegIdStep = 10;

// The plan id of a plan whose entry id has not arrived yet, and of the legs of the open position.
inline constexpr int32_t UnknownOrderId = 0;

// How long a plan without an entry id waits to be matched to an order.
inline constexpr double UnboundPlanSeconds = 15;
// How long the plan of an entry that left the working orders waits for a position on its side.
inline constexpr double WaitForPositionSeconds = 10;

// "SL" 1, "TP" 2, "BE" 3; none for any other text.
constexpr std::optional<int32_t> CodeOf(std::string_view leg) {
  if (leg == Stop) return 1;
  if (leg == Target) return 2;
  if (leg == BreakEven) return 3;
  return std::nullopt;
}

// The leg of a code; none for a code that names no leg.
constexpr std::optional<std::string_view> LegOfCode(int64_t code) {
  for (std::string_view leg : PlanLegs) {
    if (CodeOf(leg) == code) return leg;
  }
  return std::nullopt;
}

}  // namespace vc::core::BracketLegs
