/*
 * Keeps at most one binding to a Rithmic data hub and replaces it when the connection offers
 * another. Bind compares the offered hub with the bound one, BindTo builds the recording side and
 * the market data and wires their callbacks through the binding's gate, and StartData begins the
 * requests. Unbind closes the gate first, then hands the slow cleanup to a retirement task, so a
 * rebinding does not wait for the last write. The control's lock guards the current binding
 * throughout.
 */
#include "VelmorinCharts.App/feeds/RithmicFeedDriver.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/feeds/CallbackGate.h"
#include "VelmorinCharts.App/feeds/RecordedHistory.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "rithmic/marketdata/RithmicDataHub.h"
#include "rithmic/marketdata/RithmicMarketData.h"
#include "storage/TickRecorder.h"

namespace vc::app {

// One binding to one market-data hub: the market data, the recording, and the gate that their
// callbacks pass, closed first when the binding ends.
struct RithmicFeedDriver::Binding {
  // Kept to recognise the hub when Bind runs again.
  std::shared_ptr<rithmic::RithmicDataHub> Hub;
  std::shared_ptr<rithmic::RithmicMarketData> Data;
  std::shared_ptr<storage::TickRecorder> Recorder;
  std::unique_ptr<RecordedHistory> Recorded;
  // Shared with the callbacks, which can still arrive after the binding is gone and must find the
  // gate closed.
  std::shared_ptr<CallbackGate> Gate = std::make_shared<CallbackGate>();
  core::InstrumentPtr Instrument;
};

RithmicFeedDriver::RithmicFeedDriver(RithmicConnection& connection, core::IChartInput& input,
                                     std::shared_ptr<storage::TickStore> store,
                                     std::shared_ptr<const core::IHistoryCache> cache,
                                     QObject* parent)
    : BrokerFeedDriver(connection, input, std::move(store), std::move(cache), parent),
      connection_(connection) {}

// Close is called here because in the base destructor the Unbind override is no longer reachable
// and binding_ is already destroyed.
RithmicFeedDriver::~RithmicFeedDriver() { Close(); }

void RithmicFeedDriver::Bind() {
  std::lock_guard lock(control_.Lock());
  if (!control_.Subscribed() || !control_.Instrument()) return;
  std::shared_ptr<rithmic::RithmicDataHub> hub;
  if (connection_.State() == RithmicConnectionState::Connected) hub = connection_.DataHub();
  if (!hub) {
    // Losing the hub ends the binding but does not touch the chart; the status tells a missing
    // connection from a connection without market data.
    Unbind();
    Status(connection_.State() == RithmicConnectionState::Connected ? NoMarketDataText
                                                                    : WaitingText);
    return;
  }
  // A repeated call with the same hub keeps the running binding, so histories are not requested
  // again.
  if (binding_ && binding_->Hub == hub) return;
  try {
    BindTo(hub);
  } catch (...) {
    core::AppLog::Error(
        "No se pudieron pedir a Rithmic los datos de " + control_.Instrument()->Symbol,
        std::current_exception());
    Unbind();
    Status(WaitingText);
  }
}

void RithmicFeedDriver::BindTo(const std::shared_ptr<rithmic::RithmicDataHub>& hub) {
  // The old gate is closed before the new live side exists, so two bindings never feed the chart
  // together.
  Unbind();
  auto binding = std::make_shared<Binding>();
  binding->Hub = hub;
  binding->Instrument = control_.Instrument();
  // Kept at once: a failure below (the hub's plants closing meanwhile) unbinds it.
  binding_ = binding;
  const core::Timeframe& timeframe = *control_.Timeframe();
  const int days = control_.HistoryDays();
  const std::shared_ptr<CallbackGate> gate = binding->Gate;
  LiveSide live = MakeLiveSide(gate, binding->Instrument, timeframe, days);
  // Stored before CreateMarketData, so that if it throws, Unbind still finds the recorder and the
  // history to wind up.
  binding->Recorder = std::move(live.Recorder);
  binding->Recorded = std::move(live.Recorded);
  std::vector<rithmic::RithmicSideHistory> sides;
  for (const core::SideHistorySink& side : input_.SideHistorySinks(timeframe)) {
    sides.push_back(rithmic::RithmicSideHistory{side.Timeframe, Gated(gate, side.Sink), side.Days});
  }
  binding->Data =
      hub->CreateMarketData(*binding->Instrument, std::move(live.OnTick), std::move(live.OnQuote),
                            &timeframe, days, std::move(live.OnHistory), std::move(sides), cache_);
  // Subscribed before StartData, so an early result is not missed. The handlers hold the gate and
  // not the binding, which owns the market data they are attached to.
  binding->Data->ContractResolved.Subscribe([this, gate](const std::string& symbol) {
    gate->Run([&] { Status("Rithmic · " + symbol); });
  });
  binding->Data->Failed.Subscribe(
      [this, gate](const std::string& text) { gate->Run([&] { Status(text); }); });
  // Set before the start, since afterwards it could overwrite a contract name or a failure already
  // reported.
  Status(ResolvingText);
  StartData(*binding);
}

// Not awaited. A failure is always logged; it is shown only while its binding lasts.
void RithmicFeedDriver::StartData(Binding& binding) {
  const std::shared_ptr<CallbackGate> gate = binding.Gate;
  // Copied, because the start can end after the binding has gone.
  const std::string symbol = binding.Instrument->Symbol;
  // The driver is touched only inside the gate; the log needs neither the driver nor the binding.
  auto report = [this, gate, symbol](std::exception_ptr error) {
    core::AppLog::Error("No se pudieron pedir a Rithmic los datos de " + symbol, error);
    gate->Run([&] { Status("Rithmic: " + core::ExceptionMessage(error)); });
  };
  QFuture<void> started;
  try {
    // A start can fail by throwing here or through its future; both ways end in `report`.
    started = binding.Data->StartAsync();
  } catch (...) {
    report(std::current_exception());
    return;
  }
  // A start that ends cancelled skips then(): the future then() returns is cancelled instead.
  started
      .then([report](QFuture<void> done) {
        try {
          // The future has already ended, so this does not block; it rethrows the stored
          // exception, if there is one.
          done.waitForFinished();
        } catch (...) {
          report(std::current_exception());
        }
      })
      .onCanceled([report] { report(std::make_exception_ptr(core::OperationCanceledError())); });
}

// With the lock held, possibly on a plant's thread: the callbacks are shut out and the market
// data's disposal started here; the recorder's last write is waited for on the pool.
void RithmicFeedDriver::Unbind() {
  // Taken out of the member first, so a second call finds nothing to do while this local keeps the
  // parts alive.
  std::shared_ptr<Binding> binding = std::move(binding_);
  binding_.reset();
  if (!binding) return;
  binding->Gate->Close();
  // Data and Recorded may be null when BindTo failed halfway.
  if (binding->Data) binding->Data->DisposeAsync();
  if (binding->Recorded) binding->Recorded->Cancel();
  struct Parts {
    std::shared_ptr<storage::TickRecorder> Recorder;
    std::unique_ptr<RecordedHistory> Recorded;
    std::shared_ptr<rithmic::RithmicMarketData> Data;
  };
  // RecordedHistory sits in a unique_ptr, which would make the task move-only; behind a shared
  // pointer the task can be copied.
  auto parts = std::make_shared<Parts>(
      Parts{std::move(binding->Recorder), std::move(binding->Recorded), std::move(binding->Data)});
  retirements_.Add([parts] {
    try {
      SaveRecording(parts->Recorder, parts->Recorded);
      // Let go only after the recording is saved, and on the retirement task, not on the thread
      // that unbinds.
      parts->Data.reset();
    } catch (...) {
      core::AppLog::Uncaught("fin de un enlace con Rithmic", std::current_exception());
    }
  });
}

}  // namespace vc::app
