/*
 * Turns trading commands into IB order tickets and keeps the book of own orders that those
 * commands work on. A command is first checked against the armed switch, then changes a stored
 * ticket or adds one, sends it through the gateway and publishes a fresh snapshot. IB's answers
 * arrive later through the callbacks, which share the same maps, position fields and exit group,
 * so a ticket here is what the program wants and not yet what IB has accepted. Orders of other API
 * clients are listed in snapshots but refused as targets of a cancel or move.
 */
#include "core/trading/IbOrderRouter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include "core/marketdata/PriceMath.h"
#include "core/trading/BreakEvenPlanner.h"
#include "core/trading/BrokerRejectionReason.h"
#include "core/trading/IbOrderRefs.h"
#include "core/trading/OrderRefusals.h"
#include "core/trading/OrderRefusedException.h"
#include "core/util/AppLog.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core {

namespace {

using NumberFormat::General;

constexpr std::string_view kExternalOrder =
    "La orden es de otro cliente de IBKR (TradingView, TWS u otro equipo): gestiónala allí, "
    "desde aquí no se puede cancelar ni mover";
constexpr std::string_view kHedgeStrategy = "hedge";

// Any type other than MKT and LMT becomes a stop. Snapshots pass only LMT and STP orders here; the
// MKT case serves the order that Place returns.
OrderKind KindOf(std::string_view order_type) {
  if (order_type == "MKT") return OrderKind::Market;
  if (order_type == "LMT") return OrderKind::Limit;
  return OrderKind::Stop;
}

bool IsLimitOrStop(std::string_view order_type) {
  return order_type == "LMT" || order_type == "STP";
}

// IB reports fills as a double; the conversion saturates, so an extreme value ends at the int32
// limit instead of overflowing.
int32_t WholeFilled(double filled) { return SaturatingToInt32(filled); }

// An external order is shown under its permanent id, which unlike its order id is unique across
// API clients. Order views carry 32-bit ids, so a permanent id beyond that range falls back to
// the order id rather than being cut into some other order's id.
int32_t ViewIdOf(const IbOpenOrder& order) {
  // The range check comes before the narrowing cast; a zero or negative permanent id also falls
  // back to the order id.
  if (order.PermId > 0 && order.PermId <= std::numeric_limits<int32_t>::max()) {
    return static_cast<int32_t>(order.PermId);
  }
  return order.OrderId;
}

Order ToExternalOrder(const IbOpenOrder& open) {
  // The subtraction runs in 64 bits and is clamped afterwards: 5 ordered with 2 filled shows 3,
  // and 5 ordered with 6 filled shows 0 rather than a negative quantity.
  const int64_t left = static_cast<int64_t>(open.TotalQuantity) - WholeFilled(open.Filled);
  const auto quantity =
      static_cast<int32_t>(std::clamp<int64_t>(left, 0, std::numeric_limits<int32_t>::max()));
  // A limit order carries its price in LmtPrice, a stop its trigger in AuxPrice.
  const double price = open.OrderType == "LMT" ? open.LmtPrice : open.AuxPrice;
  return Order(ViewIdOf(open), open.Action == "BUY" ? Side::Buy : Side::Sell,
               KindOf(open.OrderType), price, quantity, false, true);
}

}  // namespace

int32_t IbOrderRouter::OwnOrder::Remaining() const {
  return std::max(0, SaturatingToInt32(static_cast<double>(Ticket.TotalQuantity) - Filled));
}

