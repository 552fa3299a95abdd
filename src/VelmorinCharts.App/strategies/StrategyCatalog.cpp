/*
 * Holds the strategies a user can choose from as a fixed list of key, name and Spanish
 * description, and turns an entry into a text record.
 */
#include "VelmorinCharts.App/strategies/StrategyCatalog.h"

#include "core/strategies/AutoStrategySettings.h"
#include "core/util/RecordText.h"

namespace vc::app {

std::string ToString(const StrategyEntry& entry) {
  return core::RecordText("StrategyEntry")
      .Field("Key", entry.Key)
      .Field("Name", entry.Name)
      .Field("Description", entry.Description)
      .Str();
}

const std::vector<StrategyEntry>& StrategyCatalog::All() {
  using Keys = core::AutoStrategySettings;
  // Built on the first call and kept until the program ends, so the returned reference, and
  // references to its entries, stay valid. The order here is also the order of the cards in
  // StrategyCatalogDialog.
  static const std::vector<StrategyEntry> entries{
      {std::string(Keys::StrongObKey), "Strong OB",
       "Límite un tick por fuera de cada Strong OB nuevo, stop en la mitad del OB y objetivo a R "
       "veces el riesgo. Órdenes independientes, antiametralleta y cancelación al acabar la "
       "sesión."},
      {std::string(Keys::RangesKey), "Rangos y rupturas",
       "Zona que el precio no logra romper (3 o más toques con los cuerpos de las velas, siempre "
       "del mismo lado). Si rompe y vuelve dentro, opera la falsa ruptura hacia el otro borde; si "
       "cierra dos veces fuera, límite en el retest del borde roto con el recorrido del rango como "
       "objetivo."},
  };
  return entries;
}

}  // namespace vc::app
