/*
 * Runs an automatic entry strategy on a timer. A tick starts an evaluation unless one is still
 * going; it checks chart, session, symbol, opening hours and daily loss, cancels idle entries,
 * then plans and sends limit entries. Plans wait in queue_ until they are sent, go stale or are
 * passed by the price, and sent entries stay in placed_ until they are cancelled or no longer
 * found among the orders. The steps are chained futures and a stop can arrive between them, which
 * is why running_ is checked again after waits. A stop halts first, lets the evaluation in flight
 * finish, then cancels what was placed.
 */
#include "core/strategies/StrongObStrategyManager.h"

#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "core/marketdata/PriceMath.h"
#include "core/strategies/OrderCapacity.h"
#include "core/strategies/RangePlanner.h"
#include "core/strategies/StrongObPlanner.h"
#include "core/trading/SessionFutures.h"
#include "core/util/ContinueOn.h"
#include "core/util/ExceptionText.h"
#include "core/util/NumberFormat.h"

namespace vc::core {
namespace {

// How long a placed entry may be missing from the order list before it is dropped from placed_.
constexpr int64_t PruneAfterMs = 10'000;
// The pause after one entry was cancelled to make room, so that full capacity does not cancel
// another on the next tick.
constexpr int64_t RoomBlockMs = 3'000;
constexpr int32_t PlanningCandles = 400;
// Counted in closed candles since the plan's confirmation, not since it was queued.
constexpr int32_t MaxQueuedAgeCandles = 2;

const std::string kOutOfSession = "Fuera de sesión";

// The four-iterator std::equal gives false for different lengths. The casts are needed because
// tolower is undefined for negative char values.
bool SameSymbolIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string SideText(Side side) { return side == Side::Buy ? "Buy" : "Sell"; }

std::string Price2(double price) { return NumberFormat::Fixed(price, 2); }

// Used when the constructor gets no planner. Only the ranges key picks the range planner; other
// keys fall to Strong OB, whose block settings come from the chart when it offers them.
std::vector<EntryPlan> DefaultPlanner(std::span<const FootprintCandle> candles,
                                      const StrategyChart& chart,
                                      const AutoStrategySettings& settings, double tick,
                                      std::optional<double> last_price) {
  if (settings.Strategy == AutoStrategySettings::RangesKey) {
    return RangePlanner::Plan(candles, settings.Ranges.value_or(RangeStrategySettings{}), tick,
                              last_price);
  }
  const StrongObSettings ob =
      chart.StrongObSettings ? chart.StrongObSettings() : StrongObSettings{};
  return StrongObPlanner::Plan(candles, ob, settings, tick, last_price);
}

}  // namespace

// An empty clock or fast mode gets a working default, so both are called without a check, while
// the chart, funds, notifier and settings callbacks may stay empty and are tested at each use.
// evaluation_ and stopping_ start completed so that a stop before the first tick has something to
// chain on.
StrongObStrategyManager::StrongObStrategyManager(const AutoStrategySettings& settings,
                                                 ChartProvider chart_provider,
                                                 FundsProvider funds_provider, Notifier notifier,
                                                 SettingsChanged settings_changed, Clock clock,
                                                 FastMode fast_mode, Planner planner,
                                                 QObject* parent)
    : QObject(parent),
      settings_(settings.Normalized()),
      chart_provider_(std::move(chart_provider)),
      funds_provider_(std::move(funds_provider)),
      notifier_(std::move(notifier)),
      settings_changed_(std::move(settings_changed)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })),
      fast_mode_(fast_mode ? std::move(fast_mode) : FastMode([] { return false; })),
      planner_(planner ? std::move(planner) : Planner(DefaultPlanner)),
      evaluation_(CompletedFuture()),
      stopping_(CompletedFuture()) {
  timer_.setInterval(SlowIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &StrongObStrategyManager::Tick);
}

std::string StrongObStrategyManager::DisplayName() const {
  return IsRanges() ? "Rangos y rupturas" : "Strong OB";
}

bool StrongObStrategyManager::IsRanges() const {
  return settings_.Strategy == AutoStrategySettings::RangesKey;
}

