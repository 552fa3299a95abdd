/*
 * Turns buttons, hotkeys, chart gestures and strategy calls into orders, cancels and closes on the
 * panel's session. Manual entries check their conditions, read the quote and the controls, and
 * meet in RunEntryAsync, which places the order and then plans its bracket. Manual actions go
 * through RunAsync or the runner's RunWhenFreeAsync, the latter for cancels and close-alls that
 * must wait instead of being refused; strategy entries and their cancels call the session
 * directly. The asynchronous steps capture the session they began with, since session_ may be
 * replaced before they finish.
 */
#include <QPointer>
#include <memory>
#include <utility>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/marketdata/PriceMath.h"
#include "core/trading/BracketLegs.h"
#include "core/trading/BreakEvenResult.h"
#include "core/trading/OrderEntryRules.h"
#include "core/trading/OrderEntryTexts.h"
#include "core/trading/SessionFutures.h"
#include "core/util/ContinueOn.h"
#include "core/util/ExceptionText.h"

namespace vc::app {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Awaits each cancel in turn; the first failure ends the chain.
QFuture<void> CancelInTurn(QObject* context, const std::shared_ptr<core::ITradingSession>& session,
                           const std::vector<int32_t>& ids) {
  // Each cancel is started by the continuation of the one before: with ids 7, 8 and 9, the cancel
  // of 8 is sent once that of 7 has finished. unwrap turns the nested future into a plain one for
  // the next round. With no ids the completed future is returned as it is.
  QFuture<void> chain = core::CompletedFuture();
  for (int32_t id : ids) {
    chain = core::ContinueOn(context, chain, [session, id] {
              return session->CancelAsync(id);
            }).unwrap();
  }
  return chain;
}

}  // namespace

// The indexes depend on the order given at TradeButtonSet: reordering the buttons there without
// changing this changes what a click sends. The flag is false for joining the own side of the
// quote ("Buy BID", "Sell ASK") and true for crossing to the other side ("Buy ASK", "Sell BID").
void TradingPanel::WireOrderControls() {
  const auto& trade = controls_.TradeButtons;
  connect(trade[0], &QPushButton::clicked, this,
          [this] { SendLimitAsync(core::Side::Buy, false); });
  connect(trade[1], &QPushButton::clicked, this,
          [this] { SendLimitAsync(core::Side::Sell, false); });
  connect(trade[2], &QPushButton::clicked, this, [this] { SendLimitAsync(core::Side::Buy, true); });
  connect(trade[3], &QPushButton::clicked, this,
          [this] { SendLimitAsync(core::Side::Sell, true); });
  connect(trade[4], &QPushButton::clicked, this, [this] { SendMarketAsync(core::Side::Buy); });
  connect(trade[5], &QPushButton::clicked, this, [this] { SendMarketAsync(core::Side::Sell); });
  connect(controls_.BreakEvenButton, &QPushButton::clicked, this, [this] { BreakEvenAsync(); });
  connect(controls_.CloseButton, &QPushButton::clicked, this, [this] { CloseAllAsync(true); });
  connect(controls_.Orders, &PanelOrderList::CancelRequested, this,
          [this](int32_t order_id) { CancelOrderAsync(order_id); });
}

// Copies the controls at the moment of the order, so that edits made while it is on its way do not
// alter its bracket plan.
TradingPanel::EntryInputs TradingPanel::ReadEntryInputs() const {
  EntryInputs inputs;
  // A spin box whose text was erased can still return its earlier value, so an empty field is read
  // as 1 contract.
  inputs.Quantity = controls_.Quantity->cleanText().isEmpty() ? 1 : controls_.Quantity->value();
  const std::optional<core::TradingSnapshot> latest = session_ ? session_->Latest() : std::nullopt;
  // A bracket is planned for an entry from flat. With 2 contracts already held, an added order
  // gets no plan even with the switch on. A missing snapshot counts as flat.
  inputs.PlanWanted =
      controls_.BracketSwitch->isChecked() && (!latest || latest->PositionQuantity == 0);
  inputs.StopTicks = controls_.StopTicks->value();
  inputs.TargetTicks = controls_.TargetTicks->value();
  inputs.TriggerTicks = controls_.BreakEvenTrigger->value();
  inputs.OffsetTicks = controls_.BreakEvenOffset->value();
  return inputs;
}

