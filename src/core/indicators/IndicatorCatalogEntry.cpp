/*
 * Builds the values a catalog card shows from an indicator and its instance count, and derives the
 * card's count line and button text from them.
 */
#include "core/indicators/IndicatorCatalogEntry.h"

#include "core/indicators/IndicatorDescriptions.h"
#include "core/util/RecordText.h"

namespace vc::core {

// Copies the texts into strings, so the entry outlives the views it was made from. The count is
// taken as given.
IndicatorCatalogEntry IndicatorCatalogEntry::EntryFor(const Indicator& indicator, int count) {
  return IndicatorCatalogEntry{
      .Key = std::string(indicator.Key()),
      .Title = std::string(indicator.Title()),
      .Category = std::string(IndicatorDescriptions::CategoryOf(indicator.Key())),
      .Detail = std::string(IndicatorDescriptions::DetailOf(indicator.Key())),
      .SettingsSummary = IndicatorDescriptions::SettingsSummary(indicator.SettingsType()),
      .OnlyOne = !indicator.AllowsSeveral(),
      .Count = count,
  };
}

std::string IndicatorCatalogEntry::CountLine() const {
  return Count > 0 ? "En el gráfico: " + std::to_string(Count) : std::string();
}

// CanAdd is tested first, or a single-instance indicator with Count 1 would read "Añadir otro".
// With several allowed, Count 0 gives "Añadir" and Count 2 gives "Añadir otro".
std::string IndicatorCatalogEntry::AddButtonText() const {
  if (!CanAdd()) return "Ya añadido";
  return Count > 0 ? "Añadir otro" : "Añadir";
}

std::string ToString(const IndicatorCatalogEntry& entry) {
  return RecordText("Entry")
      .Field("Key", entry.Key)
      .Field("Title", entry.Title)
      .Field("Category", entry.Category)
      .Field("Detail", entry.Detail)
      .Field("SettingsSummary", entry.SettingsSummary)
      .Field("OnlyOne", entry.OnlyOne)
      .Field("Count", entry.Count)
      .Str();
}

}  // namespace vc::core
