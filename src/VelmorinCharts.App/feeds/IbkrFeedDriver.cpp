/*
 * Binds one chart to Interactive Brokers and keeps that binding in step with the connection. Bind
 * decides under the control's lock whether to keep, replace or drop the binding; BindTo builds the
 * feed, whose resolved contract then starts the back-fill. Callbacks reach the chart through the
 * binding's gate, which Unbind closes before it takes anything apart, leaving the slow waits to
 * retirements_. ReloadPanel copies what it needs from the current binding under the lock and sends
 * its request outside it.
 */
#include "VelmorinCharts.App/feeds/IbkrFeedDriver.h"

#include <QDateTime>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/feeds/BackfillThread.h"
#include "VelmorinCharts.App/feeds/CallbackGate.h"
#include "VelmorinCharts.App/feeds/RecordedHistory.h"
#include "VelmorinCharts.App/feeds/TickBackfiller.h"
#include "VelmorinCharts.App/feeds/TickServerClient.h"
#include "core/marketdata/TickBatchSources.h"
#include "core/util/AppLog.h"
#include "ibkr/feeds/IbkrTickFeed.h"
#include "ibkr/feeds/TradeTickFetcher.h"
#include "storage/FootprintCandleLoader.h"
#include "storage/TickRecorder.h"

namespace vc::app {

namespace {

double Now() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

}  // namespace

// One binding to one gateway: the feed, the recording and the back-fill, and the gate that the
// feed's callbacks pass, closed first when the binding ends.
struct IbkrFeedDriver::Binding {
  std::shared_ptr<ibkr::TwsGateway> Gateway;
  std::shared_ptr<ibkr::IbkrTickFeed> Feed;
  std::shared_ptr<storage::TickRecorder> Recorder;
  std::unique_ptr<RecordedHistory> Recorded;
  std::shared_ptr<CallbackGate> Gate = std::make_shared<CallbackGate>();
  std::stop_source Cancellation;
  core::InstrumentPtr Instrument;
  // Only the address is kept, so the timeframe given to Start must outlive the binding.
  const core::Timeframe* Timeframe = nullptr;
  int Days = 0;
  // The last trade posted live by the bindings before this one since the start.
  std::optional<double> LiveUntil;

