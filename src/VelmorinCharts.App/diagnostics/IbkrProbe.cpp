/*
 * Checks a TWS or IB Gateway link from the command line and collects what it sees as lines of a
 * report, written to a file at the end. The runs share a pattern: connect, wait for the handshake,
 * probe, disconnect, write. Run and RunBackfill drive a gateway directly and learn of the
 * handshake through a Flag, whereas RunEngine waits on the future of an IbkrConnection. The
 * calling thread blocks on these waits, so the gateway's handlers add their lines from the thread
 * that emits the signal. Declaration order matters: what a handler uses is declared before the
 * object that calls it.
 */
#include "VelmorinCharts.App/diagnostics/IbkrProbe.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTimeZone>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/feeds/CallbackGate.h"
#include "VelmorinCharts.App/feeds/IbkrFeedDriver.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/TickBackfill.h"
#include "core/marketdata/Timeframe.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"
#include "ibkr/contracts/FrontContractResolver.h"
#include "ibkr/feeds/IbkrTickFeed.h"
#include "ibkr/feeds/TradeTickFetcher.h"
#include "ibkr/gateway/TwsGateway.h"

namespace vc::app {

using ibkr::TwsConnectionSettings;
using ibkr::TwsConnectionState;
using ibkr::TwsGateway;

namespace {

constexpr const char* kProbeSymbol = "ES";
constexpr const char* kNoHandshake =
    "RESULTADO: sin handshake en 15 s (Gateway apagado, sin sesion, puerto bloqueado o 'solo "
    "localhost' activo)";

// Set once and for good; waiters wake at once.
class Flag {
 public:
  void Set() {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    // A waiter may already have seen the flag and returned by now, so the flag has to outlive the
    // thread that sets it, not just the wait.
    changed_.notify_all();
  }
  bool Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The condition is checked before sleeping, so a flag set earlier returns true at once; false
    // means that the timeout passed with it still unset.
    return changed_.wait_for(lock, timeout, [this] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

std::string StateName(TwsConnectionState state) {
  switch (state) {
    case TwsConnectionState::Disconnected:
      return "Disconnected";
    case TwsConnectionState::Connecting:
      return "Connecting";
    case TwsConnectionState::Connected:
      return "Connected";
  }
  // A value outside the named states is reported as its number, for example 7 as "7".
  return std::to_string(static_cast<int>(state));
}

std::string Number(double value) { return core::LocaleNumber::General(value); }

std::string Fixed(double value, int decimals) {
  return core::LocaleNumber::Localize(core::NumberFormat::Fixed(value, decimals));
}

std::string Optional(const std::optional<double>& value) { return value ? Number(*value) : ""; }

std::string TrueFalse(bool value) { return value ? "True" : "False"; }

TwsConnectionSettings ProbeSettings(const std::string& host, int port, int client_id) {
  return {.Host = host, .Port = port, .ClientId = client_id, .Account = "", .Exchange = "CME"};
}

void PauseForLiveData(const IbkrProbeTimings& timings, const ProbeReport& report) {
  if (timings.LiveDataPause) {
    timings.LiveDataPause(timings.LiveDataWait, report);
  } else {
    std::this_thread::sleep_for(timings.LiveDataWait);
  }
}

// The state and message lines of a gateway; Connected sets the flag. The report and the flag
// must outlive the gateway.
void ReportConnection(TwsGateway& gateway, ProbeReport& report, Flag& connected) {
  // Without a context object Qt calls the functor directly on the emitting thread. That matters
  // here: the thread that waits on the flag runs no event loop that could deliver a queued call.
  QObject::connect(&gateway, &TwsGateway::StateChanged,
                   [&report, &connected](TwsConnectionState state) {
                     // The line goes in before the flag is set, so it stands ahead of what the
                     // woken thread reports.
                     report.Line("estado: " + StateName(state));
                     if (state == TwsConnectionState::Connected) connected.Set();
                   });
  QObject::connect(&gateway, &TwsGateway::MessageReceived,
                   [&report](const ibkr::TwsMessage& message) {
                     report.Line("mensaje " + std::to_string(message.Id) + "/" +
                                 std::to_string(message.Code) + ": " + message.Text);
                   });
}

std::string UtcTimeText(double timestamp) {
  // Fractions are floored and only the time of day remains: 90061.7 becomes 90061, which is
  // 01:01:01 on the second day, so ticks of different days can look alike.
  const QDateTime time =
      QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(timestamp)), QTimeZone::utc());
  return ProbeReport::TimeText(time.time(), false);
}

// Resolves the front contract, fetches its trades of the last minutes and reports how many came,
// how long that took and whether they are in order. Needs a connected gateway. Both futures are
// waited for on this thread, and a failure that they carry is thrown here, which ends the probe.
void ReportBackfill(TwsGateway& gateway, ProbeReport& report, int minutes) {
  const core::InstrumentPtr instrument = core::Instruments::Get(kProbeSymbol);
  QFuture<ibkr::ResolvedContract> resolving =
      ibkr::FrontContractResolver::ResolveAsync(gateway, *instrument);
  resolving.waitForFinished();
  const ibkr::ResolvedContract contract = resolving.result();
  report.Line(std::string("contrato frontal de ") + kProbeSymbol + ": " + contract.LocalSymbol +
              " (conId " + std::to_string(contract.ConId) + ")");

  const double to = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  const double from = to - static_cast<double>(minutes) * 60.0;
  core::TickBatchSource source = ibkr::TradeTickFetcher::AsBatchSource(ibkr::TradeTickFetcher::For(
      gateway, contract.ConId, instrument->Exchange, std::stop_token()));
  const auto started = std::chrono::steady_clock::now();
  // A default stop_token has no stop source, so the fetch cannot be cancelled from here; the limit
  // of 1500 requests is passed along instead.
  QFuture<core::BackfillResult> fetching = core::TickBackfill::FetchTradeTicksAsync(
      std::move(source), from, to, [](double) {}, std::stop_token(),
      IbkrProbe::BackfillMaxRequests);
  fetching.waitForFinished();
  const core::BackfillResult result = fetching.result();
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  static const std::vector<core::Tick> kNone;
  const std::vector<core::Tick>& ticks = result.Ticks ? *result.Ticks : kNone;
  report.Line("relleno de " + std::to_string(minutes) + " min: " + std::to_string(ticks.size()) +
              " ticks en " + std::to_string(result.Requests) + " peticiones, " + Fixed(elapsed, 1) +
              " s, completo: " + TrueFalse(result.Complete));
  if (ticks.empty()) return;
  report.Line("primero: " + UtcTimeText(ticks.front().Timestamp) + " " +
              Number(ticks.front().Price) + "; ultimo: " + UtcTimeText(ticks.back().Timestamp) +
              " " + Number(ticks.back().Price));
  int out_of_order = 0;
  double volume = 0;
  for (size_t i = 0; i < ticks.size(); ++i) {
    // Each tick is compared with the one just before it: the times 10, 15, 11, 12 count as one,
    // since 12 follows 11 although it lies before 15. Equal times are in order.
    if (i > 0 && ticks[i].Timestamp < ticks[i - 1].Timestamp) ++out_of_order;
    volume += ticks[i].Size;
  }
  report.Line("ticks fuera de orden: " + std::to_string(out_of_order) +
              "; volumen total: " + Number(volume));
}

// Lets the driver feed a chart engine for the length of the pause, then reports from a snapshot
// what the engine made of it. The connection must be up already.
void ReportEngine(IbkrConnection& connection, ProbeReport& report,
                  const IbkrProbeTimings& timings) {
  const core::InstrumentPtr instrument = core::Instruments::Get(kProbeSymbol);
  const core::Timeframe& timeframe = core::Timeframes::M5;
  core::ChartEngine engine(instrument, timeframe, 0);
  // Declared after the engine: stopped before it goes, on every way out.
  IbkrFeedDriver driver(connection, engine, nullptr, nullptr);
  QObject::connect(&driver, &IbkrFeedDriver::StatusChanged, [&report](const QString& text) {
    report.Line("estado del feed: " + text.toStdString());
  });
  driver.Start(instrument, timeframe, 0);
  PauseForLiveData(timings, report);

  // Taken while the driver still runs; the lines below read this one snapshot, so candles, prices
  // and discarded ticks belong together.
  QFuture<core::ChartSnapshotPtr> flushing = engine.FlushAsync();
  flushing.waitForFinished();
  const core::ChartSnapshotPtr snapshot = flushing.result();
  const core::CandleList& candles = snapshot->Candles;
  report.Line("velas: " + std::to_string(candles.Count()) +
              ", bid/ask: " + Optional(snapshot->Bid) + " / " + Optional(snapshot->Ask) +
              ", ultimo precio: " + Optional(snapshot->LastPrice));
  if (!candles.empty()) {
    const core::FrozenCandle& last = candles[candles.Count() - 1];
    report.Line("ultima vela: O " + Number(last.Open) + " H " + Number(last.High) + " L " +
                Number(last.Low) + " C " + Number(last.Close) + "  volumen " +
                Number(last.ShownVolume()) + "  delta " + Number(last.Delta));
  }
  // Without a measured latency the number is left out and the line keeps just its unit.
  const std::optional<double> latency = connection.LatencyMs();
  report.Line("latencia: " + (latency ? Fixed(*latency, 0) : std::string()) +
              " ms; ticks descartados: " + std::to_string(snapshot->DiscardedTicks));
  // The driver stops first, so that it no longer feeds the engine when that is disposed of.
  driver.Stop();
  engine.Dispose();
}

}  // namespace

std::string IbkrProbe::AccountLine(const std::string& account,
                                   const TwsConnectionSettings& settings) {
  return "cuenta(s): '" + account + "'  puerto de dinero real: " + TrueFalse(settings.IsLivePort());
}

void IbkrProbe::Run(const std::string& report_file, const std::string& host, int port,
                    const IbkrProbeTimings& timings) {
  ProbeReport report;
  Flag connected;
  Flag positions_loaded;
  // The probes use the client ids 90, 91 and 92, because TWS refuses a second connection under an
  // id already in use.
  const TwsConnectionSettings settings = ProbeSettings(host, port, ConnectionClientId);
  // Declared after what its handlers use; its destruction disconnects on every way out.
  TwsGateway gateway(settings, std::nullopt, false);
  ReportConnection(gateway, report, connected);
  QObject::connect(
      &gateway, &TwsGateway::PositionReceived, [&report](const ibkr::TwsPosition& position) {
        report.Line("posicion: cuenta " + position.Account + "  " + position.LocalSymbol +
                    " (conId " + std::to_string(position.ConId) + ")  cantidad " +
                    Number(position.Quantity) + "  coste medio " + Fixed(position.AverageCost, 2));
      });
  QObject::connect(&gateway, &TwsGateway::PositionsLoaded,
                   [&positions_loaded] { positions_loaded.Set(); });

  report.Line("conectando a " + host + ":" + std::to_string(port) + " con clientId " +
              std::to_string(ConnectionClientId) + " (solo lectura)");
  gateway.Connect();
  if (connected.Wait(timings.HandshakeWait)) {
    report.Line(AccountLine(gateway.Account(), settings));
    // Positions that arrived while the account line was written are not missed, because the flag
    // stays set. If they do not come, the ticks are probed all the same.
    report.Line(positions_loaded.Wait(timings.PositionsWait)
                    ? "posiciones recibidas"
                    : "RESULTADO: no llegaron las posiciones en 10 s");
    ProbeTicks(gateway, report, timings);
  } else {
    report.Line(kNoHandshake);
  }
  // Comes before the report is written, so that the state changes it causes can still get in.
  gateway.Disconnect();
  report.Line("desconectado");
  report.Write(report_file);
}

// Starts a feed on the caller's gateway, lets it run for the pause and reports the tick count, the
// last trade and the last quote. What the handlers touch is released in reverse order of
// declaration: the feed goes first, the gate then closes, and seen goes last.
void IbkrProbe::ProbeTicks(TwsGateway& gateway, ProbeReport& report,
                           const IbkrProbeTimings& timings) {
  // Written on the reader thread, read here after the wait.
  struct Seen {
    std::atomic<int64_t> Ticks{0};
    std::mutex Mutex;
    std::optional<core::Tick> LastTick;
    std::optional<std::pair<double, double>> LastQuote;
  };
  Seen seen;

  const QMetaObject::Connection latency =
      QObject::connect(&gateway, &TwsGateway::LatencyMeasured, [&report](core::TimeSpan elapsed) {
        report.Line("latencia con el Gateway: " +
                    Fixed(std::chrono::duration<double, std::milli>(elapsed).count(), 0) + " ms");
      });
  // The gateway outlives this function, so without this the handler would stay connected and a
  // second call would report each latency twice.
  const auto forget_latency = qScopeGuard([&latency] { QObject::disconnect(latency); });
  // A feed handler already running when the feed stops may still finish: the gate waits for it
  // before what the handlers use goes.
  const auto gate = std::make_shared<CallbackGate>();
  const auto close_gate = qScopeGuard([&gate] { gate->Close(); });
  ibkr::IbkrTickFeed feed(
      gateway, *core::Instruments::Get(kProbeSymbol),
      [gate, &seen](const core::Tick& tick) {
        gate->Run([&] {
          // The counter is atomic and needs no lock; the tick has several fields and must be
          // copied whole.
          seen.Ticks.fetch_add(1);
          std::lock_guard lock(seen.Mutex);
          seen.LastTick = tick;
        });
      },
      [gate, &seen](double bid, double ask) {
        gate->Run([&] {
          std::lock_guard lock(seen.Mutex);
          seen.LastQuote = std::make_pair(bid, ask);
        });
      });
  feed.OnContractResolved([gate, &report](int con_id, const std::string& local_symbol) {
    gate->Run([&] {
      report.Line(std::string("contrato frontal de ") + kProbeSymbol + ": " + local_symbol +
                  " (conId " + std::to_string(con_id) + ")");
    });
  });
  feed.OnFailed([gate, &report](const std::string& text) {
    gate->Run([&] { report.Line("FALLO del feed: " + text); });
  });

  // The handlers for the contract, for failures and for latency are set by now, so nothing
  // reported right after the start is lost.
  gateway.MeasureLatency();
  feed.Start();
  PauseForLiveData(timings, report);

  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timings.LiveDataWait);
  report.Line("ticks recibidos en " + std::to_string(seconds.count()) +
              " s: " + std::to_string(seen.Ticks.load()));
  std::optional<core::Tick> last_tick;
  std::optional<std::pair<double, double>> last_quote;
  {
    // The feed still runs, so both values are copied under the lock and formatted outside it,
    // without holding up the reader thread.
    std::lock_guard lock(seen.Mutex);
    last_tick = seen.LastTick;
    last_quote = seen.LastQuote;
  }
  if (last_tick) {
    report.Line("ultima operacion: " + Number(last_tick->Price) + " x " + Number(last_tick->Size) +
                " (bid " + Optional(last_tick->Bid) + ", ask " + Optional(last_tick->Ask) + ")");
  }
  if (last_quote) {
    report.Line("cotizacion actual: " + Number(last_quote->first) + " / " +
                Number(last_quote->second));
  }
  feed.Stop();
}

