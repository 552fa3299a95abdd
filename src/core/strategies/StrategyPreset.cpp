/*
 * Turns a preset into indented JSON and back, and into display text. Both JSON directions pass the
 * settings through Normalized(), with default settings standing in when the preset has none.
 */
#include "core/strategies/StrategyPreset.h"

#include "core/settings/IndentedJson.h"
#include "core/util/RecordText.h"

namespace vc::core {

std::string StrategyPreset::ToJson() const {
  StrategyPreset copy = *this;
  copy.Settings = Settings.value_or(AutoStrategySettings{}).Normalized();
  return IndentedJson::Write(copy);
}

std::optional<StrategyPreset> StrategyPreset::FromJson(std::string_view text) {
  std::optional<StrategyPreset> preset;
  try {
    preset = IndentedJson::Read<StrategyPreset>(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Strategy is optional, and one without a value compares unequal to the key, so a text with no
  // Strategy is refused as well.
  if (!preset || preset->Strategy != AutoStrategySettings::StrongObKey) return std::nullopt;
  preset->Settings = preset->Settings.value_or(AutoStrategySettings{}).Normalized();
  return preset;
}

std::string StrategyPreset::TimeframeText() const {
  const int32_t s = TimeframeSeconds;
  if (s <= 0) return {};
  if (s < 60) return std::to_string(s) + " s";
  // Each unit is a whole-number division that drops the rest: 90 gives "1 min" and 5400 gives "1
  // h".
  if (s < 3600) return std::to_string(s / 60) + " min";
  if (s < 86400) return std::to_string(s / 3600) + " h";
  return std::to_string(s / 86400) + " d";
}

std::string ToString(const StrategyPreset& preset) {
  return RecordText("StrategyPreset")
      .Field("Strategy", preset.Strategy)
      .Field("Instrument", preset.Instrument)
      .Field("TimeframeSeconds", preset.TimeframeSeconds)
      .Raw("Settings", preset.Settings ? ToString(*preset.Settings) : std::string())
      .Raw("Ob", preset.Ob ? ToString(*preset.Ob) : std::string())
      .Field("TimeframeText", preset.TimeframeText())
      .Str();
}

}  // namespace vc::core