TradingPanel::Quote TradingPanel::ChartQuote() const {
  const core::ChartSnapshotPtr chart = chart_snapshot_ ? chart_snapshot_() : nullptr;
  if (!chart) return {};
  return {chart->Bid, chart->Ask};
}

// The grid is that of the session's instrument, which under cross trading is not the charted one.
// Zero means no grid is known, and RoundToTick relies on that.
double TradingPanel::TickSize() const {
  const core::InstrumentPtr instrument = session_ ? session_->TradeInstrument() : nullptr;
  return instrument ? instrument->TickSize : 0;
}

double TradingPanel::RoundToTick(double price) const {
  // Without a grid the price goes as given: the session rounds it again anyway.
  const double tick = TickSize();
  return tick > 0 ? core::PriceMath::SnapToTick(price, tick) : price;
}

// price is what the session is sent, while plan_price, when given, is what the bracket is planned
// from. Callers must have checked session_ first, because the action uses the captured session
// without a null test.
QFuture<void> TradingPanel::RunEntryAsync(core::Side side, core::OrderKind kind, double price,
                                          std::optional<double> plan_price,
                                          const EntryInputs& inputs, const QString& success_text) {
  const std::shared_ptr<core::ITradingSession> session = session_;
  return RunAsync(
      [this, session, side, kind, price, plan_price, inputs] {
        QFuture<core::Order> placing =
            session->PlaceAsync(side, kind, price, inputs.Quantity, false, std::nullopt);
        // The order is handed over before the quote, without waiting for the placing to finish, so
        // a paper session gets the current quote after the new order.
        FeedQuoteToPaperSession();
        auto plan = [this, session, plan_price, inputs](core::Order placed) {
          // A session that gave way to another while the entry was on its way plans nothing here.
          if (!inputs.PlanWanted || session != session_) return;
          // A market order is sent with price 0. For a buy with a reference of 100.25, this makes
          // the plan start from 100.25.
          if (plan_price) placed.Price = *plan_price;
          PlanBracket(placed, inputs);
        };
        return core::ContinueOn(this, placing, std::move(plan));
      },
      success_text);
}

// With a bid of 100.00 and an ask of 100.25, a buy goes out at 100.00, or at 100.25 when
// aggressive; a sell goes out at 100.25, or at 100.00 when aggressive. If the rule yields no
// price, the user is told and nothing is sent.
QFuture<void> TradingPanel::SendLimitAsync(core::Side side, bool aggressive) {
  if (!session_) return core::CompletedFuture();
  const Quote quote = ChartQuote();
  const std::optional<double> price =
      core::OrderEntryRules::LimitPrice(side, aggressive, quote.Bid, quote.Ask);
  if (!price) {
    SetMessage(Text(core::OrderEntryTexts::NoQuoteForPrice));
    return core::CompletedFuture();
  }
  const EntryInputs inputs = ReadEntryInputs();
  return RunEntryAsync(
      side, core::OrderKind::Limit, *price, std::nullopt, inputs,
      QString::fromStdString(core::OrderEntryTexts::LimitSent(side, inputs.Quantity, *price)));
}

QFuture<void> TradingPanel::SendMarketAsync(core::Side side) {
  if (!session_) return core::CompletedFuture();
  const Quote quote = ChartQuote();
  const std::optional<double> reference =
      core::OrderEntryRules::MarketReferencePrice(side, quote.Bid, quote.Ask);
  // The order itself carries no price, but the bracket plan needs a reference, so a market order
  // without a usable quote is not sent either.
  if (!reference) {
    SetMessage(Text(core::OrderEntryTexts::NoQuoteForMarket));
    return core::CompletedFuture();
  }
  const EntryInputs inputs = ReadEntryInputs();
  return RunEntryAsync(
      side, core::OrderKind::Market, 0, reference, inputs,
      QString::fromStdString(core::OrderEntryTexts::MarketSent(side, inputs.Quantity)));
}

