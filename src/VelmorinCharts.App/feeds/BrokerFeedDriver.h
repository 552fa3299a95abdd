#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/feeds/BindingRetirements.h"
#include "VelmorinCharts.App/feeds/CallbackGate.h"
#include "VelmorinCharts.App/feeds/LiveFeedControl.h"
#include "VelmorinCharts.App/feeds/LiveTradeSpan.h"
#include "VelmorinCharts.App/feeds/RecordedHistory.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/IChartInput.h"
#include "core/marketdata/IHistoryCache.h"
#include "core/marketdata/Tick.h"
#include "core/util/HandlerGate.h"
#include "storage/TickRecorder.h"
#include "storage/TickStore.h"

namespace vc::app {

// What the broker feed drivers share: watching the connection while started and binding again on
// each of its changes, the span of the trades posted live across bindings, the tear-down of the
// bindings left, the status text, and the live side of a binding. What a binding holds and when
// the connection offers one is each driver's.
//
// Threads: Start and Stop run on the owner's thread, which needs no event loop. Bind also runs on
// whatever thread the connection raises Changed on. StatusChanged is raised on any of the
// binding's threads: receivers that touch the UI connect queued.
class BrokerFeedDriver : public QObject {
  Q_OBJECT

 public:
  using CandleSink = std::function<void(std::vector<core::FootprintCandle>)>;

  // Resets the chart for the instrument and timeframe and binds as soon as the connection offers
  // a binding; days out of 1..3650 take the timeframe's default depth.
  void Start(const core::InstrumentPtr& instrument, const core::Timeframe& timeframe, int days);
  // Unbinds and stops watching the connection; once it returns nothing more reaches the chart
  // and the recorded trades are saved.
  void Stop();
  void Dispose() { Stop(); }

 signals:
  void StatusChanged(const QString& text);

 protected:
  // The live side of one binding: the callbacks that post into the chart while the gate is open
  // and, with a tick store, the recorder each live trade is queued for and the recorded history,
  // begun once the earlier bindings are torn down.
  struct LiveSide {
    std::shared_ptr<storage::TickRecorder> Recorder;
    std::unique_ptr<RecordedHistory> Recorded;
    std::function<void(const core::Tick&)> OnTick;
    std::function<void(double bid, double ask)> OnQuote;
    CandleSink OnHistory;
  };

  // The connection and the input are not owned and must outlive the driver. The connection's
  // Changed signal makes the driver bind again while started.
  template <typename Connection>
  BrokerFeedDriver(Connection& connection, core::IChartInput& input,
                   std::shared_ptr<storage::TickStore> store,
                   std::shared_ptr<const core::IHistoryCache> cache, QObject* parent)
      : BrokerFeedDriver(
            [this, &connection] {
              return connect(
                  &connection, &Connection::Changed, this,
                  [this] { changes_.Run([this] { Bind(); }); }, Qt::DirectConnection);
            },
            input, std::move(store), std::move(cache), parent) {}
  ~BrokerFeedDriver() override = default;

  // Shuts the connection's changes out and stops; the first step of each driver's destructor,
  // while its binding can still be torn down.
  void Close();

  // Binds to what the connection offers, with the control's lock held; never throws.
  virtual void Bind() = 0;
  // Ends the binding, with the control's lock held; nothing when unbound.
  virtual void Unbind() = 0;

  void Status(const std::string& text);

  LiveSide MakeLiveSide(const std::shared_ptr<CallbackGate>& gate,
                        const core::InstrumentPtr& instrument, const core::Timeframe& timeframe,
                        int days);
  // The sink, passing the gate.
  static CandleSink Gated(const std::shared_ptr<CallbackGate>& gate, CandleSink sink);
  // For a tear-down: saves what the recorder still holds, then lets both go.
  static void SaveRecording(std::shared_ptr<storage::TickRecorder>& recorder,
                            std::unique_ptr<RecordedHistory>& recorded);

  core::IChartInput& input_;
  const std::shared_ptr<storage::TickStore> store_;
  const std::shared_ptr<const core::IHistoryCache> cache_;
  LiveTradeSpan live_;
  BindingRetirements retirements_;
  LiveFeedControl control_;

 private:
  BrokerFeedDriver(std::function<QMetaObject::Connection()> watch, core::IChartInput& input,
                   std::shared_ptr<storage::TickStore> store,
                   std::shared_ptr<const core::IHistoryCache> cache, QObject* parent);

  const std::function<QMetaObject::Connection()> watch_;
  core::HandlerGate changes_;  // the connection's Changed handler runs only while the driver lives
  QMetaObject::Connection subscription_;
};

}  // namespace vc::app
