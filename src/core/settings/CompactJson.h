#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/settings/JsonProfile.h"
#include "core/strategies/StrategyJson.h"

namespace vc::core {

// The shared profile of the hedge's real-order state: no white space at all, member names as
// declared, conservative escaping. Only the types below can be written or read through it.
class CompactJson {
 public:
  static constexpr JsonWriteOptions Options{.Indented = false, .Escaping = JsonEscaping::Default};

  template <class T>
  static constexpr bool Serves =
      std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, HedgeRealState> ||
      std::is_same_v<T, int32_t> || std::is_same_v<T, std::string>;

  template <class T>
  requires Serves<T>
  static std::string Write(const T& value) { return WriteThroughProfile(value, Options); }

  template <class T>
  requires Serves<T>
  static std::optional<T> Read(std::string_view text) { return ReadThroughProfile<T>(text); }
};

}  // namespace vc::core