// The quote and the offset are read now, not when the action runs. Without an argument, as from
// the button and the hotkey, the offset comes from the spin box.
QFuture<void> TradingPanel::BreakEvenAsync(std::optional<int32_t> offset_ticks) {
  if (!session_) return core::CompletedFuture();
  const Quote quote = ChartQuote();
  const int32_t offset = offset_ticks.value_or(controls_.BreakEvenOffset->value());
  const std::shared_ptr<core::ITradingSession> session = session_;
  // RunAsync hands back a future without a value, so the outcome travels through this shared
  // optional. It stays empty if the action did not run or failed, and then no result message is
  // shown.
  auto result = std::make_shared<std::optional<core::BreakEvenResult>>();
  const QFuture<void> ran = RunAsync(
      [session, quote, offset, result] {
        return session->BreakEvenAsync(quote.Bid, quote.Ask, offset)
            .then(QtFuture::Launch::Sync, [result](core::BreakEvenResult done) { *result = done; });
      },
      std::nullopt);
  return core::ContinueOn(this, ran, [this, result] {
    if (*result) SetMessage(Text(core::BreakEvenMessages::ByResult(**result)));
  });
}

QFuture<void> TradingPanel::CloseAllAsync(bool confirm) {
  if (!session_) return core::CompletedFuture();
  // Taken before the question is asked, so the answer applies to the session the question was
  // about, even if the panel has another one by then.
  const std::shared_ptr<core::ITradingSession> session = session_;
  if (!confirm) return RunCloseAllAsync(session);
  QWidget* window = this->window();
  // With no visible window the question cannot be put, so nothing is closed. Callers that must
  // close regardless pass confirm as false.
  if (window == nullptr || !window->isVisible()) return core::CompletedFuture();
  const std::optional<core::TradingSnapshot> latest = session->Latest();
  const QString question = QString::fromStdString(
      core::OrderEntryTexts::CloseAllQuestion(latest ? latest->PositionQuantity : 0));
  const QFuture<bool> confirmation =
      ConfirmDialog::AskAsync(window, Text(core::OrderEntryTexts::CloseAllTitle), question,
                              Text(core::OrderEntryTexts::CloseAllConfirm), true);
  return core::ContinueOn(this, confirmation,
                          [this, session](bool confirmed) {
                            if (!confirmed) return core::CompletedFuture();
                            return RunCloseAllAsync(session);
                          })
      .unwrap();
}

// A close-all is never dropped: behind a running action it waits, and the plans go once it has
// run, whatever its outcome.
QFuture<void> TradingPanel::RunCloseAllAsync(
    const std::shared_ptr<core::ITradingSession>& session) {
  return core::ContinueOn(this,
                          runner_->RunWhenFreeAsync([session] { return session->CloseAllAsync(); },
                                                    Text(core::OrderEntryTexts::CloseAllSent)),
                          [this] { DiscardAllPlans(); });
}

// A hotkey does not pass through the button, so the button's enabled state is tested here; this
// keeps the conditions for both the same.
QFuture<void> TradingPanel::SendLimitFromHotkeyAsync(core::Side side, bool aggressive) {
  // All six trade buttons share one enabled state.
  if (!controls_.TradeButtons[0]->isEnabled()) return core::CompletedFuture();
  return SendLimitAsync(side, aggressive);
}

QFuture<void> TradingPanel::SendMarketFromHotkeyAsync(core::Side side) {
  if (!controls_.TradeButtons[0]->isEnabled()) return core::CompletedFuture();
  return SendMarketAsync(side);
}

QFuture<void> TradingPanel::BreakEvenFromHotkeyAsync() {
  if (!controls_.BreakEvenButton->isEnabled()) return core::CompletedFuture();
  return BreakEvenAsync();
}

// Closes without the question that the button asks.
QFuture<void> TradingPanel::CloseAllFromHotkeyAsync() {
  if (!controls_.CloseButton->isEnabled()) return core::CompletedFuture();
  return CloseAllAsync(false);
}

QFuture<void> TradingPanel::CancelOrdersFromHotkeyAsync() {
  if (!session_ || !session_->Armed() || runner_->Busy()) return core::CompletedFuture();
  // The ids are fixed here, so an order placed after this point is not cancelled by this call.
  // With none, the action still runs, as an empty chain, and its text says there was nothing to
  // cancel.
  const std::vector<int32_t> ids = core::OrderEntryRules::OwnWorkingOrderIds(session_->Latest());
  // The plans go before the first cancel is sent, so an order that fills while its cancel is on
  // the way no longer has a bracket waiting for it.
  for (int32_t id : ids) bracket_plans_.Discard(id);
  const std::shared_ptr<core::ITradingSession> session = session_;
  return RunAsync([this, session, ids] { return CancelInTurn(this, session, ids); },
                  Text(ids.empty() ? core::OrderEntryTexts::NoOwnOrdersToCancel
                                   : core::OrderEntryTexts::CancelsSent));
}

