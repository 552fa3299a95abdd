/*
 * Converts settings records to and from JSON through their field tables, once the record's type is
 * found in one fixed list. Writing produces the whole object first and then checks its numbers.
 * Reading stored settings builds a complete object from the defaults and the stored keys, then
 * passes it to the direct read, which makes the record. The static list of types is the only
 * state, and it does not change after it is built.
 */
#include "core/indicators/IndicatorSettingsJson.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/indicators/AbsorptionSettings.h"
#include "core/indicators/AdrSettings.h"
#include "core/indicators/AtrStopSettings.h"
#include "core/indicators/BarTimerSettings.h"
#include "core/indicators/BigTradesSettings.h"
#include "core/indicators/BollingerSettings.h"
#include "core/indicators/DeltaDivergenceSettings.h"
#include "core/indicators/EaseSettings.h"
#include "core/indicators/MacdSettings.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/indicators/ParabolicSarSettings.h"
#include "core/indicators/ProfileSettings.h"
#include "core/indicators/RsiSettings.h"
#include "core/indicators/StackedImbalanceSettings.h"
#include "core/indicators/StochRsiSettings.h"
#include "core/indicators/StochasticSettings.h"
#include "core/indicators/TrappedTradersSettings.h"
#include "core/indicators/VwapSettings.h"
#include "core/indicators/ZiroduvaSettings.h"
#include "core/journal/TradesOnChartSettings.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/structure/BosPullbackSettings.h"
#include "core/structure/CrtSettings.h"
#include "core/structure/ElliottSettings.h"
#include "core/structure/FvgSettings.h"
#include "core/structure/InverseFvgSettings.h"
#include "core/structure/KeyCandleSettings.h"
#include "core/structure/RangeDetectorSettings.h"
#include "core/structure/RangeStrategySettings.h"
#include "core/structure/SmcSettings.h"
#include "core/structure/StrongObSettings.h"
#include "core/structure/SwingObSettings.h"
#include "core/util/Errors.h"

namespace vc::core {

std::span<const RecordTable* const> IndicatorSettingsJson::Types() {
  // Built on the first call, so the Table() functions run then and not during static
  // initialization. The size is written out: when adding a type, raise it too, since an extra
  // entry does not compile and a missing one would leave a null pointer in the list.
  static const std::array<const RecordTable*, 32> types = {
      &RsiSettings::Table(),
      &StochasticSettings::Table(),
      &StochRsiSettings::Table(),
      &MacdSettings::Table(),
      &BollingerSettings::Table(),
      &MovingAverageSettings::Table(),
      &ParabolicSarSettings::Table(),
      &AtrStopSettings::Table(),
      &AdrSettings::Table(),
      &VwapSettings::Table(),
      &ProfileSettings::Table(),
      &BarTimerSettings::Table(),
      &TradesOnChartSettings::Table(),
      &AbsorptionSettings::Table(),
      &TrappedTradersSettings::Table(),
      &EaseSettings::Table(),
      &StackedImbalanceSettings::Table(),
      &DeltaDivergenceSettings::Table(),
      &BigTradesSettings::Table(),
      &ZiroduvaSettings::Table(),
      &GammaLevelsSettings::Table(),
      &SmcSettings::Table(),
      &RangeDetectorSettings::Table(),
      &StrongObSettings::Table(),
      &SwingObSettings::Table(),
      &FvgSettings::Table(),
      &InverseFvgSettings::Table(),
      &BosPullbackSettings::Table(),
      &KeyCandleSettings::Table(),
      &ElliottSettings::Table(),
      &CrtSettings::Table(),
      &RangeStrategySettings::Table(),
  };
  return types;
}

const RecordTable* IndicatorSettingsJson::GetTypeInfo(const RecordTable& type) {
  const std::span<const RecordTable* const> types = Types();
  // Compares addresses, not names, so a type is served only through the very table object its
  // Table() returns.
  return std::find(types.begin(), types.end(), &type) != types.end() ? &type : nullptr;
}

const RecordTable& IndicatorSettingsJson::SettingsInfo(const RecordTable& type) {
  if (const RecordTable* info = GetTypeInfo(type)) return *info;
  throw InvalidOperationError("Los ajustes " + std::string(type.Name()) +
                              " no estan en IndicatorSettingsJson");
}

Json IndicatorSettingsJson::Write(const IndicatorSettings& settings) {
  // Absent settings have a null type_ as well, so this test must come before the dereference
  // below.
  if (!settings.HasValue()) return Json(nullptr);
  const RecordTable& type = SettingsInfo(*settings.type_);
  Json json = type.ErasedWrite(settings.value_.get());
  // One level is enough because the record is a flat object. A throw here discards the local json,
  // so the caller gets either a complete object or none.
  for (auto it = json.begin(); it != json.end(); ++it) {
    RequireFinite(it.value(), std::string(type.Name()) + "." + it.key());
  }
  return json;
}

IndicatorSettings IndicatorSettingsJson::Read(const Json& value, const RecordTable& type) {
  // Checked before the null test, so a type outside the list throws even when there is nothing to
  // read.
  const RecordTable& info = SettingsInfo(type);
  if (value.is_null()) return {};
  return IndicatorSettings(&info, info.ErasedRead(value, AbsentMember::Empty));
}

IndicatorSettings IndicatorSettingsJson::ReadStored(const Json& stored, const RecordTable& type) {
  // Only an object has keys to lay over the defaults. Null becomes absent settings in Read, not a
  // record of defaults.
  if (!stored.is_object()) return Read(stored, type);
  const RecordTable& info = SettingsInfo(type);
  // With stored {"Fast": 5} for MacdSettings, the merged object has Fast 5 and keeps Slow 26 and
  // Signal 9, where a direct Read would give 0 for both. A stored null also replaces the default,
  // since the overlay looks at keys and not at values.
  Json merged = info.ErasedWrite(info.ErasedDefault().get());
  // A stored key keeps the place of the default it replaces; a key no property has goes last
  // and is skipped by the reader.
  for (auto it = stored.begin(); it != stored.end(); ++it) merged[it.key()] = it.value();
  return Read(merged, info);
}

void IndicatorSettingsJson::RequireFinite(const Json& value, std::string_view what) {
  // Integers, booleans, strings and null pass at once, because only a floating-point value can be
  // NaN or infinite.
  if (value.is_number_float() && !std::isfinite(value.get<double>())) {
    throw ArgumentError("No se puede escribir \"" + std::string(what) +
                        "\": el número no es finito");
  }
}

}  // namespace vc::core