std::string StrongObStrategyManager::Summary() const {
  const std::string contracts = std::to_string(settings_.Contracts) + " ct";
  if (IsRanges()) return DisplayName() + " · " + contracts;
  std::string ratio = NumberFormat::Custom(settings_.RiskReward, "0.##");
  const std::string point = QLocale().decimalPoint().toStdString();
  if (const size_t dot = ratio.find('.'); dot != std::string::npos) ratio.replace(dot, 1, point);
  return DisplayName() + " · " + ratio + "R · " + contracts;
}

int32_t StrongObStrategyManager::Capacity() const {
  return OrderCapacity::Total(settings_, funds_provider_ ? funds_provider_() : std::nullopt,
                              static_cast<int32_t>(placed_.size()));
}

// The queue and the placed entries are kept; the steps read settings_ when they run, so a change
// also reaches an evaluation in flight.
void StrongObStrategyManager::Update(const AutoStrategySettings& settings) {
  settings_ = settings.Normalized();
  if (settings_changed_) settings_changed_(settings_);
  emit Changed();
}

void StrongObStrategyManager::Play() {
  if (running_) return;
  running_ = true;
  // Forces planning on the first evaluation even if no candle has closed since the last run.
  last_planned_candle_ = -1;
  timer_.start();
  SetStatus("En marcha");
  Notify("Estrategia " + DisplayName() + " en marcha");
  emit Changed();
}

// Halt comes before the wait: with running_ false, the evaluation in flight sends no further
// entries, and the cancels start only once it has ended.
QFuture<void> StrongObStrategyManager::StopAsync(const std::string& reason) {
  // A removal right after a stop must not drop the cancels that stop still has to make.
  if (!running_) return Settled();
  Halt();
  // The entries the evaluation in flight still places are cancelled with the others.
  stopping_ =
      ContinueOn(this, evaluation_, [this, reason] { return CancelAndReport(reason); }).unwrap();
  return stopping_;
}

// Stops planning and placing but starts no cancels, so entries already sent are left working.
QFuture<void> StrongObStrategyManager::StopEvaluatingAsync() {
  Halt();
  return Settled();
}

// The stop used inside an evaluation. It must not wait on evaluation_ as StopAsync does, because
// that future completes only after this one and neither would ever finish.
QFuture<void> StrongObStrategyManager::StopFromEvaluation(const std::string& reason) {
  if (!running_) return CompletedFuture();
  Halt();
  return CancelAndReport(reason);
}

// Leaves placed_ alone, since the cancels that may follow need it.
void StrongObStrategyManager::Halt() {
  running_ = false;
  timer_.stop();
  ClearQueue();
}

// The status and the notice come after the cancels, so "Parada" is shown once they have been dealt
// with.
QFuture<void> StrongObStrategyManager::CancelAndReport(const std::string& reason) {
  return ContinueOn(this, CancelAllPending(), [this, reason] {
    SetStatus("Parada");
    Notify("Estrategia " + DisplayName() + " " + reason);
    emit Changed();
  });
}

// stopping_ is read after the evaluation has ended, not when this is called, so a stop begun in
// the meantime is waited for as well.
QFuture<void> StrongObStrategyManager::Settled() {
  return ContinueOn(this, evaluation_, [this] { return stopping_; }).unwrap();
}

// Forgets entries without cancelling them. Clearing day_ makes the next evaluation count as the
// first, which does not start a new ledger day.
void StrongObStrategyManager::ResetForReplay() {
  queue_.clear();
  placed_.clear();
  ledger_ = StrategyLedger{};
  guard_ = OrderGuard{};
  day_.reset();
  last_planned_candle_ = -1;
  emit Changed();
}

void StrongObStrategyManager::SetStatus(const std::string& text) {
  // Evaluations set the same text again and again; Changed goes out only when it differs.
  if (status_ == text) return;
  status_ = text;
  emit Changed();
}

// Fills of manual orders or of another strategy carry a different key and must not count towards
// this strategy's daily loss.
void StrongObStrategyManager::OnExecution(const ExecutionReport& report) {
  if (report.StrategyKey != settings_.Strategy) return;
  // The ledger takes the time in seconds, with the milliseconds kept as the fraction.
  ledger_.RecordFill(report.Side, report.Quantity, report.Price,
                     static_cast<double>(report.Time.toMSecsSinceEpoch()) / 1000.0);
  emit Changed();
}

