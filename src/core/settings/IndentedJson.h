#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/settings/JsonProfile.h"
#include "core/strategies/StrategyJson.h"
#include "core/structure/StructureSettingsJson.h"

namespace vc::core {

// The shared profile of the strategy lists, strategy presets and hedge settings: indented by
// two spaces, member names as declared, conservative escaping. Only the types below can be
// written or read through it.
class IndentedJson {
 public:
  static constexpr JsonWriteOptions Options{.Indented = true, .Escaping = JsonEscaping::Default};

  template <class T>
  static constexpr bool Serves =
      std::is_same_v<T, std::vector<AutoStrategySettings>> ||
      std::is_same_v<T, AutoStrategySettings> || std::is_same_v<T, StrategyPreset> ||
      std::is_same_v<T, HedgeSettings> || std::is_same_v<T, StrongObSettings> ||
      std::is_same_v<T, RangeStrategySettings> || std::is_same_v<T, bool> ||
      std::is_same_v<T, double> || std::is_same_v<T, int32_t> || std::is_same_v<T, std::string>;

  template <class T>
  requires Serves<T>
  static std::string Write(const T& value) { return WriteThroughProfile(value, Options); }

  template <class T>
  requires Serves<T>
  static std::optional<T> Read(std::string_view text) { return ReadThroughProfile<T>(text); }
};

}  // namespace vc::core