void IbkrProbe::RunBackfill(const std::string& report_file, const std::string& host, int port,
                            int minutes, const IbkrProbeTimings& timings) {
  ProbeReport report;
  Flag connected;
  TwsGateway gateway(ProbeSettings(host, port, BackfillClientId), std::nullopt, true);
  ReportConnection(gateway, report, connected);
  gateway.Connect();
  if (connected.Wait(timings.HandshakeWait)) {
    ReportBackfill(gateway, report, minutes);
  } else {
    report.Line("RESULTADO: sin handshake en 15 s");
  }
  gateway.Disconnect();
  report.Line("desconectado");
  report.Write(report_file);
}

void IbkrProbe::RunEngine(const std::string& report_file, const std::string& host, int port,
                          const IbkrProbeTimings& timings) {
  ProbeReport report;
  // Its destruction disposes of it on every way out.
  IbkrConnection connection(std::nullopt, {.HandshakeWait = timings.HandshakeWait});
  QFuture<std::optional<std::string>> connecting =
      connection.ConnectAsync(ProbeSettings(host, port, EngineClientId));
  connecting.waitForFinished();
  // The future yields an error text on failure and no value on success, so the branch with a value
  // is the failed one.
  if (const std::optional<std::string> error = connecting.result()) {
    report.Line("FALLO al conectar: " + *error);
  } else {
    report.Line("conectado, cuenta " + connection.Account());
    ReportEngine(connection, report, timings);
  }
  // Reached with or without a connection; after a successful one, ReportEngine has returned and
  // its driver and engine are gone.
  connection.Disconnect();
  report.Line("desconectado");
  report.Write(report_file);
}

}  // namespace vc::app