void StrongObStrategyManager::UnsubscribePanels() {
  for (const auto& [panel, connection] : panels_seen_) disconnect(connection);
  panels_seen_.clear();
}

// evaluating_ keeps evaluations from overlapping: sends and cancels may outlast the interval, and
// a second run would work on the same queue and placed entries.
void StrongObStrategyManager::Tick() {
  timer_.setInterval(fast_mode_() ? FastIntervalMs : SlowIntervalMs);
  if (!running_ || evaluating_) return;
  evaluating_ = true;
  // Ids are needed only while the order list read at the start of an evaluation may lack them; the
  // next evaluation reads a new list.
  answered_ids_.clear();
  QFuture<void> evaluation;
  try {
    evaluation = Evaluate();
  } catch (...) {
    // An exception thrown before the first wait takes the same path as a later failure, so
    // evaluating_ is reset in both cases and the timer can go on.
    evaluation = FailedFuture(std::current_exception());
  }
  evaluation_ = ContinueOn(this, evaluation, [this](QFuture<void> done) {
    evaluating_ = false;
    try {
      // Waiting on the finished future rethrows its exception, which becomes the status text; the
      // strategy itself keeps running.
      done.waitForFinished();
    } catch (...) {
      SetStatus("Error: " + ExceptionMessage(std::current_exception()));
    }
  });
}

// The checks run in order and the first that fails sets the status and ends the evaluation. Past
// the session check panel is not null, since the session came from it.
QFuture<void> StrongObStrategyManager::Evaluate() {
  const std::optional<StrategyChart> chart = chart_provider_ ? chart_provider_() : std::nullopt;
  if (!chart) {
    SetStatus("Este gráfico no tiene operativa");
    return CompletedFuture();
  }
  const ChartSnapshotPtr snapshot = chart->Snapshot ? chart->Snapshot() : nullptr;
  IStrategyTradingPort* panel = chart->Trading;
  // Done before the other checks so that fills still reach the ledger while, say, sending is
  // switched off.
  if (panel) Subscribe(panel);
  if (!snapshot || snapshot->Candles.empty()) {
    SetStatus("Esperando velas del gráfico");
    return CompletedFuture();
  }
  const std::shared_ptr<ITradingSession> session = panel ? panel->Session() : nullptr;
  if (!session) {
    SetStatus("Sin sesión de trading: conecta con IBKR o usa la simulada");
    return CompletedFuture();
  }
  if (!session->Armed()) {
    SetStatus("El envío de órdenes está desactivado (panel de operativa, T)");
    return CompletedFuture();
  }
  const std::string chart_symbol = snapshot->Instrument->TradeInstrument().Symbol;
  const InstrumentPtr traded = session->TradeInstrument();
  if (!SameSymbolIgnoringCase(chart_symbol, traded->Symbol)) {
    SetStatus("El gráfico opera " + chart_symbol + " y la cuenta opera " + traded->Symbol);
    return CompletedFuture();
  }
  point_value_ = traded->PointValue;
  tick_size_ = traded->TickSize;
  const int64_t now = NowMillis();
  const int32_t closed = snapshot->Candles.ClosedCount();
  // Indexes count closed candles only; the candle still forming is never a reference for age or
  // confirmation.
  const int32_t last_index = closed - 1;

  const int64_t day = madrid_.Day(now);
  if (day_ != day) {
    // The daily loss limit counts the Madrid trading day, like the guard's zones; the first
    // evaluation keeps what the ledger already holds.
    if (day_) ledger_.StartNewDay();
    day_ = day;
    guard_.NewDay();
  }

  const std::optional<TradingSnapshot> latest = session->Latest();
  const OrderList orders = latest && latest->Orders ? latest->Orders : EmptyOrderList();
  // A new order may take a moment to show up in the list, hence the delay. An entry sent at
  // 12:00:00 that matches no order is kept up to 12:00:10 and dropped after that, which frees its
  // place in the capacity.
  std::erase_if(placed_, [&](const Placed& entry) {
    return now - entry.PlacedAt.toMSecsSinceEpoch() > PruneAfterMs && !FindOrder(entry, orders);
  });

  if (!madrid_.IsOpen(settings_, now)) {
    QFuture<void> cancelling = CompletedFuture();
    // The guard decides whether the cancels may go out now; if it refuses, the entries stay in
    // placed_ and the next evaluation asks again.
    if (!placed_.empty() && guard_.TryCancelAll(settings_, last_index, now)) {
      cancelling = CancelAllPending();
    }
    return ContinueOn(this, cancelling, [this] {
      ClearQueue();
      SetStatus(kOutOfSession);
    });
  }
  // Checked before the loss limit, so that cancelling and closing are not started again while the
  // hard stop holds.
  if (guard_.HardStopped()) {
    SetStatus("Parada por la pérdida diaria");
    return CompletedFuture();
  }
  if (ledger_.DailyLimitBreached(settings_.DailyLossLimit, point_value_)) {
    // Engaged before the first wait. The order then matters: pending entries are cancelled first
    // so that none can fill and open a position after the close.
    guard_.EngageHardStop();
    QFuture<void> closed = ContinueOn(this, CancelAllPending(), [panel] {
                             return panel->CloseAllAsync(false);
                           }).unwrap();
    return ContinueOn(this, closed,
                      [this] { return StopFromEvaluation("parada: alcanzada la pérdida diaria"); })
        .unwrap();
  }
  // The continuations may run after this method has returned, so they hold their own copy of the
  // chart.
  const StrategyChart chart_copy = *chart;
  return ContinueOn(this, Expire(panel, last_index, now, orders),
                    [this, chart_copy, snapshot, panel, orders, closed, now] {
                      return Proceed(chart_copy, snapshot, panel, orders, closed, now);
                    })
      .unwrap();
}