  std::mutex Lock;  // the back-fill and the panes' loads, started on feed threads
  std::unique_ptr<BackfillThread> Backfill;
  std::vector<QFuture<void>> RecordedLoads;  // of the panes' reloads
};

IbkrFeedDriver::IbkrFeedDriver(IbkrConnection& connection, core::IChartInput& input,
                               std::shared_ptr<storage::TickStore> store,
                               std::shared_ptr<const core::IHistoryCache> cache, QObject* parent)
    : BrokerFeedDriver(connection, input, std::move(store), std::move(cache), parent),
      connection_(connection) {}

IbkrFeedDriver::~IbkrFeedDriver() { Close(); }

void IbkrFeedDriver::Bind() {
  // The lock is recursive, so the control's accessors can take it again below. A change that
  // arrives after Stop finds Subscribed false and binds nothing.
  std::lock_guard lock(control_.Lock());
  if (!control_.Subscribed() || !control_.Instrument()) return;
  std::shared_ptr<ibkr::TwsGateway> gateway = connection_.Gateway();
  if (!gateway || connection_.State() != ibkr::TwsConnectionState::Connected) {
    Unbind();
    Status(WaitingText);
    emit StageChanged(WaitingForConnection);
    return;
  }
  // Another change signal with the same gateway leaves the running feed alone; a new gateway goes
  // on to BindTo, which ends the old binding first.
  if (binding_ && binding_->Gateway == gateway) return;
  try {
    BindTo(gateway);
  } catch (...) {
    // Bind can run directly on the thread that raised the change, so the exception is kept from
    // it; Unbind then takes down whatever BindTo had built so far.
    core::AppLog::Error("No se pudieron pedir a IBKR los datos de " + control_.Instrument()->Symbol,
                        std::current_exception());
    Unbind();
    Status(WaitingText);
  }
}

void IbkrFeedDriver::BindTo(const std::shared_ptr<ibkr::TwsGateway>& gateway) {
  Unbind();
  auto binding = std::make_shared<Binding>();
  binding->Gateway = gateway;
  binding->Instrument = control_.Instrument();
  binding->Timeframe = control_.Timeframe();
  binding->Days = control_.HistoryDays();
  binding->LiveUntil = live_.Last();
  // Kept at once: a failure below unbinds it like any other binding.
  binding_ = binding;
  const std::shared_ptr<CallbackGate> gate = binding->Gate;
  LiveSide live = MakeLiveSide(gate, binding->Instrument, *binding->Timeframe, binding->Days);
  binding->Recorder = std::move(live.Recorder);
  binding->Recorded = std::move(live.Recorded);
  std::vector<ibkr::SideHistory> sides;
  for (const core::SideHistorySink& side : input_.SideHistorySinks(*binding->Timeframe)) {
    auto handler = std::make_shared<const ibkr::HistoryHandler>(Gated(gate, side.Sink));
    sides.push_back(ibkr::SideHistory{side.Timeframe, std::move(handler), side.Days});
  }
  binding->Feed = std::make_shared<ibkr::IbkrTickFeed>(
      *gateway, *binding->Instrument, std::move(live.OnTick), std::move(live.OnQuote),
      ibkr::IbkrTickFeed::Today(), binding->Timeframe, binding->Days, std::move(live.OnHistory),
      std::move(sides), cache_);
  // A shared_ptr in the callback would make a cycle, as the binding owns the feed that keeps the
  // callback. The bare pointer holds because Unbind closes the gate, and waits for callbacks
  // inside, while it still owns the binding.
  Binding* raw = binding.get();
  binding->Feed->OnContractResolved([this, gate, raw](int con_id, const std::string& local_symbol) {
    gate->Run([&] { OnContractResolved(*raw, con_id, local_symbol); });
  });
  binding->Feed->OnFailed(
      [this, gate](const std::string& text) { gate->Run([&] { Status(text); }); });
  // Announced before Start: a contract resolved at once would otherwise have its stage overwritten
  // by this earlier one.
  Status(ResolvingText);
  emit StageChanged(ResolvingContract);
  binding->Feed->Start();
}

// Runs inside the gate and so must not take the control's lock: Unbind holds that lock while it
// waits for the gate to empty, and each would wait for the other. Instrument and depth are
// therefore read from the binding, not from control_.
void IbkrFeedDriver::OnContractResolved(Binding& binding, int con_id,
                                        const std::string& local_symbol) {
  Status("IBKR · " + local_symbol);
  emit StageChanged(ContractResolved);
  if (binding.Recorded && store_) StartBackfill(binding, con_id);
}

void IbkrFeedDriver::StartBackfill(Binding& binding, int con_id) {
  const std::shared_ptr<CallbackGate> gate = binding.Gate;
  core::IChartInput* input = &input_;
  std::vector<TickBackfiller::CandleSink> sinks;
  sinks.push_back(
      {binding.Timeframe, Gated(gate, [input](std::vector<core::FootprintCandle> candles) {
         input->PostRecordedCandles(std::move(candles));
       })});
  for (const core::SideRecordedSink& side : input_.SideRecordedSinks(*binding.Timeframe)) {
    sinks.push_back({side.Timeframe, Gated(gate, side.Sink)});
  }
  const std::string symbol = binding.Instrument->Symbol;
  core::TickBatchSource source = ibkr::TradeTickFetcher::AsBatchSource(ibkr::TradeTickFetcher::For(
      *binding.Gateway, con_id, binding.Instrument->Exchange, binding.Cancellation.get_token()));
  // A configured tick server is put in front of the broker source, which is handed over as the one
  // to fill from when the server's error reaches this callback.
  if (const std::optional<std::string> address = TickServerClient::ConfiguredAddress()) {
    source = core::TickBatchSources::PreferRemote(
        TickServerClient::For(*address, symbol), std::move(source),
        [address = *address](std::exception_ptr error) {
          core::AppLog::Error(
              "Servidor de ticks " + address + " sin respuesta: se rellena desde IBKR",
              std::move(error));
        });
  }
  auto status = [this, gate, symbol](const std::string& text) {
    // An empty text brings back the plain status: for the symbol ES it shows "IBKR · ES".
    gate->Run([&] { Status(text.empty() ? "IBKR · " + symbol : text); });
  };
  auto backfiller =
      std::make_shared<TickBackfiller>(store_, binding.Instrument, binding.Days, std::move(source),
                                       std::move(sinks), std::move(status));
  auto thread =
      std::make_unique<BackfillThread>(std::move(backfiller), binding.Recorded->Delivery(),
                                       binding.Recorded->StartTime(), binding.LiveUntil);
  // Unbind takes this thread out under the same lock. It cannot get there before the thread is
  // stored, since closing the gate waits for the callback that is running here.
  std::lock_guard lock(binding.Lock);
  binding.Backfill = std::move(thread);
}

// With the lock held, possibly on the gateway's own reader thread: the callbacks are shut out
// and the feed stopped here; the waits and the last holds go to the pool.
void IbkrFeedDriver::Unbind() {
  std::shared_ptr<Binding> binding = std::move(binding_);
  binding_.reset();
  if (!binding) return;
  // Close comes first: after it no callback can use the binding, start a back-fill or add a
  // recorded load, so what is collected below is complete. A direct receiver of a signal raised
  // inside the gate must not call Stop, or Close would wait for its own caller.
  binding->Gate->Close();
  binding->Cancellation.request_stop();
  std::unique_ptr<BackfillThread> backfill;
  std::vector<QFuture<void>> recorded_loads;
  {
    std::lock_guard lock(binding->Lock);
    backfill = std::move(binding->Backfill);
    recorded_loads = std::move(binding->RecordedLoads);
  }
  if (backfill) backfill->RequestStop();
  if (binding->Feed) binding->Feed->Stop();
  if (binding->Recorded) binding->Recorded->Cancel();
  struct Parts {
    std::vector<QFuture<void>> RecordedLoads;
    std::unique_ptr<BackfillThread> Backfill;
    std::shared_ptr<storage::TickRecorder> Recorder;
    std::unique_ptr<RecordedHistory> Recorded;
    std::shared_ptr<ibkr::IbkrTickFeed> Feed;
    std::shared_ptr<ibkr::TwsGateway> Gateway;
  };
  // The unique_ptrs make Parts move-only; behind a shared_ptr, the lambda that owns them can be
  // copied.
  auto parts = std::make_shared<Parts>(
      Parts{std::move(recorded_loads), std::move(backfill), std::move(binding->Recorder),
            std::move(binding->Recorded), std::move(binding->Feed), std::move(binding->Gateway)});
  retirements_.Add([parts] {
    try {
      // They never throw, and their sinks' gate is closed.
      for (QFuture<void>& load : parts->RecordedLoads) load.waitForFinished();
      parts->Backfill.reset();  // joined before the gateway it asks goes
      SaveRecording(parts->Recorder, parts->Recorded);
      // The feed was built on a reference to the gateway, so it is let go first.
      parts->Feed.reset();
      parts->Gateway.reset();
    } catch (...) {
      core::AppLog::Uncaught("fin de un enlace con IBKR", std::current_exception());
    }
  });
}

bool IbkrFeedDriver::ReloadPanel(const core::Timeframe& timeframe, int days,
                                 const std::function<void()>& started, CandleSink history_sink,
                                 CandleSink recorded_sink, bool store) {
  std::shared_ptr<ibkr::IbkrTickFeed> feed;
  std::shared_ptr<ibkr::TwsGateway> gateway;  // the feed sends through it
  std::shared_ptr<CallbackGate> gate;
  Binding* binding = nullptr;  // reached only through the gate, while it lasts
  core::InstrumentPtr instrument;
  {
    // Held only to copy the shared parts, which keep feed and gateway alive if the binding ends
    // during this call; started and the request then run without it.
    std::lock_guard lock(control_.Lock());
    instrument = control_.Instrument();
    if (!binding_ || !binding_->Feed || !instrument) return false;
    feed = binding_->Feed;
    gateway = binding_->Gateway;
    gate = binding_->Gate;
    binding = binding_.get();
  }
  const int effective_days = core::Timeframes::EffectiveHistoryDays(timeframe, days);
  const double now = Now();
  // The window is fixed now, however late the history arrives: 5 days at 1,700,000,000 give a
  // start of 1,699,568,000, which is 432,000 seconds earlier.
  const double from = now - effective_days * 86400.0;
  std::function<void()> load_recorded;
  if (store_) {
    // The task captures no pointer to the driver, but it holds the timeframe by address: the
    // caller's timeframe must outlive the load.
    load_recorded = [tick_store = store_, instrument, tf = &timeframe, from, now, gate,
                     recorded_sink = Gated(gate, std::move(recorded_sink)), hook = step_hook_] {
      if (hook) hook(ReloadStep::LoadingRecorded);
      try {
        std::vector<core::FootprintCandle> recorded =
            storage::FootprintCandleLoader::Load(*tick_store, *instrument, *tf, from, now);
        if (!recorded.empty()) recorded_sink(std::move(recorded));
      } catch (...) {
        // Once the binding has ended, nobody waits for these candles.
        gate->Run([&] {
          core::AppLog::Error("No se pudo leer el histórico grabado de " + instrument->Symbol,
                              std::current_exception());
        });
      }
      if (hook) hook(ReloadStep::RecordedDone);
    };
  }
  // Both sinks pass the gate and the load is kept with the binding, whose tear-down waits for
  // it: once Stop returns, nothing of this reload reaches the chart any more.
  auto on_history = std::make_shared<const ibkr::HistoryHandler>(
      [gate, binding, history_sink = std::move(history_sink),
       load_recorded = std::move(load_recorded)](std::vector<core::FootprintCandle> candles) {
        gate->Run([&] {
          // The recorded load is queued after the history sink has returned, so the pane gets its
          // history first; an empty history still leads to the load.
          history_sink(std::move(candles));
          if (!load_recorded) return;
          QFuture<void> load = QtConcurrent::run(load_recorded);
          std::lock_guard lock(binding->Lock);
          // Finished loads are dropped here, or the list would grow with each reload for as long
          // as the binding lasts.
          std::erase_if(binding->RecordedLoads,
                        [](const QFuture<void>& earlier) { return earlier.isFinished(); });
          binding->RecordedLoads.push_back(std::move(load));
        });
      });
  // Passes the gate like the sinks, so it is skipped when the binding ended after the copies above
  // were taken.
  gate->Run([&] {
    if (started) started();
  });
  return feed->ReloadHistory(ibkr::SideHistory{&timeframe, std::move(on_history), effective_days},
                             store);
}

}  // namespace vc::app
