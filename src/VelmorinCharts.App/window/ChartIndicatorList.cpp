/*
 * Applies an indicator list to a chart and writes it to disk. Show gives one list to three users:
 * the engine gets indicators built from its selections, the legend is rebuilt from it, and the
 * chart gets the settings of two entries. Save turns a refused or failed write into a logged
 * warning and a text for the user.
 */
#include "VelmorinCharts.App/window/ChartIndicatorList.h"

#include <exception>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/indicators/IndicatorLegend.h"
#include "core/indicators/ChartIndicators.h"
#include "core/indicators/EntrySettings.h"
#include "core/journal/TradesOnChartIndicator.h"
#include "core/journal/TradesOnChartSettings.h"
#include "core/structure/CrtSettings.h"
#include "core/util/AppLog.h"

namespace vc::app::ChartIndicatorList {

void Show(const core::ActiveIndicators& list, core::ChartEngine& engine, IndicatorLegend& legend,
          FootprintChartControl& chart) {
  engine.SetIndicators(core::ChartIndicators::From(list.Selections()));
  legend.SetIndicators(list);
  // Comes after SetIndicators, so that the legend is rebuilt from the new list.
  legend.Rebuild();
  chart.SetCrt(core::EntrySettings<core::CrtSettings>(list, CrtKey, core::EntryVisibility::Any));
  chart.SetTradesSettings(core::EntrySettings<core::TradesOnChartSettings>(
      list, core::TradesOnChartIndicator::IndicatorKey, core::EntryVisibility::VisibleOnly));
}

std::optional<QString> Save(const core::ActiveIndicators& list, const std::string& path,
                            bool writable) {
  // Writing over a file that could not be read would destroy whatever list is still in it.
  if (!writable) {
    core::AppLog::Warning("No se guardan los indicadores en " + path +
                          ": el fichero no se pudo leer ni copiar aparte");
    return QStringLiteral("No se guardan los indicadores: su fichero no se pudo leer");
  }
  try {
    list.Save(path);
  } catch (const std::exception& error) {
    // The exception is handed to the log from inside the handler, since std::current_exception
    // returns null once the handler is left.
    core::AppLog::Warning("No se pudieron guardar los indicadores en " + path,
                          std::current_exception());
    return QStringLiteral("No se pudieron guardar los indicadores: ") +
           QString::fromUtf8(error.what());
  }
  return std::nullopt;
}

}  // namespace vc::app::ChartIndicatorList