QFuture<void> StrongObStrategyManager::Proceed(const StrategyChart& chart,
                                               const ChartSnapshotPtr& snapshot,
                                               IStrategyTradingPort* panel, OrderList orders,
                                               int32_t closed, int64_t now) {
  // Stopped while expiring: no planning, no placing.
  if (!running_) return CompletedFuture();
  const int32_t last_index = closed - 1;
  // Plans are made once per closed candle. Ticks in between only retry what is already queued.
  if (closed != last_planned_candle_) {
    last_planned_candle_ = closed;
    CollectPlans(chart, *snapshot, closed);
  }
  // Runs after collecting, so old plans among the new ones go too. A plan confirmed on candle 100
  // is kept while the last index is 102 and dropped at 103.
  std::erase_if(queue_, [&](const EntryPlan& plan) {
    return last_index - plan.ConfirmedIndex > MaxQueuedAgeCandles;
  });
  return ContinueOn(
      this, PlaceQueued(panel, last_index, now, std::move(orders), snapshot->LastPrice), [this] {
        // A stop during placing has its own status, which must not be overwritten with "En
        // marcha".
        if (!running_) return;
        SetStatus(queue_.empty() ? std::string("En marcha")
                                 : "En marcha · " + std::to_string(queue_.size()) +
                                       " señal(es) esperando sitio");
      });
}

// Gives the planner the newest closed candles and queues those plans whose zone is neither queued
// nor placed. A zone already queued keeps its first plan, even if the planner now gives other
// prices.
void StrongObStrategyManager::CollectPlans(const StrategyChart& chart,
                                           const ChartSnapshot& snapshot, int32_t closed) {
  const int32_t first = std::max(0, closed - PlanningCandles);
  std::vector<FootprintCandle> candles;
  candles.reserve(static_cast<size_t>(closed - first));
  for (int32_t index = first; index < closed; ++index) {
    const FrozenCandle& candle = snapshot.Candles[index];
    // Only the open time, the four prices and the tick size are carried over.
    candles.emplace_back(candle.OpenTime, candle.Open, candle.High, candle.Low, candle.Close,
                         candle.TickSize);
  }
  const std::vector<EntryPlan> plans =
      planner_(candles, chart, settings_, tick_size_, snapshot.LastPrice);
  for (const EntryPlan& plan : plans) {
    // Looks at the queue as it grows, so two plans for one zone in the same batch give one entry.
    const bool queued = std::any_of(queue_.begin(), queue_.end(), [&](const EntryPlan& other) {
      return other.ZoneKey == plan.ZoneKey;
    });
    const bool placed = std::any_of(placed_.begin(), placed_.end(), [&](const Placed& entry) {
      return entry.ZoneKey == plan.ZoneKey;
    });
    if (queued || placed) continue;
    EntryPlan shifted = plan;
    // The planner counts from the start of its window. With 1000 closed candles the window starts
    // at 600, so its index 398 becomes 998 and can be compared with last_index.
    shifted.ConfirmedIndex += first;
    queue_.push_back(std::move(shifted));
  }
}

