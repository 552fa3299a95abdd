/*
 * Derives a chart window's data source, its title and its status texts from the arguments. The
 * choice of source follows the saved provider and falls back to the simulated one wherever a link
 * is missing. The functions keep no state, so they can be called in any order.
 */
#include "VelmorinCharts.App/window/ChartSourceRules.h"

#include <QDateTime>
#include <optional>

#include "core/util/Rounding.h"

namespace vc::app {

core::ChartSource ChartSourceRules::Desired(const core::ConnectionStore* connections,
                                            bool has_ibkr_feed, bool has_rithmic_feed) {
  if (connections == nullptr) return core::ChartSource::Simulated;
  const std::optional<core::Connection> provider = connections->MarketDataProvider();
  if (!provider) return core::ChartSource::Simulated;
  // A broker's feed is not replaced by the other's: an Ibkr provider in a window that has only a
  // Rithmic feed gives Simulated.
  switch (provider->Kind) {
    case core::ConnectionKind::Ibkr:
      return has_ibkr_feed ? core::ChartSource::Ibkr : core::ChartSource::Simulated;
    case core::ConnectionKind::Rithmic:
      return has_rithmic_feed ? core::ChartSource::Rithmic : core::ChartSource::Simulated;
    case core::ConnectionKind::Simulated:
      break;
  }
  return core::ChartSource::Simulated;
}

QString ChartSourceRules::WindowTitle(const std::string& symbol, core::ChartSource source,
                                      bool replaying) {
  QString name = QStringLiteral("Simulado");
  // Tested before the source, so a window set to IBKR data still reads Replay while a replay runs.
  if (replaying) {
    name = QStringLiteral("Replay");
  } else if (source == core::ChartSource::Ibkr) {
    name = QStringLiteral("IBKR");
  } else if (source == core::ChartSource::Rithmic) {
    name = QStringLiteral("Rithmic");
  }
  return QStringLiteral("VelmorinCharts · ") + QString::fromStdString(symbol) +
         QStringLiteral(" · ") + name;
}

QString ChartSourceRules::SimulatedStatus(const std::string& symbol) {
  return QStringLiteral("● Simulado ") + QString::fromStdString(symbol) +
         QStringLiteral(": emitiendo ticks");
}

QString ChartSourceRules::CachedCandlesStatus(double last_bar_open_time) {
  // The time is in seconds since the epoch, so 1.5 becomes 1500 ms. The conversion saturates
  // because a plain cast of a double outside the integer's range is undefined behaviour.
  const qint64 ms = core::SaturatingToInt64(last_bar_open_time * 1000.0);
  return QStringLiteral("Sin conexión · velas de la caché hasta ") +
         QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM HH:mm"));
}

}  // namespace vc::app
