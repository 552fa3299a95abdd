#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "VelmorinCharts.App/feeds/BrokerFeedDriver.h"
#include "core/marketdata/IChartInput.h"
#include "core/marketdata/IHistoryCache.h"
#include "storage/TickStore.h"

namespace vc::ibkr {
class TwsGateway;
}  // namespace vc::ibkr

namespace vc::app {

class IbkrConnection;

// The steps of a pane's reload where a test can hold the pool task that loads the recorded
// candles, to replay an interleaving exactly.
enum class ReloadStep {
  LoadingRecorded,  // the history went to its sink; the recorded candles are about to be loaded
  RecordedDone,     // the task is ending, its candles posted or not
};

// Feeds one chart window from Interactive Brokers. While started it watches the connection and,
// whenever that has a connected gateway, binds an IbkrTickFeed to it: the front contract's trades
// and quotes go live into the chart, each trade then queued for the tick recorder; the broker
// history comes next, the footprint candles of the recorded trades once it is in, and then the
// back-fill of the trades that were missed. A drop unbinds; the next connection binds again
// without resetting the chart, and then neither the recorded candles nor the back-fill add again
// the trades the chart already has live.
//
// Threads: Start, Stop and ReloadPanel run on the owner's thread, which needs no event loop.
// Binding also runs on whatever thread the connection raises Changed on, and never lets an
// exception out. Trades take no lock of the driver. StatusChanged and StageChanged are raised on
// the connection's, the gateway's, the pool's and the back-fill's threads: receivers that touch
// the UI connect queued.
class IbkrFeedDriver : public BrokerFeedDriver {
  Q_OBJECT

 public:
  static constexpr const char* WaitingText = "Esperando conexión con IBKR (abre Conexiones)";
  static constexpr const char* ResolvingText = "Resolviendo contrato…";
  enum Stage { WaitingForConnection = 0, ResolvingContract = 1, ContractResolved = 2 };

  // The connection and the input are not owned and must outlive the driver. Without a tick
  // store nothing is recorded and there is neither recorded history nor back-fill.
  IbkrFeedDriver(IbkrConnection& connection, core::IChartInput& input,
                 std::shared_ptr<storage::TickStore> store,
                 std::shared_ptr<const core::IHistoryCache> cache, QObject* parent = nullptr);
  // Stops.
  ~IbkrFeedDriver() override;

  // Downloads one side pane's history again: its candles go to history_sink, then those of its
  // recorded trades, loaded on the pool, to recorded_sink; store asks to keep the bars in the
  // history cache. started runs right before the request. False, doing nothing, while unbound;
  // false after started while the contract is not resolved yet. Like the feed's own callbacks,
  // the sinks run only while the binding lasts, and Stop waits for the load.
  bool ReloadPanel(const core::Timeframe& timeframe, int days, const std::function<void()>& started,
                   CandleSink history_sink, CandleSink recorded_sink, bool store);
  // Tests only: called on the thread that reaches each ReloadStep. Set before ReloadPanel.
  void SetStepHook(std::function<void(ReloadStep)> hook) { step_hook_ = std::move(hook); }

 signals:
  void StageChanged(int stage);

 private:
  struct Binding;

  void Bind() override;
  void BindTo(const std::shared_ptr<ibkr::TwsGateway>& gateway);
  void Unbind() override;
  void OnContractResolved(Binding& binding, int con_id, const std::string& local_symbol);
  void StartBackfill(Binding& binding, int con_id);

  IbkrConnection& connection_;
  std::shared_ptr<Binding> binding_;  // under the control's lock
  std::function<void(ReloadStep)> step_hook_;
};

}  // namespace vc::app