QFuture<void> StrongObStrategyManager::PlaceQueued(IStrategyTradingPort* panel, int32_t last_index,
                                                   int64_t now, OrderList orders,
                                                   std::optional<double> last_price) {
  // A copy, because PlaceOne removes plans from queue_ while the steps walk through this list.
  auto plans = std::make_shared<const std::vector<EntryPlan>>(queue_);
  auto step = std::make_shared<std::function<QFuture<void>(size_t)>>();
  // The continuation holds the step function only while placing goes on.
  *step = [this, panel, last_index, now, orders, last_price, plans,
           weak = std::weak_ptr(step)](size_t index) -> QFuture<void> {
    if (index >= plans->size()) return CompletedFuture();
    return ContinueOn(this, PlaceOne(panel, (*plans)[index], last_index, now, orders, last_price),
                      [index, next = weak.lock()](bool go_on) {
                        return go_on ? (*next)(index + 1) : CompletedFuture();
                      })
        .unwrap();
  };
  return ContinueOn(this, (*step)(0), [step] {});
}

// The result says whether to try the next plan: true after a plan was sent or dropped, false when
// the round must end.
QFuture<bool> StrongObStrategyManager::PlaceOne(IStrategyTradingPort* panel, const EntryPlan& plan,
                                                int32_t last_index, int64_t now, OrderList orders,
                                                std::optional<double> last_price) {
  if (!running_) return CompletedFuture(false);
  // The price has reached or passed the entry, so the limit would fill at once. A buy at 100.25 is
  // dropped with the last trade at 100.25 or lower.
  if (last_price &&
      (plan.Side == Side::Buy ? *last_price <= plan.Entry : *last_price >= plan.Entry)) {
    RemoveFromQueue(plan);
    return CompletedFuture(true);
  }
  const int32_t live = static_cast<int32_t>(placed_.size());
  if (OrderCapacity::Additional(settings_, funds_provider_ ? funds_provider_() : std::nullopt,
                                live) == 0) {
    // The round ends here even when room was made; the plan stays queued for a later evaluation,
    // which counts the capacity again.
    return ContinueOn(this, MakeRoom(panel, std::move(orders), now), [] { return false; });
  }
  switch (guard_.TryPlace(settings_, plan.ZoneKey, last_index, live, now)) {
    case GuardVerdict::Allowed:
      return Send(panel, plan, last_index);
    case GuardVerdict::ZoneAlreadyUsed:
      RemoveFromQueue(plan);
      return CompletedFuture(true);
    // Other refusals leave the plan queued, to be tried again until it goes stale.
    default:
      return CompletedFuture(false);
  }
}

