/*
 * Runs the hedge live: Tick turns the panes' candles into bars, simulates the hedges and, while
 * playing, announces signals not seen before. With real orders on, new signals go as a batch
 * through the route, and a send gate keeps batches and manual closes from overlapping while their
 * steps run as continuations. Fills return through OnExecution into the real or the simulator
 * book, whose open contracts shape the next order. Play must come before EnableRealOrders, and
 * Stop switches real orders off again.
 */
#include "core/strategies/HedgeStrategyManager.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "core/strategies/HedgeBars.h"
#include "core/strategies/HedgeOrders.h"
#include "core/trading/SessionFutures.h"
#include "core/util/ContinueOn.h"
#include "core/util/ExceptionText.h"
#include "core/util/NumberFormat.h"

namespace vc::core {

// Leaves the send gate once: at Release, or when the last holder of a chain that never reached
// its end (cancelled on the way) lets go.
class HedgeStrategyManager::GatePermit {
 public:
  explicit GatePermit(std::function<void()> leave) : leave_(std::move(leave)) {}
  // A copy would leave the gate a second time for a single entry.
  GatePermit(const GatePermit&) = delete;
  GatePermit& operator=(const GatePermit&) = delete;
  ~GatePermit() { Release(); }

  void Release() {
    // The member is emptied before the call, so a later Release, or the destructor after one, does
    // nothing.
    if (std::function<void()> leave = std::exchange(leave_, nullptr)) leave();
  }

