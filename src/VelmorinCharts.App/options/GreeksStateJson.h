#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vc::app {

// Where the greeks window was left: position in screen pixels, size in device-independent units,
// and whether it stayed above the other windows.
struct GreeksWindowState {
  int32_t X = 0;
  int32_t Y = 0;
  double Width = 0;
  double Height = 0;
  bool Topmost = false;

  bool operator==(const GreeksWindowState&) const = default;
};

// The stored form of GreeksWindowState, "greeks_window.json": one compact JSON object with the
// members "X", "Y", "Width", "Height" and "Topmost", in that order, matched case-sensitively on
// reading; other members are ignored.
namespace GreeksStateJson {

inline constexpr std::string_view FileName = "greeks_window.json";

std::string ToJsonText(const GreeksWindowState& state);

// The state the text holds; none for JSON null. A missing member keeps its default (0 or false).
// Throws core::JsonError for text that is not JSON, that is not an object, or whose members
// have the wrong kind ("X" and "Y" must be whole 32-bit numbers).
std::optional<GreeksWindowState> FromJsonText(std::string_view text);

}  // namespace GreeksStateJson

}  // namespace vc::app
