/*
 * Turns the stop, target and break-even legs planned for an entry into exit orders and into one
 * break-even watch for the position. A plan is attached under its entry's order id. Each snapshot
 * the session publishes is then run past the plans, and those that come due have their exits sent,
 * each limited to what other exits leave uncovered. Exits on their way but not yet listed are held
 * as tickets, so no later plan covers the same contracts again. When the sending succeeds, the
 * plan's break-even watch becomes the position's, and a periodic check fires it once. Legs dragged
 * on the chart change a plan still waiting or, for the open position, go out as orders.
 */
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/trading/BracketLegs.h"
#include "core/trading/BracketTexts.h"
#include "core/trading/BreakEvenArming.h"
#include "core/trading/BreakEvenRules.h"
#include "core/trading/ExitBudget.h"
#include "core/trading/OrderEntryTexts.h"
#include "core/trading/SessionFutures.h"
#include "core/trading/TradingPanelDisplay.h"
#include "core/util/ContinueOn.h"
#include "core/util/ExceptionText.h"
#include "core/util/MonotonicSeconds.h"

namespace vc::app {

namespace {

// The size is passed on because a string_view need not end in a null character.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Null has two meanings here: there is no snapshot, or the snapshot does not list the order.
const core::Order* FindOrder(const std::optional<core::TradingSnapshot>& snapshot,
                             int32_t order_id) {
  if (!snapshot) return nullptr;
  for (const core::Order& order : *snapshot->Orders) {
    if (order.OrderId == order_id) return &order;
  }
  return nullptr;
}

// Keeps a distance only for a leg that has a price: 20 ticks with a price stay 20, and without one
// the leg gets no distance at all.
std::optional<int32_t> LegTicksOf(const std::optional<double>& price, int32_t ticks) {
  return price ? std::optional(ticks) : std::nullopt;
}

}  // namespace

void TradingPanel::SetPlanClock(std::function<double()> clock) { plan_clock_ = std::move(clock); }

// Every time handed to the plans and to the sent exits comes from here. They compare those times
// with each other, so a caller must not mix in another clock.
double TradingPanel::PlanNow() const {
  return plan_clock_ ? plan_clock_() : core::MonotonicSeconds();
}

void TradingPanel::PlanBracket(const core::Order& entry, const EntryInputs& inputs) {
  const double tick = TickSize();
  core::Bracket plan =
      core::BracketHelpers::DefaultBracket(entry, tick, inputs.StopTicks, inputs.TargetTicks, 0);
  // The trigger lies on the profit side of the entry, as a target does, so it is computed as a
  // target leg with its own number of ticks.
  plan.SetBreakEvenPrice(core::BracketHelpers::DefaultLegPrice(entry, core::BracketLegs::Target,
                                                               tick, inputs.TriggerTicks));
  plan.SetBreakEvenOffsetTicks(inputs.OffsetTicks);
  // Measured again from the fill once the entry has filled: the price it was sent at is only a
  // guess of where a market order fills.
  plan.SetLegTicks(core::BracketLegs::Stop, LegTicksOf(plan.StopPrice(), inputs.StopTicks));
  plan.SetLegTicks(core::BracketLegs::Target, LegTicksOf(plan.TargetPrice(), inputs.TargetTicks));
  plan.SetLegTicks(core::BracketLegs::BreakEven,
                   LegTicksOf(plan.BreakEvenPrice(), inputs.TriggerTicks));
  // The order id is the key by which SetPlanLeg finds the plan again. The time marks when the wait
  // for the entry to be listed begins.
  bracket_plans_.Attach(entry.OrderId, std::move(plan), PlanNow());
}

// Refresh reads only the session's latest snapshot: an entry that appeared and filled between two
// refreshes (a replay fills from its own thread) would never be seen working, and its exits never
// placed. So the plans observe every snapshot the session published, in order.
void TradingPanel::ObservePlans() {
  if (!session_) return;
  for (const core::TradingSnapshot& snapshot : published_.Take(*session_)) {
    ProcessPlans(session_, snapshot);
  }
  // Comes after the snapshots, so that an entry listed in one of them counts as seen before its
  // plan can be dropped.
  DropUnseenPlans();
}

void TradingPanel::ProcessPlans(const std::shared_ptr<core::ITradingSession>& session,
                                const std::optional<core::TradingSnapshot>& snapshot) {
  if (!session || !snapshot) return;
  const double now = PlanNow();
  const std::vector<core::Order>& orders = *snapshot->Orders;
  // Must come before Unlisted is read below: an exit this snapshot already lists would otherwise
  // count twice, once among the orders and once as still on its way.
  sent_exits_.Observe(snapshot->PositionQuantity, orders, now);
  bracket_plans_.Adopt(orders, now);
  std::vector<int32_t> ids;
  ids.reserve(orders.size());
  for (const core::Order& order : orders) ids.push_back(order.OrderId);
  std::vector<core::DuePlan> due = bracket_plans_.Observe(ids, snapshot->PositionQuantity, now);
  // Plans due together share the position, and so do exits sent for an earlier snapshot that
  // the broker does not list yet: each places only what the others have not.
  const std::vector<core::ExitOrder> unlisted = sent_exits_.Unlisted();
  // One budget serves the whole loop. Building it anew for each plan would let two plans due
  // together cover the same contracts.
  core::ExitBudget budget(snapshot->PositionQuantity, orders, unlisted);
  for (core::DuePlan& plan : due) {
    // Without its average price the position keeps the legs as planned.
    if (snapshot->AveragePrice != 0) {
      // Done before Take, so that the exits are built from legs measured off the real fill and not
      // off the price the entry was sent at.
      core::BracketHelpers::MeasureFromFill(plan.Plan, snapshot->AveragePrice, TickSize());
    }
    std::vector<core::ExitOrder> exits = budget.Take(plan.Plan);
    // The future can be dropped because PlaceExitsAsync reports its own failures. Exits of one
    // plan go out one after another, but plans due together do not wait for each other.
    PlaceExitsAsync(session, plan.Plan, std::move(exits));
  }
}

void TradingPanel::DropUnseenPlans() {
  // Runs after each round of snapshots, so it stays silent when nothing was dropped; otherwise it
  // would keep overwriting the message line.
  if (bracket_plans_.DropUnseen(PlanNow()).empty()) return;
  SetMessage(Text(core::BracketTexts::EntryNeverListed));
  emit StateChanged();
}

// Sends the exits in order, then installs the plan's break-even watch. The plan is a reference
// into the caller's list, which is gone before the broker answers, so all that is needed later is
// copied out of it first.
QFuture<void> TradingPanel::PlaceExitsAsync(const std::shared_ptr<core::ITradingSession>& session,
                                            const core::Bracket& plan,
                                            std::vector<core::ExitOrder> exits) {
  // Returns before any ticket is taken: exits that are not sent must not use up room in a later
  // budget.
  if (!session->Armed()) {
    SetMessage(Text(core::BracketTexts::ExitsDisarmed));
    return core::CompletedFuture();
  }
  const std::optional<std::string> key = plan.StrategyKey();
  // Counted as on their way from now on, so that a plan due before the broker lists them leaves
  // them room.
  std::vector<int64_t> tickets;
  tickets.reserve(exits.size());
  for (const core::ExitOrder& exit : exits) tickets.push_back(sent_exits_.Send(exit));
  QFuture<void> chain = core::CompletedFuture();
  for (size_t i = 0; i < exits.size(); ++i) {
    const core::ExitOrder exit = exits[i];
    const int64_t ticket = tickets[i];
    // Each exit waits for the one before it, and unwrap makes the chain wait for the broker's
    // answer and not just for the call. A failure therefore keeps the remaining exits from being
    // sent.
    chain = core::ContinueOn(this, chain, [this, session, exit, key, ticket] {
              const bool protective = exit.Kind == core::OrderKind::Stop;
              return core::ContinueOn(this,
                                      session->PlaceAsync(exit.Side, exit.Kind, exit.Price,
                                                          exit.Quantity, protective, key),
                                      [this, ticket](const core::Order& placed) {
                                        // Ties the ticket to the broker's order id, by which later
                                        // snapshots can show the exit as listed.
                                        sent_exits_.Placed(ticket, placed.OrderId, PlanNow());
                                      });
            }).unwrap();
  }
  // A plan whose legs other exits already cover still protects the position.
  const bool has_legs = !plan.IsEmpty();
  const std::optional<core::BreakEvenWatch> watch =
      core::BreakEvenWatchFactory::WatchFromPlan(plan);
  const std::weak_ptr<core::ITradingSession> weak = session;
  // Runs after success and failure alike. The tickets are settled before the session check, so
  // that none stays behind when the panel has changed session meanwhile.
  return WhenSettled(
      chain, this,
      [this, weak, has_legs, watch, tickets](const QFuture<void>&,
                                             const std::exception_ptr& failure) {
        // The exits never sent after a failure are not on their way.
        for (int64_t ticket : tickets) sent_exits_.Abandon(ticket);
        // A session the panel has let go tells nothing on the current one's message line.
        if (!IsCurrent(weak)) return;
        if (failure) {
          SetMessage(QString::fromStdString(
              core::BracketTexts::ExitsFailed(core::ExceptionMessage(failure))));
          return;
        }
        // Assigned even when empty, so a plan without a watch also clears the one an earlier plan
        // left.
        position_watch_ = watch;
        emit StateChanged();
        SetMessage(Text(has_legs ? core::BracketTexts::ExitsPlaced : core::BracketTexts::NoExits));
      });
}

void TradingPanel::SetPlanLeg(int32_t plan_id, const std::string& leg,
                              std::optional<double> price) {
  if (plan_id == core::BracketLegs::UnknownOrderId) {
    SetPositionLeg(leg, price);
    return;
  }
  // Without a session a move counts as a removal: the leg loses its price.
  if (!session_) price.reset();
  // Rounding first makes the exact comparison below work: with a tick of 0.25 and an entry at
  // 100.25, a line dropped at 100.31 becomes 100.25 and counts as back on its entry.
  if (price) price = RoundToTick(*price);
  const core::Order* entry = session_ ? FindOrder(session_->Latest(), plan_id) : nullptr;
  // Dropped back on its own entry: the chart puts the line back.
  if (price && entry && entry->Price == *price) {
    emit StateChanged();
    return;
  }
  core::Bracket* plan = bracket_plans_.Find(plan_id);
  // The trigger may come back at another price than the one it was dropped at, with a message to
  // show. Without a listed entry there is nothing to measure from, and the rounded price is kept.
  if (leg == core::BracketLegs::BreakEven && price && plan && entry) {
    const core::BreakEvenArming::PlanTrigger trigger = core::BreakEvenArming::ForPlanLeg(
        plan->EntrySide(), entry->Price, *price, plan->BreakEvenOffsetTicks(), TickSize());
    price = trigger.Price;
    if (trigger.Message) SetMessage(QString::fromStdString(*trigger.Message));
  }
  if (plan) plan->SetPrice(leg, price);
  // Sent even when the plan no longer exists, so that the chart redraws from what is really held.
  emit StateChanged();
}

void TradingPanel::SetPositionLeg(const std::string& leg, std::optional<double> price) {
  if (leg == core::BracketLegs::BreakEven) {
    SetPositionBreakEven(price);
  } else if (price) {
    // A placed exit is an order: it is removed through its own line.
    PlacePositionExitFromChartAsync(leg, *price);
  }
}

// Without a price it disarms, even with no session open. With one it needs an open position, and
// does nothing while flat.
void TradingPanel::SetPositionBreakEven(std::optional<double> price) {
  if (!price) {
    position_watch_.reset();
    SetMessage(Text(core::BracketTexts::BreakEvenDisarmed));
    emit StateChanged();
    return;
  }
  if (!session_) return;
  const std::optional<core::TradingSnapshot> latest = session_->Latest();
  if (!latest || latest->PositionQuantity == 0) return;
  const core::BreakEvenArming::PositionTrigger trigger = core::BreakEvenArming::ForPosition(
      latest->PositionQuantity, latest->AveragePrice, RoundToTick(*price),
      controls_.BreakEvenOffset->value(), TickSize());
  // A refused trigger leaves an earlier watch armed; the signal lets the chart draw that one
  // again.
  if (!trigger.Watch) {
    RejectFromChart(trigger.Message);
    emit StateChanged();
    return;
  }
  SetMessage(QString::fromStdString(trigger.Message));
  position_watch_ = trigger.Watch;
  emit StateChanged();
}

void TradingPanel::RejectFromChart(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  SetMessage(shown);
  emit ChartOrderRejected(shown);
}

// Checks from the session down to the runner and stops at the first obstacle. Each refusal is told
// to the chart, except a drop on the average price, which just ends.
QFuture<void> TradingPanel::PlacePositionExitFromChartAsync(const std::string& leg, double price) {
  if (!session_) {
    RejectFromChart(std::string(core::OrderEntryTexts::ChartNoSession));
    return core::CompletedFuture();
  }
  if (!session_->Armed()) {
    RejectFromChart(core::BracketTexts::ExitDisarmed(leg));
    return core::CompletedFuture();
  }
  const std::optional<core::TradingSnapshot> latest = session_->Latest();
  if (!latest || latest->PositionQuantity == 0) {
    RejectFromChart(core::BracketTexts::ExitWithoutPosition(leg));
    return core::CompletedFuture();
  }
  const int32_t position = latest->PositionQuantity;
  const std::vector<std::string> missing =
      core::BracketHelpers::MissingExitLegs(position, *latest->Orders);
  // Only a leg the working orders do not cover yet may be added, so a second drag does not place a
  // second stop or target.
  if (std::find(missing.begin(), missing.end(), leg) == missing.end()) {
    RejectFromChart(core::BracketTexts::ExitAlreadyThere(leg));
    return core::CompletedFuture();
  }
  const double rounded = RoundToTick(price);
  if (rounded == latest->AveragePrice) return core::CompletedFuture();
  const Quote quote = ChartQuote();
  if (const std::optional<std::string> crossed =
          core::BracketHelpers::CrossedExitReason(leg, position, rounded, quote.Bid, quote.Ask)) {
    RejectFromChart(*crossed);
    return core::CompletedFuture();
  }
  // The runner does not start an action while another runs. Asking first lets the refusal name the
  // leg and reach the chart.
  if (runner_->Busy()) {
    RejectFromChart(core::BracketTexts::ExitBusy(leg));
    return core::CompletedFuture();
  }
  const bool is_stop = leg == core::BracketLegs::Stop;
  // The action holds the session and position checked above, so the order goes there even if the
  // panel changes session meanwhile.
  const std::shared_ptr<core::ITradingSession> session = session_;
  return runner_->RunAsync(
      [session, position, is_stop, rounded] {
        // The position is signed and the order quantity is not: for -3 the exit is for 3
        // contracts, on the side that closes a short. A stop goes out as a protective stop order,
        // the other leg as a limit.
        return session
            ->PlaceAsync(core::ExitSideOf(position),
                         is_stop ? core::OrderKind::Stop : core::OrderKind::Limit, rounded,
                         std::abs(position), is_stop, std::nullopt)
            .then(QtFuture::Launch::Sync, [](const core::Order&) {});
      },
      QString::fromStdString(core::BracketTexts::ExitPlaced(leg, rounded)),
      [this, leg](const std::exception_ptr& failure) {
        emit ChartOrderRejected(QString::fromStdString(
            core::BracketTexts::ExitFailed(leg, core::ExceptionMessage(failure))));
      });
}

void TradingPanel::CheckBreakEvenWatch() {
  if (!position_watch_ || !session_) return;
  const std::optional<core::TradingSnapshot> latest = session_->Latest();
  if (!latest || latest->PositionQuantity == 0) {
    position_watch_.reset();
    emit StateChanged();
    return;
  }
  const Quote quote = ChartQuote();
  // A disarmed session or a running action puts it off to a later second.
  if (!position_watch_->IsReached(quote.Bid, quote.Ask) || !session_->Armed() || runner_->Busy()) {
    return;
  }
  // The offset is copied and the watch cleared before the stop is moved, so that the next second
  // does not fire it again.
  const int32_t offset = position_watch_->OffsetTicks;
  position_watch_.reset();
  emit StateChanged();
  BreakEvenAsync(offset);
}

std::optional<std::string> TradingPanel::BracketOffsetError() const {
  if (!controls_.BracketSwitch->isChecked()) return std::nullopt;
  return core::BreakEvenRules::OffsetError(controls_.BreakEvenTrigger->value(),
                                           controls_.BreakEvenOffset->value());
}

// Colours both boxes, since the error concerns the trigger and the offset as a pair, and shows it
// on the message line. Without an error it undoes both.
void TradingPanel::ShowOffsetError(const std::optional<std::string>& error) {
  const QString sheet = error
                            ? QStringLiteral("QSpinBox { color: %1; }")
                                  .arg(CssColour(DialogKit::Color(Text(core::PanelColours::Loss))))
                            : QString();
  // Setting a style sheet makes Qt restyle the widget, so it is done only when the sheet changes.
  for (QSpinBox* box : {controls_.BreakEvenOffset, controls_.BreakEvenTrigger}) {
    if (box->styleSheet() != sheet) box->setStyleSheet(sheet);
  }
  if (error) {
    shown_offset_error_ = QString::fromStdString(*error);
    SetMessage(*shown_offset_error_);
  } else if (shown_offset_error_) {
    // Clears the line only if it still shows this error; a newer message stays.
    if (controls_.MessageLine->text() == *shown_offset_error_) SetMessage(QString());
    shown_offset_error_.reset();
  }
}

void TradingPanel::DiscardAllPlans() {
  std::vector<int32_t> ids;
  // The ids are collected first because Discard changes the collection being walked. Orders
  // already sent are not cancelled here, only forgotten.
  for (const auto& [id, plan] : bracket_plans_.Plans()) ids.push_back(id);
  for (int32_t id : ids) bracket_plans_.Discard(id);
  sent_exits_.Clear();
  position_watch_.reset();
  emit StateChanged();
}

}  // namespace vc::app
