#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

// What the option chain window keeps between runs in "option_chain_window.json".
struct OptionChainWindowState {
  static constexpr std::string_view FileName = "option_chain_window.json";

  int32_t X = 0;
  int32_t Y = 0;
  double Width = 0;
  double Height = 0;
  bool Topmost = false;
  std::optional<std::string> Underlying;
  int32_t StrikesEachSide = 8;

  bool operator==(const OptionChainWindowState& other) const = default;
};

std::string ToString(const OptionChainWindowState& state);

namespace OptionChainStateJson {

// The state in the file's text: strict kinds, case-sensitive keys, unknown keys ignored and
// missing ones at their defaults. None for a JSON null; throws JsonError for anything else that
// is no such object.
std::optional<OptionChainWindowState> Read(std::string_view text);
// One compact line, keys in their fixed order.
std::string Write(const OptionChainWindowState& state);

}  // namespace OptionChainStateJson

}  // namespace vc::core
