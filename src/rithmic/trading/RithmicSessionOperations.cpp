// The order operations of the Rithmic trading session and the follow-up of its exit orders after
// a position change. Every request is a real order on the broker's account: each one the panel
// asks for is logged at Warning in capitals, and each ends by rereading the working orders.
#include <QThreadPool>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/marketdata/PriceMath.h"
#include "core/trading/BreakEvenPlanner.h"
#include "core/trading/OrderRefusals.h"
#include "core/trading/OrderRefusedException.h"
#include "core/trading/SessionFutures.h"
#include "core/trading/TradingLogic.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"
#include "core/util/Utf8.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/protocol/RithmicException.h"
#include "rithmic/trading/FutureSteps.h"
#include "rithmic/trading/RithmicSessionMessages.h"
#include "rithmic/trading/RithmicTradingSession.h"

namespace vc::rithmic {

namespace {

using core::NumberFormat::General;
using core::OrderRefusals::RealDisarmed;
namespace Messages = RithmicSessionMessages;

// Given back by SendNewOrderAsync when the order plant is not logged in, so a placement fails at
// once instead of being sent.
constexpr std::string_view kPlantReconnecting =
    "Rithmic no acepta la orden: la sesión de órdenes está desconectada y reconectando. Si se "
    "repite, hay otra sesión abierta con el mismo usuario";
constexpr std::string_view kExternalOrder =
    "La orden es de otra plataforma conectada a Rithmic: gestiónala allí, desde aquí no se puede "
    "cancelar ni mover";
// Limits only the gateway text quoted to the user. The log line of Refusing receives the whole
// exception.
constexpr size_t kQuotedErrorLength = 160;

// The answer of a request, whose messages nobody reads.
QFuture<void> Answered(QFuture<RithmicMessages> request) {
  // The continuation takes the value, not the future, so a failed request skips it and the
  // exception reaches the next step untouched.
  return request.then([](const RithmicMessages&) {});
}

// A gateway error of the request becomes the refusal of the action the user sees; cancellations
// and other failures pass unchanged.
QFuture<void> Refusing(QFuture<void> request, std::string action) {
  // Taking the future itself makes this step run after a failure too. The request has already
  // ended by then, so waitForFinished does not block: it only rethrows what the request stored,
  // and whatever is not a RithmicException leaves the lambda as it came.
  return request.then([action = std::move(action)](QFuture<void> done) {
    try {
      done.waitForFinished();
    } catch (const RithmicException& error) {
      // Logged before the throw because the new exception carries only text; the original one
      // would be lost to the log otherwise.
      core::AppLog::Warning("Rithmic no aceptó " + action, std::current_exception());
      throw core::OrderRefusedException("Rithmic no acepta " + action + ": " +
                                        core::Utf16Prefix(error.what(), kQuotedErrorLength));
    }
  });
}

std::string NoRouteText(const std::string& exchange) {
  return "Rithmic no tiene ruta de órdenes para " + exchange;
}

// Market has no return of its own and falls to the last line, so every path gives a value; a kind
// outside the three cases would also go out as a market order.
rti::RequestNewOrder::PriceType PriceTypeOf(core::OrderKind kind) {
  switch (kind) {
    case core::OrderKind::Limit:
      return rti::RequestNewOrder::LIMIT;
    case core::OrderKind::Stop:
      return rti::RequestNewOrder::STOP_MARKET;
    case core::OrderKind::Market:
      break;
  }
  return rti::RequestNewOrder::MARKET;
}

// The own protective stops larger than a position that shrank on its side. Nobody else resizes
// them here (no shared exit group at this broker), and the first of them to fill after another
// would reverse the position.
std::vector<RithmicWorkingOrder> OversizedProtectiveStops(
    int32_t before, int32_t after, const std::vector<RithmicWorkingOrder>& own) {
  std::vector<RithmicWorkingOrder> oversized;
  // Both quantities must have the same sign and the second must be nearer zero: 5 to 2 and -5 to
  // -2 count, while 5 to 0 and 5 to -2 do not. A close or a reversal therefore yields an empty
  // list here.
  const bool shrank =
      (before > 0 && after > 0 && after < before) || (before < 0 && after < 0 && after > before);
  if (!shrank) return oversized;
  const core::Side exit_side = after > 0 ? core::Side::Sell : core::Side::Buy;
  const int32_t size = std::abs(after);
  for (const RithmicWorkingOrder& order : own) {
    // With a long position going from 5 to 2, protective sell stops of 5 and 2 give only the
    // first: one that already fits is not sent again. Buy orders and orders that are not
    // protective are passed over.
    if (order.IsProtective() && order.Side == exit_side && order.Quantity > size) {
      oversized.push_back(order);
    }
  }
  return oversized;
}

}  // namespace

// Goes through a count of ticks and back, so the result is a multiple of the instrument's tick:
// with a tick of 0.25, 401 ticks become 100.25. Placing and moving an order both pass their price
// through here.
double RithmicTradingSession::OnTickGrid(double price) const {
  const double tick = instrument_->TickSize;
  return core::PriceMath::TicksToPrice(core::PriceMath::PriceToTicks(price, tick), tick);
}

// Looked up for each new order from the exchange of the instrument. Empty means the identity has
// no route for that exchange, and the callers refuse the order before sending anything.
std::optional<RithmicTradeRoute> RithmicTradingSession::Route() const {
  return identity_->RouteFor(instrument_->Exchange);
}

QFuture<core::Order> RithmicTradingSession::PlaceAsync(core::Side side, core::OrderKind kind,
                                                       double price, int32_t quantity,
                                                       bool protective,
                                                       std::optional<std::string> strategy_key) {
  // The refusal is returned as a failed future, not thrown, so callers handle it like one that
  // comes from the gateway. Nothing has been sent or logged as a real order at this point.
  if (auto refusal =
          core::OrderRefusals::ForPlace(Armed(), RealDisarmed, quantity, max_quantity_)) {
    return core::RefusedFuture<core::Order>(*refusal);
  }
  // The lambda captures the parameters by reference, so it must run before this method returns.
  // What has to live until the answer is captured by value in SendNewOrderAsync.
  return FutureSteps::Guarded<core::Order>([&] {
    return SendNewOrderAsync(side, kind, price, quantity, protective, std::move(strategy_key));
  });
}

QFuture<core::Order> RithmicTradingSession::SendNewOrderAsync(
    core::Side side, core::OrderKind kind, double price, int32_t quantity, bool protective,
    std::optional<std::string> strategy_key) {
  // From here on the price is the one on the grid, market orders included.
  const double rounded = OnTickGrid(price);
  const std::optional<RithmicTradeRoute> route = Route();
  if (!route) return core::RefusedFuture<core::Order>(NoRouteText(instrument_->Exchange));
  // The tag travels in the request and is kept for the end of the chain, where it is the only link
  // between this request and the working order found in the reread book.
  const std::string tag = RithmicOrderTags::Create(protective, strategy_key);
  rti::RequestNewOrder request = Messages::NewOrderRequest(
      *identity_, trading_symbol_, instrument_->Exchange, tag, side == core::Side::Sell,
      route->Route, PriceTypeOf(kind), quantity);
  // A limit order carries the price and a stop order the trigger price. A market order carries
  // neither; its rounded price serves only for the log and for the order returned when the book
  // does not show it.
  if (kind == core::OrderKind::Limit) request.set_price(rounded);
  if (kind == core::OrderKind::Stop) request.set_trigger_price(rounded);
  // Checked after the route and just before the log line, so a placement refused here leaves no
  // real order in the log.
  if (!order_plant_->LoggedIn()) {
    return core::RefusedFuture<core::Order>(std::string(kPlantReconnecting));
  }
  core::AppLog::Warning("ORDEN REAL RITHMIC: " + std::string(core::ToString(side)) + " " +
                        std::string(core::ToString(kind)) + " " + std::to_string(quantity) + " @ " +
                        General(rounded) + " (" + trading_symbol_ + ")");
  // The continuations hold the session by shared pointer, so it stays alive until the answer and
  // the reread are over.
  auto self = shared_from_this();
  const std::stop_token token = Token();
  // Refusing covers the request alone. The reread is chained outside it, so its failure cannot be
  // reported as an order the gateway refused.
  return Refusing(Answered(order_plant_->RequestAsync(request, Messages::kResponseNewOrder, token)),
                  "la orden")
      .then([self, token] {
        return self->RefreshOrdersAsync(token).then([self](QFuture<void> reread) {
          try {
            // The gateway has already taken the order here. Failing the future because of the
            // reread would tell the caller that nothing was placed and could lead to a second
            // order. Only gateway errors are absorbed; a cancellation still passes.
            reread.waitForFinished();
          } catch (const RithmicException&) {
            core::AppLog::Warning(
                "La orden se envió pero no se pudo releer el libro de " + self->trading_symbol_,
                std::current_exception());
          }
        });
      })
      .unwrap()
      .then([self, tag, side, kind, rounded, quantity, protective] {
        // Runs when the reread has ended, because unwrap waits for the inner future. Without it
        // the search could look at the book as it was before the order.
        if (std::optional<core::Order> working = self->Find(tag)) return *working;
        // Filled already, gone already or not reread: an id of its own that no working order
        // will carry.
        return core::Order(self->OrderIdOf(tag), side, kind, rounded, quantity, protective, false);
      });
}

QFuture<void> RithmicTradingSession::CancelAsync(int32_t order_id) {
  if (auto refusal = core::OrderRefusals::ForAction(Armed(), RealDisarmed)) {
    return core::RefusedFuture(*refusal);
  }
  const std::optional<WorkingOrder> order = Find(order_id);
  // An order that is no longer working leaves nothing to cancel, so this counts as success and not
  // as a refusal.
  if (!order) return core::CompletedFuture();
  if (!order->IsOwn()) return core::RefusedFuture(std::string(kExternalOrder));
  core::AppLog::Warning("CANCELA ORDEN REAL RITHMIC " + order->Tag);
  auto self = shared_from_this();
  // The refresh step takes no future, so it is skipped when the cancellation fails. It only asks
  // for the reread: unlike a placement, the returned future does not wait for the book to be read
  // again.
  return Refusing(FutureSteps::Guarded<void>([&] { return CancelRawAsync(*order); }),
                  "la cancelación")
      .then([self] { self->RequestRefresh(); });
}

QFuture<void> RithmicTradingSession::ModifyAsync(int32_t order_id, double price) {
  if (auto refusal = core::OrderRefusals::ForAction(Armed(), RealDisarmed)) {
    return core::RefusedFuture(*refusal);
  }
  const std::optional<WorkingOrder> order = Find(order_id);
  if (!order) return core::CompletedFuture();
  if (!order->IsOwn()) return core::RefusedFuture(std::string(kExternalOrder));
  auto self = shared_from_this();
  // Guarded wraps the rounding and the log line as well as the request, so an exception thrown in
  // them also arrives through the future.
  return FutureSteps::Guarded<void>([&] {
           const double rounded = OnTickGrid(price);
           core::AppLog::Warning("MUEVE ORDEN REAL RITHMIC " + order->Tag + " a " +
                                 General(rounded));
           // The modification carries price and quantity together, so the present quantity is
           // repeated to change the price alone.
           return Refusing(ModifyRawAsync(*order, rounded, order->Quantity), "el cambio de precio");
         })
      .then([self] { self->RequestRefresh(); });
}

QFuture<core::BreakEvenResult> RithmicTradingSession::BreakEvenAsync(std::optional<double> bid,
                                                                     std::optional<double> ask,
                                                                     int32_t offset_ticks) {
  if (auto refusal = core::OrderRefusals::ForAction(Armed(), RealDisarmed)) {
    return core::RefusedFuture<core::BreakEvenResult>(*refusal);
  }
  return FutureSteps::Guarded<core::BreakEvenResult>([&] {
    // One snapshot feeds the whole plan: position, average price and orders are taken together
    // instead of being read one by one while fills arrive.
    const core::TradingSnapshot snapshot = BuildSnapshot();
    const core::BreakEvenPlan plan = core::BreakEvenPlanner::PlanBreakEven(
        snapshot.PositionQuantity, snapshot.AveragePrice, *snapshot.Orders, bid, ask,
        instrument_->TickSize, offset_ticks);
    // Other results go back to the caller as a normal value, not as an error, and no order is
    // touched.
    if (plan.Result != core::BreakEvenResult::Applied) return core::CompletedFuture(plan.Result);
    const int32_t position = snapshot.PositionQuantity;
    const int32_t size = std::abs(position);
    // The stop goes on the side that closes the position: a long 3 gets a sell stop of 3, a short
    // 3 a buy stop of 3.
    if (plan.StopsToMoveOrEmpty().empty()) {
      // No own stop yet: a new protective one, with every check of a placement.
      return PlaceAsync(position > 0 ? core::Side::Sell : core::Side::Buy, core::OrderKind::Stop,
                        plan.StopPrice, size, true, std::nullopt)
          .then([](const core::Order&) { return core::BreakEvenResult::Applied; });
    }
    std::vector<WorkingOrder> stops;
    // The plan holds orders as the panel sees them, while a modification needs the working order
    // behind each one, so they are looked up again by id.
    for (const core::Order& stop : plan.StopsToMoveOrEmpty()) {
      // Stops that went meanwhile are skipped.
      if (std::optional<WorkingOrder> working = Find(stop.OrderId)) stops.push_back(*working);
    }
    return MoveStopsAsync(std::move(stops), plan.StopPrice, size);
  });
}

// The stops go to the break-even price and are resized to the whole position; whether a stop is
// another platform's is not asked here.
QFuture<core::BreakEvenResult> RithmicTradingSession::MoveStopsAsync(
    std::vector<WorkingOrder> stops, double stop_price, int32_t quantity) {
  auto self = shared_from_this();
  // The list moves into a shared vector because the steps run after this method has returned; the
  // lambda likewise holds its values by copy.
  return FutureSteps::InTurn<WorkingOrder>(
             std::make_shared<const std::vector<WorkingOrder>>(std::move(stops)),
             [self, stop_price, quantity](const WorkingOrder& stop) {
               core::AppLog::Warning("BREAK EVEN REAL RITHMIC: se mueve el stop " + stop.Tag +
                                     " a " + General(stop_price) + " (" + std::to_string(quantity) +
                                     " contratos)");
               // Each stop has its own Refusing, so a gateway error on one reads as a refused
               // break even. Applied is returned only if the whole turn ends without an error.
               return Refusing(self->ModifyRawAsync(stop, stop_price, quantity), "el break even");
             })
      .then([self] {
        self->RequestRefresh();
        return core::BreakEvenResult::Applied;
      });
}

QFuture<void> RithmicTradingSession::CloseAllAsync() {
  if (auto refusal = core::OrderRefusals::ForAction(Armed(), RealDisarmed)) {
    return core::RefusedFuture(*refusal);
  }
  auto self = shared_from_this();
  // Other platforms' orders are left alone; the position is closed without waiting for the
  // cancelled orders to leave the book.
  return CancelInTurnAsync(OwnWorkingOrders())
      .then([self] { return self->ClosePositionAsync(); })
      .unwrap();
}

QFuture<void> RithmicTradingSession::CancelInTurnAsync(std::vector<WorkingOrder> orders) {
  auto self = shared_from_this();
  return FutureSteps::InTurn<WorkingOrder>(
      std::make_shared<const std::vector<WorkingOrder>>(std::move(orders)),
      [self](const WorkingOrder& order) {
        return Refusing(self->CancelRawAsync(order), "la cancelación");
      });
}

// At market, whatever the size: the per-order maximum does not hold back a close.
QFuture<void> RithmicTradingSession::ClosePositionAsync() {
  // Read here and not at the start of CloseAllAsync, so a fill that the session has learned of
  // during the cancellations is included in the size to close.
  const int32_t position = CurrentQuantity();
  if (position == 0) {
    RequestRefresh();
    return core::CompletedFuture();
  }
  const std::optional<RithmicTradeRoute> route = Route();
  if (!route) return core::RefusedFuture(NoRouteText(instrument_->Exchange));
  const core::Side side = position > 0 ? core::Side::Sell : core::Side::Buy;
  const int32_t size = std::abs(position);
  core::AppLog::Warning("CIERRE REAL A MERCADO RITHMIC: " + std::string(core::ToString(side)) +
                        " " + std::to_string(size));
  // The tag is created without the protective mark or a strategy key and is not kept, as nobody
  // looks this order up afterwards. No price is set on it because it goes at market.
  const rti::RequestNewOrder request =
      Messages::NewOrderRequest(*identity_, trading_symbol_, instrument_->Exchange,
                                RithmicOrderTags::Create(false, std::nullopt), position > 0,
                                route->Route, rti::RequestNewOrder::MARKET, size);
  auto self = shared_from_this();
  return Refusing(
             Answered(order_plant_->RequestAsync(request, Messages::kResponseNewOrder, Token())),
             "el cierre")
      .then([self] { self->RequestRefresh(); });
}

// The bare request, named by the order's basket id: it checks neither arming nor ownership, writes
// no log line and asks for no reread. The callers must do whatever of that they need.
QFuture<void> RithmicTradingSession::CancelRawAsync(const WorkingOrder& order) {
  return Answered(
      order_plant_->RequestAsync(Messages::CancelOrderRequest(*identity_, order.BasketId),
                                 Messages::kResponseCancelOrder, Token()));
}

// An empty price or quantity keeps the one the order has, since the request states both. The
// follow-up of a position passes only a quantity, and the break even passes both. As in
// CancelRawAsync, the checks belong to the callers.
QFuture<void> RithmicTradingSession::ModifyRawAsync(const WorkingOrder& order,
                                                    std::optional<double> price,
                                                    std::optional<int32_t> quantity) {
  return Answered(order_plant_->RequestAsync(
      Messages::ModifyOrderRequest(*identity_, trading_symbol_, instrument_->Exchange, order,
                                   price.value_or(order.Price), quantity.value_or(order.Quantity)),
      Messages::kResponseModifyOrder, Token()));
}

// On the pool; every failure ends here.
void RithmicTradingSession::FollowPositionChangeSafely(int32_t old_position, int32_t new_position) {
  // Captures nothing and receives the session as an argument, so the same code serves the
  // continuation and the outer catch.
  const auto failed = [](const std::shared_ptr<RithmicTradingSession>& self,
                         std::exception_ptr failure) {
    core::AppLog::Error("No se pudieron ajustar las salidas tras el cambio de posición", failure);
    self->RaiseFaulted(std::move(failure));
  };
  auto self = shared_from_this();
  // Two nets are needed: the continuation sees the failures stored in the future, and the outer
  // catch those thrown while the chain is being built. The resulting future is dropped, so nobody
  // further on would notice an error.
  try {
    FutureSteps::Guarded<void>([&] {
      return FollowPositionChangeAsync(old_position, new_position);
    }).then([self, failed](QFuture<void> done) {
      try {
        // A cancellation simply ends the follow-up: it is neither logged nor raised as a fault of
        // the session.
        done.waitForFinished();
      } catch (const core::OperationCanceledError&) {
      } catch (...) {
        failed(self, std::current_exception());
      }
    });
  } catch (...) {
    failed(self, std::current_exception());
  }
}

QFuture<void> RithmicTradingSession::FollowPositionChangeAsync(int32_t old_position,
                                                               int32_t new_position) {
  // A session that is not armed changes no order, so the exits stay as they are even though the
  // position moved.
  if (!Armed()) return core::CompletedFuture();
  if (new_position != 0 || old_position == 0) {
    return FollowConfirmedAsync(old_position, new_position);
  }
  // A position that went to zero may be a reversal on its way: it counts as closed only if it
  // is still zero after a moment.
  auto self = shared_from_this();
  // Take a long 2 that passes through 0 and is short 1 when the wait ends: the fresh quantity is
  // -1, so the exits go through the resizing branch instead of being cancelled as leftovers. The
  // old quantity stays the one from before the change.
  return FutureSteps::WaitAsync(timing_.FlattenConfirm, Token())
      .then(QtFuture::Launch::Async,
            [self, old_position] {
              return self->FollowConfirmedAsync(old_position, self->CurrentQuantity());
            })
      .unwrap();
}

QFuture<void> RithmicTradingSession::FollowConfirmedAsync(int32_t old_position,
                                                          int32_t new_position) {
  const std::vector<WorkingOrder> own = OwnWorkingOrders();
  auto self = shared_from_this();
  if (new_position != 0 || old_position == 0) {
    // Exits that must follow the position, with their new quantity: the targets both ways, the
    // protective stops only down.
    std::vector<core::Order> views;
    // Built in the order of own, so the same index names an order in both lists. The loop below
    // relies on it to get from an update, which knows only the panel's order, back to the working
    // order that ModifyRawAsync needs.
    for (const WorkingOrder& order : own) views.push_back(ToOrder(order));
    auto resizes = std::make_shared<std::vector<std::pair<WorkingOrder, int32_t>>>();
    for (const core::ExitQuantityUpdate& update :
         core::TradingLogic::ExitQuantityUpdates(old_position, new_position, views)) {
      for (size_t i = 0; i < views.size(); ++i) {
        if (views[i].OrderId == update.Order.OrderId)
          resizes->emplace_back(own[i], update.Quantity);
      }
    }
    // Appended after the other updates, so those are sent first. When a long goes from 5 to 2, a
    // protective stop of 5 is put down here to 2.
    for (const WorkingOrder& stop : OversizedProtectiveStops(old_position, new_position, own)) {
      resizes->emplace_back(stop, std::abs(new_position));
    }
    return FutureSteps::InTurn<std::pair<WorkingOrder, int32_t>>(
               std::move(resizes),
               [self](const std::pair<WorkingOrder, int32_t>& resize) {
                 const auto& [exit, quantity] = resize;
                 core::AppLog::Warning(
                     "Salida real " + exit.Tag + ": de " + std::to_string(exit.Quantity) + " a " +
                     std::to_string(quantity) + " contratos para cubrir la posición");
                 // The empty price leaves the exit where it is. There is no Refusing here because
                 // no user action awaits the answer: errors go up to FollowPositionChangeSafely.
                 return self->ModifyRawAsync(exit, std::nullopt, quantity);
               })
        .then([self] { self->RequestRefresh(); });
  }
  // Still flat: the exits of the closed position have nothing left to close.
  const core::Side exit_side = old_position > 0 ? core::Side::Sell : core::Side::Buy;
  auto leftovers = std::make_shared<std::vector<WorkingOrder>>();
  for (const WorkingOrder& order : own) {
    if (order.Side == exit_side) leftovers->push_back(order);
  }
  return FutureSteps::InTurn<WorkingOrder>(std::move(leftovers),
                                           [self](const WorkingOrder& order) {
                                             core::AppLog::Warning(
                                                 "Posición cerrada: se cancela la orden de "
                                                 "salida sobrante " +
                                                 order.Tag);
                                             return self->CancelRawAsync(order);
                                           })
      .then([self] { self->RequestRefresh(); });
}

}  // namespace vc::rithmic