// The plan leaves the queue once an answer arrives, whether accepted or refused, so a refused
// entry is reported once and not sent again. Only an accepted one joins placed_.
QFuture<bool> StrongObStrategyManager::Send(IStrategyTradingPort* panel, const EntryPlan& plan,
                                            int32_t last_index) {
  QFuture<StrategyEntryResult> sending;
  try {
    sending =
        panel->PlaceStrategyEntryAsync(settings_.Strategy.value_or(""), plan.Side, OrderKind::Limit,
                                       plan.Entry, plan.Stop, plan.Target, settings_.Contracts);
  } catch (...) {
    sending = FailedFuture<StrategyEntryResult>(std::current_exception());
  }
  return ContinueOn(this, sending, [this, plan, last_index](QFuture<StrategyEntryResult> done) {
    StrategyEntryResult result;
    try {
      result = done.result();
    } catch (...) {
      // The plan stays queued; its zone is used, so the next attempt drops it.
      guard_.PlaceFinished();
      throw;
    }
    RemoveFromQueue(plan);
    // The order list of this evaluation was read before the send and cannot contain this order;
    // the id lets OrderToCancel reach it all the same.
    if (result.Ok && result.OrderId != 0) answered_ids_.push_back(result.OrderId);
    if (!result.Ok) {
      Notify(DisplayName() + ": no se pudo colocar la entrada (" + result.Error.value_or("") + ")");
    } else {
      placed_.push_back(
          Placed{plan.ZoneKey, plan.Side, plan.Entry, last_index, clock_(), result.OrderId});
      Notify(DisplayName() + ": " + SideText(plan.Side) + " limit @ " + Price2(plan.Entry) +
             " · stop " + Price2(plan.Stop) + " · objetivo " + Price2(plan.Target));
      emit Changed();
    }
    // Closes what TryPlace allowed. The failure path above does the same before it rethrows.
    guard_.PlaceFinished();
    // A stop that came while the send was out ends the placing; the entry is its to cancel.
    return running_;
  });
}

// Cancels the entry placed on the earliest candle. It does nothing during the pause after the last
// such cancel or when there is no entry to give up.
QFuture<void> StrongObStrategyManager::MakeRoom(IStrategyTradingPort* panel, OrderList orders,
                                                int64_t now) {
  if (now < room_blocked_until_ || placed_.empty()) return CompletedFuture();
  // Copied, since forgetting the entry erases it from placed_.
  const Placed oldest =
      *OrderCapacity::Oldest(placed_, [](const Placed& entry) { return entry.PlacedCandle; });
  return ContinueOn(
      this, CancelAndForget(panel, oldest, OrderToCancel(oldest, orders)), [this, oldest, now] {
        guard_.NoteCancel(settings_, now);
        room_blocked_until_ = now + RoomBlockMs;
        Notify(DisplayName() + ": sin sitio para otra orden, cancelada la más antigua (" +
               SideText(oldest.Side) + " @ " + Price2(oldest.Entry) + ")");
        emit Changed();
      });
}

// Cancels entries that have waited too long, one after another. With MaxIdleCandles 5, an entry
// placed at index 200 expires when the last index is 205.
QFuture<void> StrongObStrategyManager::Expire(IStrategyTradingPort* panel, int32_t last_index,
                                              int64_t now, OrderList orders) {
  // Collected first, because each cancel erases from placed_ and would upset a loop over it.
  std::vector<Placed> expired;
  for (const Placed& entry : placed_) {
    if (last_index - entry.PlacedCandle >= settings_.MaxIdleCandles) expired.push_back(entry);
  }
  QFuture<void> chain = CompletedFuture();
  for (const Placed& entry : expired) {
    chain =
        ContinueOn(this, chain, [this, panel, entry, order_id = OrderToCancel(entry, orders), now] {
          return ContinueOn(this, CancelAndForget(panel, entry, order_id),
                            [this, now] { guard_.NoteCancel(settings_, now); });
        }).unwrap();
  }
  return chain;
}

// Asks for the chart and the orders again instead of using those of the evaluation, as it also
// runs from a stop that may come later.
QFuture<void> StrongObStrategyManager::CancelAllPending() {
  const std::optional<StrategyChart> chart = chart_provider_ ? chart_provider_() : std::nullopt;
  IStrategyTradingPort* panel = chart ? chart->Trading : nullptr;
  std::optional<TradingSnapshot> latest;
  if (panel && panel->Session()) latest = panel->Session()->Latest();
  const OrderList orders = latest && latest->Orders ? latest->Orders : EmptyOrderList();
  QFuture<void> chain = CompletedFuture();
  for (const Placed& entry : std::vector<Placed>(placed_)) {
    chain = ContinueOn(this, chain, [this, panel, entry, order_id = OrderToCancel(entry, orders)] {
              return CancelAndForget(panel, entry, order_id);
            }).unwrap();
  }
  return ContinueOn(this, chain, [this] {
    // Entries were forgotten one by one; this also clears what was not in the copy. The guard is
    // told once for the whole batch, unlike in Expire.
    placed_.clear();
    guard_.NoteCancel(settings_, NowMillis());
    emit Changed();
  });
}

