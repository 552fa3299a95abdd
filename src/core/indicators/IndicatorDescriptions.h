#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/indicators/Indicator.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// What the indicator catalog tells a trader about each indicator: its category, a Spanish
// description, a summary of its settings and the caption of an instance in the legend.
class IndicatorDescriptions {
 public:
  // The categories in display order.
  static constexpr std::array<std::string_view, 7> CategoryOrder = {
      "Medias y bandas",    "Tendencia y volatilidad", "Osciladores",
      "Estructura y zonas", "Flujo de órdenes",        "Niveles",
      "Utilidades"};
  // The category of a key that has none.
  static constexpr std::string_view OtherCategory = "Otros";
  // How many labels the summary names before it counts the rest.
  static constexpr size_t SummaryLabels = 6;

  // The key's category; OtherCategory for a key without one.
  static std::string_view CategoryOf(std::string_view key);
  // The key's description; empty for a key without one.
  static std::string_view DetailOf(std::string_view key);
  // The place of a category in CategoryOrder; -1 for a category outside it, which sorts first.
  static int CategoryRank(std::string_view category);

  // "Ajustes: " and the labels of the type's described settings, the first six joined by ", ",
  // then " y " + the number of the others + " más" when there are more; empty without any.
  static std::string SettingsSummary(const RecordTable& settings_type);

  // The legend's caption of an instance: the title, a blank and the indicator's description of
  // the settings, without trailing blanks.
  static std::string Caption(const Indicator& indicator, const IndicatorSettings& settings);
};

}  // namespace vc::core