IbOrderRouter::IbOrderRouter(IIbGateway& gateway, IbRouterSetup setup, SnapshotCallback on_snapshot,
                             Clock clock)
    : gateway_(gateway),
      setup_(std::move(setup)),
      on_snapshot_(std::move(on_snapshot)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {
  // The session starts from IB's figures, not from fills. IB's average cost includes the point
  // value, so a cost of 10050 with a point value of 2 gives a price of 5025; a flat start is
  // simply 0.
  book_.Position = setup_.Position;
  book_.AveragePrice = setup_.Position == 0 ? 0 : setup_.AverageCost / setup_.PointValue;
  ib_position_ = setup_.Position;
  ib_average_cost_ = setup_.AverageCost;
  // Seeded with the starting position so that the first OnPosition measures its change from there
  // and not from 0.
  previous_position_ = setup_.Position;
}

bool IbOrderRouter::IsTerminalStatus(std::string_view status) {
  return status == "Filled" || status == "Cancelled" || status == "ApiCancelled" ||
         status == "Inactive";
}

// The quantity is IB's. The fill-based average is used only while the book holds the same
// quantity; if a fill has moved the book to 3 while IB still says 2, the result is 2 at IB's own
// average cost.
IbOrderRouter::PositionView IbOrderRouter::Position() const {
  if (ib_position_ == 0) return {};
  if (book_.Position == ib_position_ && book_.AveragePrice != 0) {
    return {book_.AveragePrice, ib_position_};
  }
  return {ib_average_cost_ / setup_.PointValue, ib_position_};
}

// Returns a copy of the ids rather than iterators, so callers can change or resend the orders
// while they loop. Market orders are left out and therefore do not appear in snapshots.
std::vector<int32_t> IbOrderRouter::ActiveOwn() const {
  std::vector<int32_t> ids;
  for (const auto& [id, own] : own_) {
    if (own.Remaining() > 0 && IsLimitOrStop(own.Ticket.OrderType)) ids.push_back(id);
  }
  return ids;
}

// The pointers lead into external_ and must not be kept past OnOpenOrderEnd, which may replace
// that vector.
std::vector<const IbOpenOrder*> IbOrderRouter::ActiveExternal() const {
  std::vector<const IbOpenOrder*> orders;
  for (const IbOpenOrder& order : external_) {
    if (IsLimitOrStop(order.OrderType)) orders.push_back(&order);
  }
  return orders;
}

const IbOrderRouter::OwnOrder* IbOrderRouter::FindOwn(int32_t order_id) const {
  auto found = own_.find(order_id);
  return found == own_.end() ? nullptr : &found->second;
}

bool IbOrderRouter::IsControllable(const IbOpenOrder& order) const {
  return IbOrderRefs::IsOwn(order.OrderRef) && order.ClientId == setup_.ClientId;
}

// An empty account does not count as another one, so reports that name no account are accepted.
bool IbOrderRouter::IsOtherAccount(std::string_view account) const {
  const std::string_view mine = setup_.Account;
  const bool same =
      std::equal(account.begin(), account.end(), mine.begin(), mine.end(), [](char a, char b) {
        // The cast is needed because tolower is undefined for negative char values other than EOF.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
      });
  return !account.empty() && !same;
}

// With a flat position no side is an exit; a long is left by selling and a short by buying.
bool IbOrderRouter::IsExitOfOpenPosition(Side side) const {
  if (ib_position_ == 0) return false;
  return ib_position_ > 0 ? side == Side::Sell : side == Side::Buy;
}

Order IbOrderRouter::ToOrder(int32_t order_id, const OwnOrder& own) const {
  Order order(order_id, own.Ticket.Side(), KindOf(own.Ticket.OrderType), own.Ticket.Price(),
              own.Remaining(), IbOrderRefs::IsProtective(own.Ticket.OrderRef), false);
  order.StrategyKey = IbOrderRefs::StrategyOf(own.Ticket.OrderRef);
  return order;
}

// Own orders come first, then the external ones. An own order whose cancel has been requested
// stays listed until IB confirms its end, and realized points come from the fill-based book.
TradingSnapshot IbOrderRouter::Snapshot() const {
  auto orders = std::make_shared<std::vector<Order>>();
  for (int32_t id : ActiveOwn()) orders->push_back(ToOrder(id, own_.at(id)));
  for (const IbOpenOrder* order : ActiveExternal()) orders->push_back(ToExternalOrder(*order));
  const PositionView position = Position();
  TradingSnapshot snapshot;
  snapshot.PositionQuantity = position.Quantity;
  snapshot.AveragePrice = position.AveragePrice;
  snapshot.RealizedPoints = book_.RealizedPoints;
  snapshot.Orders = std::move(orders);
  return snapshot;
}

void IbOrderRouter::Publish() {
  if (on_snapshot_) on_snapshot_(Snapshot());
}

void IbOrderRouter::RequireArmed() const {
  if (auto refusal = OrderRefusals::ForAction(armed_, OrderRefusals::RealDisarmed)) {
    throw OrderRefusedException(*refusal);
  }
}

void IbOrderRouter::RefuseIfExternal(int32_t order_id) const {
  // An own order wins when its id equals the id under which an external order is shown. An unknown
  // id passes, and Cancel and Modify then do nothing.
  if (own_.contains(order_id)) return;
  for (const IbOpenOrder* order : ActiveExternal()) {
    if (ViewIdOf(*order) == order_id) throw OrderRefusedException(std::string(kExternalOrder));
  }
}

// Exits of one position share a group. The remembered name is used first, then that of a live own
// exit, which covers orders learned from IB's reports, and only then is a new name made.
std::string IbOrderRouter::ExitGroup() {
  if (exit_group_) return *exit_group_;
  const std::string exit_action = ib_position_ > 0 ? "SELL" : "BUY";
  if (!adopting_forbidden_) {
    for (int32_t id : ActiveOwn()) {
      const OwnOrder& own = own_.at(id);
      // An exit already being cancelled is no basis for a group, and the prefix limits adoption to
      // names of the form built below.
      if (own.Ticket.Action == exit_action && !own.CancelRequested &&
          own.Ticket.OcaGroup.starts_with("KVX-")) {
        exit_group_ = own.Ticket.OcaGroup;
        break;
      }
    }
  }
  if (!exit_group_) {
    // The counter keeps two names apart even when the clock returns the same value for both.
    ++group_counter_;
    exit_group_ = "KVX-" + std::to_string(setup_.ConId) + "-" +
                  std::to_string(Now().time_since_epoch().count()) + "-" +
                  std::to_string(group_counter_);
  }
  // The ban on adopting is spent once a group is remembered, because later calls return that group
  // directly.
  adopting_forbidden_ = false;
  return *exit_group_;
}

void IbOrderRouter::Register(int32_t order_id, const IbOrderTicket& ticket, double filled,
                             std::optional<TimePoint> sent_at) {
  OwnOrder own;
  own.Ticket = ticket;
  own.Filled = filled;
  // Stamping the current poll generation stops OnOpenOrderEnd from counting a miss for an order
  // registered after that poll was requested.
  own.PollGeneration = poll_generation_;
  own.SentAt = sent_at;
  own_.insert_or_assign(order_id, std::move(own));
}

void IbOrderRouter::Forget(int32_t order_id) {
  own_.erase(order_id);
  // The id is remembered because IB may still deliver an open-order report for a finished order,
  // and OnOpenOrder would otherwise register it again.
  forgotten_.insert(order_id);
}

Order IbOrderRouter::Place(Side side, OrderKind kind, double price, int32_t quantity,
                           bool protective, const std::optional<std::string>& strategy_key) {
  // Checked before an order id is taken, so a refused order leaves no trace in the book.
  if (auto refusal = OrderRefusals::ForPlace(armed_, OrderRefusals::RealDisarmed, quantity,
                                             setup_.MaxQuantity)) {
    throw OrderRefusedException(*refusal);
  }
  const double rounded =
      kind == OrderKind::Market
          ? 0
          : PriceMath::TicksToPrice(PriceMath::PriceToTicks(price, setup_.TickSize),
                                    setup_.TickSize);
  // A hedge order stays outside the exit group even when its side would reduce the position, so it
  // is not tied to the fate of the exits. An order without a strategy key can be an exit.
  const bool exit = strategy_key != kHedgeStrategy && IsExitOfOpenPosition(side);
  const int32_t order_id = gateway_.NextOrderId();

  IbOrderTicket ticket;
  ticket.OrderId = order_id;
  ticket.ConId = setup_.ConId;
  ticket.Action = side == Side::Sell ? "SELL" : "BUY";
  ticket.OrderType = kind == OrderKind::Limit ? "LMT" : kind == OrderKind::Market ? "MKT" : "STP";
  ticket.TotalQuantity = quantity;
  if (kind == OrderKind::Limit) ticket.LmtPrice = rounded;
  if (kind == OrderKind::Stop) ticket.AuxPrice = rounded;
  ticket.OrderRef = IbOrderRefs::Build(protective, strategy_key);
  ticket.Tif = "DAY";
  ticket.OutsideRth = true;
  if (exit) {
    ticket.OcaGroup = ExitGroup();
    // OnOpenOrder assumes the same type for every reported order that has a group; with different
    // values, its comparison of tickets would see a change where there is none.
    ticket.OcaType = 2;
  }
  ticket.Exchange = setup_.Exchange;

  const std::string contract = " (conId " + std::to_string(setup_.ConId) + ")";
  if (kind == OrderKind::Market) {
    AppLog::Warning("ORDEN REAL: " + ticket.Action + " MKT " + std::to_string(quantity) + contract);
  } else {
    AppLog::Warning("ORDEN REAL: " + ticket.Action + " " + ticket.OrderType + " " +
                    std::to_string(quantity) + " @ " + General(rounded) + contract);
  }
  // The entry must exist before IB can answer, since OnOrderStatus and OnOrderError ignore ids
  // that are not in own_.
  Register(order_id, ticket, 0, Now());
  gateway_.PlaceOrder(ticket);
  Publish();
  return ToOrder(order_id, own_.at(order_id));
}

void IbOrderRouter::SendCancel(int32_t order_id) {
  // The order stays in own_ until IB reports its end. Meanwhile the flag keeps it out of moves,
  // resizes, break-even and group adoption; OnOrderError clears it when IB refuses the cancel.
  own_.at(order_id).CancelRequested = true;
  gateway_.CancelOrder(order_id);
}

void IbOrderRouter::Cancel(int32_t order_id) {
  RequireArmed();
  RefuseIfExternal(order_id);
  if (!own_.contains(order_id)) return;
  AppLog::Warning("CANCELA ORDEN REAL #" + std::to_string(order_id));
  SendCancel(order_id);
  Publish();
}

// IB treats a ticket sent again under the same order id as a change of that order. An unknown
// order, or one already being cancelled, is left alone.
void IbOrderRouter::Modify(int32_t order_id, double price) {
  RequireArmed();
  RefuseIfExternal(order_id);
  auto found = own_.find(order_id);
  if (found == own_.end() || found->second.CancelRequested) return;
  OwnOrder& own = found->second;
  const double rounded =
      PriceMath::TicksToPrice(PriceMath::PriceToTicks(price, setup_.TickSize), setup_.TickSize);
  IbOrderTicket changed = own.Ticket;
  if (changed.IsLimit()) {
    changed.LmtPrice = rounded;
  } else {
    changed.AuxPrice = rounded;
  }
  changed.OutsideRth = true;
  AppLog::Warning("MUEVE ORDEN REAL #" + std::to_string(order_id) + " a " + General(rounded));
  own.Ticket = changed;
  // Starts the window in which OnOpenOrder will not let an older report overwrite the new price.
  own.SentAt = Now();
  gateway_.PlaceOrder(changed);
  Publish();
}

BreakEvenResult IbOrderRouter::BreakEven(std::optional<double> bid, std::optional<double> ask,
                                         int32_t offset_ticks) {
  RequireArmed();
  const PositionView position = Position();
  const TradingSnapshot snapshot = Snapshot();
  std::vector<Order> orders;
  for (const Order& order : *snapshot.Orders) {
    const OwnOrder* own = order.External ? nullptr : FindOwn(order.OrderId);
    // A stop on its way out must not reach the planner, which could choose to move it instead of
    // asking for a new one.
    if (own && own->CancelRequested) continue;
    orders.push_back(order);
  }
  const BreakEvenPlan plan = BreakEvenPlanner::PlanBreakEven(
      position.Quantity, position.AveragePrice, orders, bid, ask, setup_.TickSize, offset_ticks);
  if (plan.Result != BreakEvenResult::Applied) return plan.Result;

  const int32_t size = std::abs(position.Quantity);
  const std::vector<Order>& stops = plan.StopsToMoveOrEmpty();
  // With no stop to move, a new protective one is placed for the whole position on its exit side;
  // Place publishes the snapshot itself.
  if (stops.empty()) {
    Place(position.Quantity > 0 ? Side::Sell : Side::Buy, OrderKind::Stop, plan.StopPrice, size,
          true, std::nullopt);
    return BreakEvenResult::Applied;
  }
  for (const Order& stop : stops) {
    auto found = stop.External ? own_.end() : own_.find(stop.OrderId);
    if (found == own_.end()) continue;
    OwnOrder& own = found->second;
    AppLog::Warning("BREAK EVEN REAL: se mueve el stop #" + std::to_string(stop.OrderId) + " a " +
                    General(plan.StopPrice) + " (" + std::to_string(size) + " contratos)");
    IbOrderTicket moved = own.Ticket;
    moved.AuxPrice = plan.StopPrice;
    // IB's total includes contracts already filled: with 1 filled and a position of 2 the total
    // becomes 3, which leaves 2 working.
    moved.TotalQuantity = WholeFilled(own.Filled) + size;
    moved.OutsideRth = true;
    own.Ticket = moved;
    own.SentAt = Now();
    gateway_.PlaceOrder(moved);
  }
  Publish();
  return BreakEvenResult::Applied;
}

// Cancels go out ahead of the market order, because an exit that still filled after the close
// would open a position the other way. The ticket is built here and not by Place, so MaxQuantity
// does not limit it: a long of 8 is closed by one SELL 8.
void IbOrderRouter::CloseAll() {
  RequireArmed();
  for (int32_t id : ActiveOwn()) {
    AppLog::Warning("CANCELA ORDEN REAL #" + std::to_string(id));
    SendCancel(id);
  }
  if (ib_position_ != 0) {
    IbOrderTicket ticket;
    ticket.OrderId = gateway_.NextOrderId();
    ticket.ConId = setup_.ConId;
    ticket.Action = ib_position_ < 0 ? "BUY" : "SELL";
    ticket.OrderType = "MKT";
    ticket.TotalQuantity = std::abs(ib_position_);
    ticket.OrderRef = std::string(IbOrderRefs::OwnPrefix);
    ticket.Tif = "DAY";
    ticket.OutsideRth = true;
    ticket.Exchange = setup_.Exchange;
    AppLog::Warning("CIERRE REAL A MERCADO: " + ticket.Action + " " +
                    std::to_string(ticket.TotalQuantity));
    gateway_.PlaceOrder(ticket);
  }
  Publish();
}

// The id must be in own_, otherwise at() throws. With 2 filled, asking for 3 remaining sends a
// total of 5. Nothing is published here; OnPosition does that once after all its resizes.
void IbOrderRouter::Resize(int32_t order_id, int32_t remaining) {
  OwnOrder& own = own_.at(order_id);
  IbOrderTicket resized = own.Ticket;
  resized.TotalQuantity = remaining + WholeFilled(own.Filled);
  resized.OutsideRth = true;
  own.Ticket = resized;
  own.SentAt = Now();
  gateway_.PlaceOrder(resized);
}

// The action is a Spanish phrase that completes the sentence, such as "cancelar la orden". The
// symbol is added only when the setup has one, and without a handler the text is dropped.
void IbOrderRouter::RaiseRejected(std::string_view action, int32_t order_id, int32_t code,
                                  const std::string& text) {
  std::string message = "IBKR rechazó " + std::string(action) + " #" + std::to_string(order_id);
  if (!setup_.Symbol.empty()) message += " en " + setup_.Symbol;
  message += ": " + BrokerRejectionReason::Explain(code, text);
  if (order_rejected_) order_rejected_(message);
}

}  // namespace vc::core
