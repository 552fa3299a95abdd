#pragma once

#include <string>

#include "core/indicators/Indicator.h"

namespace vc::core {

// One card of the indicator catalog: what it shows of an indicator and how many instances of it
// the pane holds.
struct IndicatorCatalogEntry {
  std::string Key;
  std::string Title;
  std::string Category;         // IndicatorDescriptions::CategoryOf
  std::string Detail;           // IndicatorDescriptions::DetailOf
  std::string SettingsSummary;  // IndicatorDescriptions::SettingsSummary of the settings type
  bool OnlyOne = false;         // the indicator allows one instance per pane
  int Count = 0;                // instances on the pane

  static IndicatorCatalogEntry EntryFor(const Indicator& indicator, int count);

  // The card's count line: "En el gráfico: " and the count, or empty without any instance.
  std::string CountLine() const;
  // Whether the card's button adds an instance; false for a single-instance indicator that the
  // pane already holds.
  bool CanAdd() const { return !(OnlyOne && Count > 0); }
  // "Ya añadido" when it cannot add, else "Añadir" for the first instance and "Añadir otro".
  std::string AddButtonText() const;

  bool operator==(const IndicatorCatalogEntry&) const = default;
};

std::string ToString(const IndicatorCatalogEntry& entry);

}  // namespace vc::core