QFuture<void> TradingPanel::CancelOrderAsync(int32_t order_id) {
  if (!session_) return core::CompletedFuture();
  const std::shared_ptr<core::ITradingSession> session = session_;
  const std::optional<core::TradingSnapshot> latest = session->Latest();
  // Other orders are cancelled without a question. The question text below reads the position from
  // latest without testing it, so a true answer here must imply that there is a snapshot.
  if (!core::OrderEntryRules::IsOnlyProtectiveStop(latest, order_id)) {
    return RunCancelAsync(session, order_id);
  }
  // Leaving a position without its stop is asked for first, as closing everything is.
  QWidget* window = this->window();
  // With no visible window to ask in, the stop stays in place.
  if (window == nullptr || !window->isVisible()) return core::CompletedFuture();
  const QFuture<bool> confirmation = ConfirmDialog::AskAsync(
      window, Text(core::OrderEntryTexts::CancelStopTitle),
      QString::fromStdString(core::OrderEntryTexts::CancelStopQuestion(latest->PositionQuantity)),
      Text(core::OrderEntryTexts::CancelStopConfirm), true);
  return core::ContinueOn(this, confirmation,
                          [this, session, order_id](bool confirmed) {
                            if (!confirmed) return core::CompletedFuture();
                            return RunCancelAsync(session, order_id);
                          })
      .unwrap();
}

QFuture<void> TradingPanel::RunCancelAsync(const std::shared_ptr<core::ITradingSession>& session,
                                           int32_t order_id) {
  // The test for a working order sits inside the action, so it sees the session as it is when the
  // action's turn comes and not as it was when the cancel was asked for.
  return runner_->RunWhenFreeAsync(
      [this, session, order_id] {
        // Behind another action the order may have filled or gone meanwhile: nothing is sent,
        // and a filled entry keeps its bracket plan.
        if (!core::OrderEntryRules::IsWorking(session->Latest(), order_id)) {
          return core::RefusedFuture(std::string(core::OrderEntryTexts::OrderGone));
        }
        bracket_plans_.Discard(order_id);
        return session->CancelAsync(order_id);
      },
      Text(core::OrderEntryTexts::CancelSent));
}

QFuture<void> TradingPanel::MoveOrderFromChartAsync(int32_t order_id, double price) {
  if (!session_) return core::CompletedFuture();
  // The chart has no message line: a move that cannot run now says so there.
  if (runner_->Busy()) {
    emit ChartOrderRejected(Text(core::OrderEntryTexts::ChartBusy));
    return core::CompletedFuture();
  }
  // The same rounded price goes to the session and into the message, so the text shows what was
  // sent and not the raw position of the mouse.
  const double rounded = RoundToTick(price);
  const std::shared_ptr<core::ITradingSession> session = session_;
  return RunAsync(
      [this, session, order_id, rounded] {
        QFuture<void> moving = session->ModifyAsync(order_id, rounded);
        FeedQuoteToPaperSession();
        return moving;
      },
      QString::fromStdString(core::OrderEntryTexts::OrderMoved(rounded)));
}

// No button state guards an order from the chart, so session, arming, bracket offsets and a
// running action are tested here in turn. The first that fails is reported through
// ChartOrderRejected, and nothing is placed.
QFuture<void> TradingPanel::PlaceFromChartAsync(core::Side side, core::OrderKind kind,
                                                double price) {
  if (!session_) {
    emit ChartOrderRejected(Text(core::OrderEntryTexts::ChartNoSession));
    return core::CompletedFuture();
  }
  if (!session_->Armed()) {
    emit ChartOrderRejected(Text(core::OrderEntryTexts::ChartDisarmed));
    return core::CompletedFuture();
  }
  if (const std::optional<std::string> error = BracketOffsetError()) {
    emit ChartOrderRejected(QString::fromStdString(*error));
    return core::CompletedFuture();
  }
  if (runner_->Busy()) {
    emit ChartOrderRejected(Text(core::OrderEntryTexts::ChartBusy));
    return core::CompletedFuture();
  }
  const double rounded = RoundToTick(price);
  const EntryInputs inputs = ReadEntryInputs();
  // No separate plan price is passed: the order's own price is the base for the bracket.
  return RunEntryAsync(side, kind, rounded, std::nullopt, inputs,
                       QString::fromStdString(core::OrderEntryTexts::ChartOrderSent(
                           side, kind, inputs.Quantity, rounded)));
}

