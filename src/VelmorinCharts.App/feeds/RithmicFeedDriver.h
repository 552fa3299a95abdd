#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "VelmorinCharts.App/feeds/BrokerFeedDriver.h"
#include "core/marketdata/IChartInput.h"
#include "core/marketdata/IHistoryCache.h"
#include "storage/TickStore.h"

namespace vc::rithmic {
class RithmicDataHub;
}  // namespace vc::rithmic

namespace vc::app {

class RithmicConnection;

// Feeds one chart window from Rithmic. While started it watches the connection and, whenever
// that offers an open market-data hub, binds a RithmicMarketData to it: the front month's trades
// and quotes go live into the chart, each trade then queued for the tick recorder, the histories
// load in the background and the footprint candles of the recorded trades follow the first
// history. Another hub rebinds without resetting the chart, and the recorded candles then leave
// out the trades the chart already has live.
//
// Threads: Start and Stop run on the owner's thread, which needs no event loop. Binding also
// runs on whatever thread the connection raises Changed on, and never lets an exception out.
// Trades take no lock of the driver. StatusChanged is raised on the connection's, the plants'
// and the pool's threads: receivers that touch the UI connect queued.
class RithmicFeedDriver : public BrokerFeedDriver {
  Q_OBJECT

 public:
  static constexpr const char* WaitingText = "Esperando conexión con Rithmic (abre Conexiones)";
  static constexpr const char* NoMarketDataText =
      "Rithmic conectado, pero sin datos de mercado (mira los mensajes en Conexiones)";
  static constexpr const char* ResolvingText = "Resolviendo contrato…";

  // The connection and the input are not owned and must outlive the driver. Without a tick
  // store nothing is recorded and there is no recorded history.
  RithmicFeedDriver(RithmicConnection& connection, core::IChartInput& input,
                    std::shared_ptr<storage::TickStore> store,
                    std::shared_ptr<const core::IHistoryCache> cache, QObject* parent = nullptr);
  // Stops.
  ~RithmicFeedDriver() override;

 private:
  struct Binding;

  void Bind() override;
  void BindTo(const std::shared_ptr<rithmic::RithmicDataHub>& hub);
  void StartData(Binding& binding);
  void Unbind() override;

  RithmicConnection& connection_;
  std::shared_ptr<Binding> binding_;  // under the control's lock
};

}  // namespace vc::app