 private:
  std::function<void()> leave_;
};

namespace {

// The instrument a pane trades; none when its symbol is unknown.
const Instrument* Traded(const ChartSnapshot& pane) {
  if (!pane.Instrument) return nullptr;
  try {
    return &pane.Instrument->TradeInstrument();
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The instrument traded is compared, not the one charted, so a pane of another symbol counts when
// its trade instrument is MES.
bool IsMesPane(const ChartSnapshot& pane) {
  const Instrument* traded = Traded(pane);
  return traded && traded->Symbol == HedgedSymbol;
}

// Fingerprint of the pane data the simulation depends on, such as "MES|H1|500;MES|H4|120". Price
// moves inside a forming candle leave it unchanged, which lets Tick skip the replay.
std::string Signature(std::span<const ChartSnapshotPtr> panes) {
  std::string signature;
  for (const ChartSnapshotPtr& pane : panes) {
    if (!signature.empty()) signature += ';';
    signature += pane->Instrument ? pane->Instrument->Symbol : std::string();
    signature += '|';
    signature += pane->Timeframe ? pane->Timeframe->Code : std::string_view();
    signature += '|';
    signature += std::to_string(HedgeBars::ClosedCandles(*pane));
  }
  return signature;
}

// Prefers the last price, then the close of the last closed candle, and gives 0 when there is
// neither.
double CurrentPrice(const ChartSnapshot* reference) {
  if (!reference) return 0;
  if (reference->LastPrice) return *reference->LastPrice;
  const int32_t closed = reference->Candles.ClosedCount();
  return closed > 0 ? reference->Candles[closed - 1].Close : 0;
}

std::vector<SimulatedHedge> DefaultSimulation(std::span<const HedgeBar> entry,
                                              std::span<const HedgeBar> exit,
                                              std::span<const HedgeBar> context,
                                              const HedgeSettings& settings) {
  return HedgeSimulator::Run(entry, exit, context, settings);
}

double SystemClock() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// Has to be called inside a catch block, where there is a current exception to describe.
std::string CurrentFailure() { return ExceptionMessage(std::current_exception()); }

}  // namespace

// An empty clock or simulation function is replaced by the system clock in seconds or the
// HedgeSimulator run, so both can be called later without a check.
HedgeStrategyManager::HedgeStrategyManager(HedgeSettingsStore settings_store, Panes panes,
                                           Notifier notify, std::optional<HedgeRoute> route,
                                           std::optional<HedgeRealStateStore> real_state_store,
                                           Clock clock, Simulation simulation, QObject* parent)
    : QObject(parent),
      settings_store_(std::move(settings_store)),
      panes_(std::move(panes)),
      notify_(std::move(notify)),
      route_(std::move(route)),
      real_state_store_(std::move(real_state_store)),
      clock_(clock ? std::move(clock) : Clock(SystemClock)),
      simulation_(simulation ? std::move(simulation) : Simulation(DefaultSimulation)) {
  settings_ = settings_store_.Load();
  // Only the real book comes back from disk; fills of the simulator are never stored.
  real_book_ =
      HedgeRealBook::Restore(real_state_store_ ? real_state_store_->Load() : HedgeRealState{});
  if (real_book_.OpenContracts() > 0) {
    Notify("Cobertura real: quedaban " + std::to_string(real_book_.OpenContracts()) +
           " MES en corto abiertos de la sesión anterior. Se cerrarán con la siguiente salida o "
           "con \"Cerrar cobertura real\".");
  }
}

// Points times the value of a point times contracts: 12.5 points at 5 dollars with 2 contracts are
// 125 dollars. Every hedge is valued with the contracts configured now.
double HedgeStrategyManager::PnlDollars() const {
  return point_value_ * Stats().TotalPoints * settings_.Contracts;
}

// The route is asked on each call, so the answer follows the panel's current account. Without a
// route it is the real book.
const HedgeRealBook& HedgeStrategyManager::ActiveBook() const {
  return route_ && route_->State().IsSimulated ? simulator_book_ : real_book_;
}

// Takes a state the caller has already read, so that the order's checks and the book belong to the
// same account.
HedgeRealBook& HedgeStrategyManager::ActiveBookFor(const std::optional<HedgeRouteState>& state) {
  return state && state->IsSimulated ? simulator_book_ : real_book_;
}

std::string HedgeStrategyManager::Format(double value) { return NumberFormat::Fixed(value, 2); }

void HedgeStrategyManager::Notify(const std::string& text) const {
  if (notify_) notify_(text);
}

// Ends in one of three ways: nothing relevant changed and it returns silently, only the price
// moved and open hedges are revalued, or the inputs changed and everything is recalculated. Saving
// retries and the watch on slow orders come first, so they run even when the rest is skipped.
void HedgeStrategyManager::Tick() {
  if (real_state_unsaved_) SaveRealState();
  WatchSlowOrders();
  std::vector<ChartSnapshotPtr> panes = panes_ ? panes_() : std::vector<ChartSnapshotPtr>{};
  // Everything below dereferences the panes, so empty ones have to go first.
  std::erase(panes, nullptr);
  std::vector<ChartSnapshotPtr> mes_panes;
  for (const ChartSnapshotPtr& pane : panes) {
    if (IsMesPane(*pane)) mes_panes.push_back(pane);
  }
  // The first MES pane supplies the price. Another pane stands in only when there is none, in
  // which case Recalculate reports the problem and leaves no hedges.
  const ChartSnapshot* reference =
      !mes_panes.empty() ? mes_panes.front().get() : (panes.empty() ? nullptr : panes[0].get());
  std::string signature = Signature(panes);
  const double price = CurrentPrice(reference);
  // Configure clears the computed flag to force a full pass even when signature and settings are
  // equal.
  if (computed_ && signature == last_signature_ && settings_ == last_settings_) {
    if (price == last_price_) return;
    // Closed hedges have fixed results, so a new price matters only while one is open.
    if (std::none_of(hedges_.begin(), hedges_.end(),
                     [](const SimulatedHedge& hedge) { return hedge.IsOpen(); })) {
      return;
    }
    last_price_ = price;
    price_ = price;
    emit Changed();
    return;
  }
  computed_ = true;
  last_signature_ = std::move(signature);
  last_settings_ = settings_;
  last_price_ = price;
  price_ = price;
  // When the reference has no known instrument, the previous point value stays in force.
  if (const Instrument* traded = reference ? Traded(*reference) : nullptr) {
    point_value_ = traded->PointValue;
  }
  Recalculate(mes_panes);
  if (playing_) AnnounceNewSignals();
  emit Changed();
}

// A problem found before the simulation leaves the hedges empty. One found after it is a warning
// about short history, and the simulated hedges are kept beside it.
void HedgeStrategyManager::Recalculate(std::span<const ChartSnapshotPtr> mes_panes) {
  hedges_.clear();
  problem_.reset();
  if (mes_panes.empty()) {
    problem_ = "Ningún panel es MES o ES: la cobertura calcula sobre MES o ES. Cambia de gráfico.";
    return;
  }
  // These dereferences rely on the settings being normalised, which both Load and Configure see
  // to.
  const std::string entry_code = *settings_.EntryTimeframe;
  const std::string exit_code = *settings_.ExitTimeframe;
  const std::string context_code = *settings_.ContextTimeframe;
  const std::optional<std::vector<HedgeBar>> entry = HedgeBars::BarsFor(mes_panes, entry_code);
  const std::optional<std::vector<HedgeBar>> exit =
      exit_code == entry_code ? entry : HedgeBars::BarsFor(mes_panes, exit_code);
  // Starts as a present but empty list: with the filter off, the check below must not take it for
  // a timeframe that can't be rebuilt.
  std::optional<std::vector<HedgeBar>> context = std::vector<HedgeBar>{};
  if (settings_.ContextFilter) {
    context = context_code == entry_code ? entry : HedgeBars::BarsFor(mes_panes, context_code);
  }
  // Pointers avoid copying the bar lists. Their order decides which problem is told when several
  // are missing: entry, then exit, then context.
  const std::pair<const std::optional<std::vector<HedgeBar>>*, const std::string*> needed[] = {
      {&entry, &entry_code}, {&exit, &exit_code}, {&context, &context_code}};
  for (const auto& [bars, code] : needed) {
    if (!*bars) {
      problem_ = "Ningún panel puede reconstruir " + *code + ": necesita un panel de " + *code +
                 " o menor.";
      return;
    }
  }
  hedges_ = simulation_(*entry, *exit, *context, settings_);
  // A swing length of 50 asks for 100 bars: 99 entry bars bring the warning and 100 do not. The
  // context list is checked only with the filter on and enough entry bars.
  const size_t enough = 2 * static_cast<size_t>(settings_.SwingLength);
  if (entry->size() < enough) {
    problem_ = "Solo hay " + std::to_string(entry->size()) + " velas de " + entry_code +
               " cargadas: sube el histórico del panel de " + entry_code +
               " (o menor) para que detecte la estructura.";
  } else if (settings_.ContextFilter && context->size() < enough) {
    problem_ = "Solo hay " + std::to_string(context->size()) + " velas de " + context_code +
               " cargadas: el filtro de contexto necesita más histórico en un panel de " +
               context_code + " (o menor).";
  }
}

// Each recalculation returns the whole history, so the sets of announced times filter out what was
// told before. Entry and exit are tracked apart, because a hedge usually closes in a later tick
// than it opened.
void HedgeStrategyManager::AnnounceNewSignals() {
  std::vector<Signal> batch;
  const std::string contracts = std::to_string(settings_.Contracts);
  for (const SimulatedHedge& hedge : hedges_) {
    if (announced_entries_.insert(hedge.EntryTime).second) {
      batch.push_back({hedge.EntryTime, true});
      Notify("Cobertura simulada: abre corto de " + contracts + " MES en " +
             Format(hedge.EntryPrice) + " (BOS bajista en " + *settings_.EntryTimeframe + ")");
    }
    if (hedge.ExitTime && announced_exits_.insert(*hedge.ExitTime).second) {
      batch.push_back({*hedge.ExitTime, false});
      Notify("Cobertura simulada: cierra el corto en " + Format(*hedge.ExitPrice) +
             " (BOS interno alcista en " + *settings_.ExitTimeframe + ") · " +
             Format(hedge.EntryPrice - *hedge.ExitPrice) + " puntos");
    }
  }
  // Signals count as announced even while real orders are off, so switching them on later does not
  // send the earlier ones.
  if (real_orders_ && !batch.empty()) TradeSignalsAsync(std::move(batch));
}

void HedgeStrategyManager::Play() {
  if (playing_) return;
  // Runs while playing is still false, so it refreshes the hedges without announcing. Everything
  // already in the history is then marked as announced, and only later signals notify or trade.
  Tick();
  announced_entries_.clear();
  announced_exits_.clear();
  for (const SimulatedHedge& hedge : hedges_) {
    announced_entries_.insert(hedge.EntryTime);
    if (hedge.ExitTime) announced_exits_.insert(*hedge.ExitTime);
  }
  playing_ = true;
  Notify("Cobertura en simulación en marcha: avisará de cada apertura y cierre (" +
         *settings_.EntryTimeframe + " entrada, " + *settings_.ExitTimeframe + " salida)");
  emit Changed();
}

void HedgeStrategyManager::Stop() {
  if (!playing_) return;
  playing_ = false;
  // Must not be left out: otherwise real orders would still be on at the next Play, without a new
  // check of the route.
  DisableRealOrders();
  Notify("Cobertura en simulación parada: no avisará de nuevas señales");
  emit Changed();
}

void HedgeStrategyManager::Configure(const HedgeSettings& settings) {
  settings_ = settings.Normalized();
  // A failed save is held until the new settings are applied and listeners told, and only then
  // reaches the caller.
  std::exception_ptr save_failure;
  try {
    settings_store_.Save(settings_);
  } catch (...) {
    save_failure = std::current_exception();
  }
  // The new settings are in force whether or not they could be written.
  computed_ = false;
  last_signature_.clear();
  Tick();
  emit Changed();
  if (save_failure) std::rethrow_exception(save_failure);
}

// Gives the reason for a refusal, or nothing on success. Enabling sends no order by itself; the
// first can come with the next new signal.
std::optional<std::string> HedgeStrategyManager::EnableRealOrders() {
  if (!route_) return "no hay ruta de órdenes en esta ventana";
  if (!playing_) return "pon la cobertura en Play antes de activar las órdenes reales";
  const HedgeRouteState state = route_->State();
  if (!state.CanSend) return state.Problem;
  real_orders_ = true;
  Notify("Cobertura REAL activada en " + state.Account + (state.IsSimulated ? " (simulador)" : "") +
         ": abrirá " + std::to_string(settings_.Contracts) +
         " MES en corto y recomprará con cada salida");
  emit Changed();
  return std::nullopt;
}

void HedgeStrategyManager::DisableRealOrders() {
  if (!real_orders_) return;
  real_orders_ = false;
  // Switching off neither cancels nor closes anything. The open contracts stay in the book, and
  // CloseRealAsync can still close them because it does not depend on this switch.
  const int32_t open = ActiveBook().OpenContracts();
  if (open == 0) {
    Notify("Cobertura real desactivada: no enviará más órdenes");
  } else {
    Notify("Cobertura real desactivada: hay " + std::to_string(open) +
           " MES en corto abiertos que ya no se cerrarán solos. Usa \"Cerrar cobertura real\" o "
           "ciérralos a mano.");
  }
  emit Changed();
}

// Shared, because several continuations hold the permit in turn. The last of them may let go after
// the manager is destroyed, hence the guarded pointer. To be taken only once the gate has been
// entered.
std::shared_ptr<HedgeStrategyManager::GatePermit> HedgeStrategyManager::TakePermit() {
  return std::make_shared<GatePermit>([self = QPointer<HedgeStrategyManager>(this)] {
    if (self) self->send_gate_.Leave();
  });
}

QFuture<void> HedgeStrategyManager::TradeSignalsAsync(std::vector<Signal> batch) {
  // Oldest first, and at equal times the exit before the entry, so that a short is bought back
  // before a new one is sold.
  std::stable_sort(batch.begin(), batch.end(), [](const Signal& a, const Signal& b) {
    if (a.Time != b.Time) return a.Time < b.Time;
    return !a.IsEntry && b.IsEntry;
  });
  // The steps finish long after this method has returned, so they share ownership of the batch.
  auto queued = std::make_shared<const std::vector<Signal>>(std::move(batch));
  return ContinueOn(this, send_gate_.EnterAsync(),
                    [this, queued] {
                      auto permit = TakePermit();
                      // The function refers to itself, so it holds only a weak pointer; a strong
                      // one would keep it alive forever. The last continuation below owns it until
                      // the run is over.
                      auto step = std::make_shared<std::function<QFuture<void>(size_t)>>();
                      // The continuation holds the step function only while the batch goes on.
                      *step = [this, queued,
                               weak = std::weak_ptr(step)](size_t index) -> QFuture<void> {
                        if (index >= queued->size()) return CompletedFuture();
                        // The next signal starts only when this one has finished, and a false
                        // result ends the batch without an error.
                        return ContinueOn(this, TradeSignal((*queued)[index]),
                                          [index, next = weak.lock()](bool go_on) {
                                            return go_on ? (*next)(index + 1) : CompletedFuture();
                                          })
                            .unwrap();
                      };
                      QFuture<void> run;
                      // A throw from the first step becomes a failed future, so the continuation
                      // below still runs and reports it.
                      try {
                        run = (*step)(0);
                      } catch (...) {
                        run = FailedFuture(std::current_exception());
                      }
                      return ContinueOn(this, run, [this, step, permit](QFuture<void> done) {
                        // The gate is left before the outcome is examined, so success and failure
                        // both free it for whoever waits.
                        permit->Release();
                        try {
                          done.waitForFinished();
                        } catch (...) {
                          Notify("Cobertura real: se interrumpió el envío: " + CurrentFailure());
                        }
                      });
                    })
      .unwrap();
}

// The result tells whether the batch may go on, not whether an order went out: a skipped signal
// gives true. Only a failed cancel in TradeExit gives false.
QFuture<bool> HedgeStrategyManager::TradeSignal(const Signal& signal) {
  const std::string label = signal.IsEntry ? "apertura" : "cierre";
  // Read now rather than when the signal was found, as the batch may have waited at the gate while
  // the account or quotes changed. The route is present, since real orders can't be enabled
  // without one.
  const HedgeRouteState state = route_->State();
  if (!state.CanSend) {
    Notify("Cobertura real: no se envía el " + label + " (" + state.Problem.value_or("") + ")");
    return CompletedFuture(true);
  }
  const double now = std::floor(clock_());
  // The absolute difference also turns away a signal too far ahead of the clock. The simulator is
  // exempt from this check.
  if (!state.IsSimulated && std::fabs(now - signal.Time) > MaxSignalAgeSeconds) {
    Notify("Cobertura real: la señal de " + label + " es antigua (de hace más de " +
           std::to_string(static_cast<int>(MaxSignalAgeSeconds / 60)) + " min): no se envía");
    return CompletedFuture(true);
  }
  if (!signal.IsEntry) return TradeExit(state, label);
  return SendDecision(HedgeOrders::ForEntry(ActiveBookFor(state).OpenContracts(), settings_,
                                            state.MaxQuantity, state.Bid, state.TickSize),
                      label);
}

// Working hedge orders are cancelled before the buy is decided; otherwise a resting sell could
// still fill after the close and open a short again.
QFuture<bool> HedgeStrategyManager::TradeExit(const HedgeRouteState& state,
                                              const std::string& label) {
  return ContinueOn(this, route_->CancelWorkingAsync(this),
                    [this, state, label](QFuture<int32_t> done) -> QFuture<bool> {
                      int32_t cancelled = 0;
                      try {
                        done.waitForFinished();
                        cancelled = done.result();
                      } catch (...) {
                        // The orders after the failing one are still working: nothing more of
                        // this batch may go out over them.
                        Notify("Cobertura real: el " + label +
                               " no salió: no se pudo cancelar la orden de cobertura pendiente (" +
                               CurrentFailure() + ")");
                        return CompletedFuture(false);
                      }
                      if (cancelled > 0) {
                        Notify("Cobertura real: cancelada la orden de entrada sin ejecutar (" +
                               std::to_string(cancelled) + ")");
                      }
                      // The book is read after the cancel, so fills that arrived meanwhile are
                      // counted in the quantity to buy back.
                      return SendDecision(
                          HedgeOrders::ForExit(ActiveBookFor(state).OpenContracts(), settings_,
                                               state.MaxQuantity, state.Ask, state.TickSize),
                          label);
                    })
      .unwrap();
}

// Neither a decision without a plan nor a failed send stops the batch: both are notified and give
// true.
QFuture<bool> HedgeStrategyManager::SendDecision(const HedgeOrderDecision& decision,
                                                 const std::string& label) {
  if (!decision.Plan) {
    Notify("Cobertura real: no se envía el " + label + " (" + decision.Reason + ")");
    return CompletedFuture(true);
  }
  return ContinueOn(this, SendAsync(*decision.Plan, label),
                    [this, label](const std::optional<std::string>& error) {
                      if (error) Notify("Cobertura real: el " + label + " no salió: " + *error);
                      return true;
                    });
}

// Folds a throw from the route and a failed future into one error text. An absent result means the
// order was sent, not that it was filled.
QFuture<std::optional<std::string>> HedgeStrategyManager::SendAsync(const HedgeOrderPlan& plan,
                                                                    const std::string& label) {
  QFuture<Order> sending;
  try {
    sending = route_->SendAsync(plan);
  } catch (...) {
    sending = FailedFuture<Order>(std::current_exception());
  }
  return ContinueOn(
      this, sending, [this, plan, label](QFuture<Order> done) -> std::optional<std::string> {
        Order order;
        try {
          done.waitForFinished();
          order = done.result();
        } catch (...) {
          return CurrentFailure();
        }
        // Each order sent starts a new wait for WatchSlowOrders and permits a new warning.
        working_since_ = clock_();
        slow_warning_given_ = false;
        // The price comes from the returned order, because the route rounds the plan's price to a
        // tick.
        Notify("Cobertura real: enviada la orden de " + label + ": " +
               (plan.Side == Side::Sell ? "Sell" : "Buy") + " " + std::to_string(plan.Contracts) +
               " MES limit " + Format(order.Price) + " (#" + std::to_string(order.OrderId) + ")");
        return std::nullopt;
      });
}

// Closes by hand, even with real orders off. It waits at the same gate as the batches, so it can't
// cancel or send in the middle of one. The result is absent when the closing order was sent or a
// pending entry was cancelled, and otherwise holds the reason.
QFuture<std::optional<std::string>> HedgeStrategyManager::CloseRealAsync() {
  using Outcome = std::optional<std::string>;
  if (!route_) return CompletedFuture<Outcome>(std::string("no hay ruta de órdenes"));
  return ContinueOn(this, send_gate_.EnterAsync(),
                    [this]() -> QFuture<Outcome> {
                      auto permit = TakePermit();
                      const HedgeRouteState state = route_->State();
                      // Returning here destroys the only permit, which leaves the gate.
                      if (!state.CanSend) return CompletedFuture<Outcome>(state.Problem);
                      return ContinueOn(
                                 this, route_->CancelWorkingAsync(this),
                                 [this, state, permit](QFuture<int32_t> done) -> QFuture<Outcome> {
                                   int32_t cancelled = 0;
                                   try {
                                     done.waitForFinished();
                                     cancelled = done.result();
                                   } catch (...) {
                                     permit->Release();
                                     return CompletedFuture<Outcome>(
                                         "no se pudo cancelar la orden de cobertura pendiente: " +
                                         CurrentFailure());
                                   }
                                   // As in TradeExit, the open contracts are read only after the
                                   // cancel has finished.
                                   const HedgeOrderDecision decision = HedgeOrders::ForExit(
                                       ActiveBookFor(state).OpenContracts(), settings_,
                                       state.MaxQuantity, state.Ask, state.TickSize);
                                   if (!decision.Plan) {
                                     permit->Release();
                                     // Cancelling a pending entry counts as closing.
                                     return CompletedFuture<Outcome>(
                                         cancelled == 0 ? Outcome(decision.Reason) : std::nullopt);
                                   }
                                   // The permit is kept until the send has finished, so no batch
                                   // can slip in between this decision and its order.
                                   return ContinueOn(this,
                                                     SendAsync(*decision.Plan, "cierre manual"),
                                                     [permit](const Outcome& outcome) {
                                                       permit->Release();
                                                       return outcome;
                                                     });
                                 })
                          .unwrap();
                    })
      .unwrap();
}

void HedgeStrategyManager::OnExecution(const ExecutionReport& report) {
  // The session at the moment of the fill decides which book takes it; without a route it is the
  // real one.
  const std::optional<HedgeRouteState> state =
      route_ ? std::optional(route_->State()) : std::nullopt;
  const bool simulated = state && state->IsSimulated;
  HedgeRealBook& book = ActiveBookFor(state);
  // Paper sessions number their fills afresh ("SIM-1", ...) and report each once: a repeat check
  // would drop the fills of every paper session after the first.
  if (!book.Apply(report, !simulated)) return;
  // Only the real book is written, straight after each fill it accepts. A failed save is told but
  // does not undo the fill in memory.
  if (!simulated && real_state_store_) {
    if (const std::optional<std::string> failure = SaveRealState()) {
      Notify("Cobertura real: no se pudo guardar hedge-real.json: " + *failure);
    }
  }
  Notify("Cobertura real: ejecutado " +
         std::string(report.Side == Side::Sell ? "vendidas" : "compradas") + " " +
         std::to_string(report.Quantity) + " MES a " + Format(report.Price) +
         " · cobertura abierta: " + std::to_string(book.OpenContracts()) + " MES");
  // A fill restarts the wait, so the rest of a partly filled order gets the full time again before
  // a warning.
  working_since_.reset();
  slow_warning_given_ = false;
  emit Changed();
}

// Gives the failure text, or nothing when saved or when there is no store. OnExecution notifies
// the failure, while the retry in Tick ignores the text and stays silent.
std::optional<std::string> HedgeStrategyManager::SaveRealState() {
  if (!real_state_store_) return std::nullopt;
  try {
    real_state_store_->Save(real_book_.State());
  } catch (...) {
    // A restart must not forget contracts the user may not know of: saved again every tick.
    real_state_unsaved_ = true;
    return CurrentFailure();
  }
  real_state_unsaved_ = false;
  return std::nullopt;
}

// Only warns; it never moves, cancels or resends an order. The warning comes once per wait, and a
// new send, a fill or an empty list of working orders ends that wait.
void HedgeStrategyManager::WatchSlowOrders() {
  if (!route_ || !real_orders_) return;
  if (route_->WorkingOrders().empty()) {
    working_since_.reset();
    slow_warning_given_ = false;
    return;
  }
  const double now = clock_();
  // An order found working without a known start, for instance after a partial fill, is timed from
  // this tick.
  if (!working_since_) working_since_ = now;
  if (slow_warning_given_) return;
  if (now - *working_since_ >= SlowOrderSeconds) {
    slow_warning_given_ = true;
    Notify(
        "Cobertura real: la orden lleva más de 20 segundos sin ejecutarse. Muévela o cancélala "
        "desde el panel de operativa; no se reenvía sola.");
  }
}

}  // namespace vc::core