// Refusals and failures arrive as a result with an error text, not as a failed future. Neither the
// runner nor the panel's quantity and bracket controls take part: quantity, stop and target come
// from the caller.
QFuture<core::StrategyEntryResult> TradingPanel::PlaceStrategyEntryAsync(
    const std::string& strategy_key, core::Side side, core::OrderKind kind, double entry,
    double stop, double target, int32_t quantity) {
  if (!session_) {
    return core::CompletedFuture(
        core::StrategyEntryResult{std::string(core::OrderEntryTexts::StrategyNoSession)});
  }
  if (!session_->Armed()) {
    return core::CompletedFuture(
        core::StrategyEntryResult{std::string(core::OrderEntryTexts::StrategyDisarmed)});
  }
  // All three prices are rounded before use, so the order and its plan lie on the same grid.
  entry = RoundToTick(entry);
  stop = RoundToTick(stop);
  target = RoundToTick(target);
  const std::shared_ptr<core::ITradingSession> session = session_;
  QFuture<core::Order> placing;
  // PlaceAsync may throw before it returns a future. Turning that into a failed future lets the
  // handler below deal with both kinds of failure.
  try {
    placing = session->PlaceAsync(side, kind, entry, quantity, false, strategy_key);
  } catch (...) {
    placing = core::FailedFuture<core::Order>(std::current_exception());
  }
  FeedQuoteToPaperSession();
  // A QPromise cannot be copied, so the handler shares it by pointer; that also keeps it alive
  // until the order settles.
  auto result = std::make_shared<QPromise<core::StrategyEntryResult>>();
  result->start();
  WhenSettled(
      placing, this,
      [this, session, result, strategy_key, side, kind, entry, stop, target, quantity](
          const QFuture<core::Order>& done, const std::exception_ptr& failure) {
        if (failure) {
          result->addResult(core::StrategyEntryResult{core::ExceptionMessage(failure), false, 0});
          result->finish();
          return;
        }
        const int32_t order_id = done.result().OrderId;
        // If the panel has changed session meanwhile, the plan is not attached, because it would
        // belong to an order of another session. The order was still placed, so its id is reported
        // all the same.
        if (session == session_) {
          core::Bracket plan(side, quantity, stop, target, kind, entry, std::nullopt, 0);
          plan.SetStrategyKey(strategy_key);
          bracket_plans_.Attach(order_id, std::move(plan), PlanNow());
          // An entry seen filled before its id came back is due now, not at the next snapshot.
          ObservePlans();
          emit StateChanged();
        }
        // Finished after the plan is attached, so a caller that reacts to the id finds the plan
        // already in place.
        result->addResult(core::StrategyEntryResult{std::nullopt, true, order_id});
        result->finish();
      });
  return result->future();
}

// The result is an error text, and nullopt means that the cancel succeeded.
QFuture<std::optional<std::string>> TradingPanel::CancelStrategyEntryAsync(int32_t order_id) {
  if (!session_) {
    return core::CompletedFuture(
        std::optional<std::string>(std::string(core::OrderEntryTexts::StrategyCancelNoSession)));
  }
  // The plan is dropped and the change announced before the cancel is sent, without waiting for
  // its outcome.
  bracket_plans_.Discard(order_id);
  emit StateChanged();
  QFuture<void> cancelling;
  // As in placing, an exception thrown by the call itself is treated like a future that fails
  // later.
  try {
    cancelling = session_->CancelAsync(order_id);
  } catch (...) {
    cancelling = core::FailedFuture(std::current_exception());
  }
  auto result = std::make_shared<QPromise<std::optional<std::string>>>();
  result->start();
  WhenSettled(cancelling, this, [result](const QFuture<void>&, const std::exception_ptr& failure) {
    result->addResult(failure ? std::optional(core::ExceptionMessage(failure)) : std::nullopt);
    result->finish();
  });
  return result->future();
}

QMetaObject::Connection TradingPanel::SubscribeExecutions(
    QObject* receiver, std::function<void(const core::ExecutionReport&)> handler) {
  // receiver is the context of the connection: the handler runs in its thread, and the connection
  // ends when it is destroyed. The returned handle lets a caller disconnect earlier.
  return connect(this, &TradingPanel::ExecutionReported, receiver, std::move(handler));
}

}  // namespace vc::app
