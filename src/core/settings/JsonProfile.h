#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/util/Json.h"
#include "core/util/JsonMembers.h"

namespace vc::core {

// Writing and reading of one value through a shared JSON profile: the profile fixes the layout,
// the value's member table (its ToJsonValue/ReadJsonValue pair) fixes everything else.
template <class T>
std::string WriteThroughProfile(const T& value, const JsonWriteOptions& options) {
  return WriteJson(ToJsonValue(value), options);
}

// The value, or none when the text is the JSON literal null; JsonError for invalid JSON, a
// member of the wrong kind, or null where a number or boolean is expected. Nothing is returned
// partially.
template <class T>
std::optional<T> ReadThroughProfile(std::string_view text) {
  const Json json = ParseJson(text);
  if (json.is_null()) {
    if constexpr (std::is_arithmetic_v<T>) {
      throw JsonError("JSON no válido: null en lugar de un número o un booleano");
    } else {
      return std::nullopt;
    }
  }
  T value{};
  ReadJsonValue(json, value, "documento");
  return value;
}

}  // namespace vc::core
