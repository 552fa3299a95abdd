#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/indicators/IndicatorSettings.h"
#include "core/util/FieldTable.h"
#include "core/util/Json.h"

namespace vc::core {

// The kinds a property of a settings record may hold; each can also be written and read alone.
template <class V>
concept SettingsValueKind = std::same_as<V, int32_t> || std::same_as<V, double> ||
    std::same_as<V, float> || std::same_as<V, bool> || std::same_as<V, std::optional<std::string>>;

// The one writer and reader of indicator settings: the "settings" object of each instance in the
// indicators files, carried unchanged by the settings export. It serves a fixed list of settings
// record types, each by its field table:
//   - written as a flat object holding every property in table order (computed ones included);
//     a float with its own shortest text; a number that is not finite refuses the whole record
//     with ArgumentError;
//   - read from an object or null only; keys match exactly, case included; unknown, mis-cased
//     and computed keys are skipped whatever their value; a property missing from the object
//     gets its kind's zero (0, 0.0, false, null); any refused value throws JsonError and no
//     record is made;
//   - stored settings are read through ReadStored, which lays them over the written defaults so
//     that a missing key keeps its default and an unknown key is gone at the next save.
// Limits of the settings editor are never checked here: the indicators guard their own inputs.
class IndicatorSettingsJson {
 public:
  // The field tables of every settings record served.
  static std::span<const RecordTable* const> Types();
  // The type when it is served; null otherwise.
  static const RecordTable* GetTypeInfo(const RecordTable& type);
  // The type when it is served; InvalidOperationError "Los ajustes <Name> no estan en
  // IndicatorSettingsJson" otherwise.
  static const RecordTable& SettingsInfo(const RecordTable& type);

  // JSON null for absent settings.
  static Json Write(const IndicatorSettings& settings);
  // The direct read: absent settings for JSON null.
  static IndicatorSettings Read(const Json& value, const RecordTable& type);
  // Stored settings: an object is laid over the written defaults before it is read; any other
  // value is read as it is.
  static IndicatorSettings ReadStored(const Json& stored, const RecordTable& type);

  template <SettingsValueKind V>
  static Json WriteValue(const V& value) {
    Json json = ToJsonValue(value);
    RequireFinite(json, "valor");
    return json;
  }
  template <SettingsValueKind V>
  static V ReadValue(const Json& json) {
    V value{};
    ReadJsonValue(json, value, "valor");
    return value;
  }

 private:
  static void RequireFinite(const Json& value, std::string_view what);
};

}  // namespace vc::core