// Without a panel or an order id there is nothing to send, and the entry is just forgotten. The
// continuation takes the future itself, so it runs after a failed cancel too.
QFuture<void> StrongObStrategyManager::CancelAndForget(IStrategyTradingPort* panel,
                                                       const Placed& entry,
                                                       std::optional<int32_t> order_id) {
  QFuture<std::optional<std::string>> cancelling = CompletedFuture(std::optional<std::string>());
  if (panel && order_id) {
    try {
      cancelling = panel->CancelStrategyEntryAsync(*order_id);
    } catch (...) {
      cancelling = FailedFuture<std::optional<std::string>>(std::current_exception());
    }
  }
  // A cancel's error is of no use here: the entry is forgotten anyway.
  return ContinueOn(this, cancelling,
                    [this, entry](QFuture<std::optional<std::string>>) { Forget(entry); });
}

// An entry with an id matches by that id alone. Side and price serve only for an entry whose id is
// 0, where the first fitting limit order wins.
std::optional<int32_t> StrongObStrategyManager::FindOrder(const Placed& entry,
                                                          const OrderList& orders) const {
  if (!orders) return std::nullopt;
  for (const Order& order : *orders) {
    if (order.External || order.IsProtective || order.Kind != OrderKind::Limit) continue;
    if (entry.OrderId != 0) {
      if (order.OrderId == entry.OrderId) return order.OrderId;
      continue;
    }
    if (order.Side != entry.Side) continue;
    // Whole ticks are compared so that tiny differences between two doubles do not hide a match.
    const bool same_price = tick_size_ > 0 ? PriceMath::PriceToTicks(order.Price, tick_size_) ==
                                                 PriceMath::PriceToTicks(entry.Entry, tick_size_)
                                           : order.Price == entry.Entry;
    if (same_price) return order.OrderId;
  }
  return std::nullopt;
}

// A listed order comes first; otherwise only an id answered during this evaluation is used. An
// older id missing from the list gives none, and no cancel is sent for it.
std::optional<int32_t> StrongObStrategyManager::OrderToCancel(const Placed& entry,
                                                              const OrderList& orders) const {
  if (const std::optional<int32_t> found = FindOrder(entry, orders)) return found;
  if (entry.OrderId != 0 &&
      std::ranges::find(answered_ids_, entry.OrderId) != answered_ids_.end()) {
    return entry.OrderId;
  }
  return std::nullopt;
}

// Called on each evaluation but connects a panel once; a second connection would record every fill
// twice in the ledger.
void StrongObStrategyManager::Subscribe(IStrategyTradingPort* panel) {
  // A panel destroyed and replaced by a new one at the same address has dropped the connection.
  if (const auto seen = panels_seen_.find(panel); seen != panels_seen_.end() && seen->second) {
    return;
  }
  panels_seen_[panel] = panel->SubscribeExecutions(
      this, [this](const ExecutionReport& report) { OnExecution(report); });
}

// Compares by value and accepts an entry that is already gone, for instance after a reset while
// its cancel was out.
void StrongObStrategyManager::Forget(const Placed& entry) {
  if (const auto found = std::find(placed_.begin(), placed_.end(), entry); found != placed_.end()) {
    placed_.erase(found);
  }
}

// Callers pass a plan from their own copy, not a reference into queue_, so it stays valid after
// the erase.
void StrongObStrategyManager::RemoveFromQueue(const EntryPlan& plan) {
  if (const auto found = std::find(queue_.begin(), queue_.end(), plan); found != queue_.end()) {
    queue_.erase(found);
  }
}

// Ages, pauses and the trading day all follow the clock given to the constructor, which need not
// be the wall clock.
int64_t StrongObStrategyManager::NowMillis() const { return clock_().toMSecsSinceEpoch(); }

void StrongObStrategyManager::Notify(const std::string& text) const {
  if (notifier_) notifier_(text);
}

void StrongObStrategyManager::ClearQueue() { queue_.clear(); }

}  // namespace vc::core
