/*
 * Presents several member sessions as one, with the master at index 0 supplying the position,
 * orders and fills shown. Operations walk the members one at a time: each step starts when the
 * previous member's future has finished, and continuations run on this object's thread. PlaceAsync
 * records in twins_ which slave order mirrors a master order, and CancelAsync and ModifyAsync look
 * it up through TwinOn. Placing, changing and closing gather slave failures into one refusal,
 * while arming and break even end at the first failure.
 */
#include "core/trading/GroupTradingSession.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include "core/strategies/CopyFanOut.h"
#include "core/trading/SessionFutures.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"

namespace vc::core {

namespace {

// The member's future, also when the call throws instead of failing it; a member future
// dropped unfinished counts as a failure, so every member is answered for.
template <class F>
struct FutureResult;
// Unwraps QFuture<T> to T, so MemberCall can name the result type of the call it is given.
template <class T>
struct FutureResult<QFuture<T>> {
  using Type = T;
};

template <class Call>
auto MemberCall(Call call) -> decltype(call()) {
  using Result = typename FutureResult<decltype(call())>::Type;
  decltype(call()) future;
  try {
    future = call();
  } catch (...) {
    // Turns a throw into a failed future, so the next step finds both kinds of failure through
    // FailureOf.
    return FailedFuture<Result>(std::current_exception());
  }
  // A cancelled future holds no result for a later done.result() to read. Throwing here sends it
  // down the failure path instead.
  return future.onCanceled([]() -> Result { throw OperationCanceledError(); });
}

// The failure of a finished future, or null.
template <class T>
std::exception_ptr FailureOf(QFuture<T> done) {
  // waitForFinished rethrows the stored exception. Callers pass a finished future, so it does not
  // block.
  try {
    done.waitForFinished();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Continues a member's future on the group's thread with a step that returns the next future.
template <class T, class Step>
auto After(QObject* context, QFuture<T> future, Step step) {
  // The step itself returns a future, so the continuation yields a future inside a future. unwrap
  // flattens it, and the caller's future finishes only when the last step of the walk has.
  return ContinueOn(context, std::move(future), std::move(step)).unwrap();
}

std::string MemberError(const std::string& account, const std::exception_ptr& error) {
  return account + ": " + ExceptionMessage(error);
}

// A session without a snapshot counts as flat.
int32_t PositionOf(const ITradingSession& session) {
  const std::optional<TradingSnapshot> latest = session.Latest();
  return latest ? latest->PositionQuantity : 0;
}

std::string Joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string joined;
  for (const std::string& text : texts) {
    if (!joined.empty()) joined += separator;
    joined += text;
  }
  return joined;
}

}  // namespace

// One placement while it goes from member to member.
struct GroupTradingSession::PlaceRun {
  // Pairs of account and quantity with the master's first; PlaceOnSlave therefore starts at index
  // 1.
  std::vector<std::pair<std::string, int32_t>> Orders;
  Side OrderSide = Side::Buy;
  OrderKind Kind = OrderKind::Limit;
  double Price = 0;
  bool Protective = false;
  std::optional<std::string> StrategyKey;
  Order MasterOrder;
  // The order id each slave returned, by account; slaves that failed have no entry.
  TwinIds Twins;
  // Accounts that accepted the order, named in the refusal when others did not.
  std::vector<std::string> Working;
  std::vector<std::string> Errors;
};

// One cancel or move while it goes from twin to twin.
struct GroupTradingSession::ChangeRun {
  int32_t OrderId = 0;
  bool Cancel = false;
  // Not read for a cancel.
  double Price = 0;
  // (account, twin id) in slave order.
  std::vector<std::pair<std::string, int32_t>> Twins;
  std::vector<std::string> Errors;
  // The slaves without a twin, told after the failures of the changes sent.
  std::vector<std::string> Missing;
};

namespace {

// Runs before any signal is connected, so a group with a missing or null member session is never
// partly wired. The throw leaves the constructor.
std::vector<CopyLink> CheckedMembers(
    const CopyGroup& group,
    const std::map<std::string, std::shared_ptr<ITradingSession>>& sessions) {
  std::vector<CopyLink> members = group.Members();
  for (const CopyLink& member : members) {
    const auto found = sessions.find(member.Account);
    if (found == sessions.end() || !found->second) {
      throw ArgumentError("Falta la sesión de la cuenta " + member.Account + " del grupo " +
                          group.Name);
    }
  }
  return members;
}

}  // namespace

GroupTradingSession::GroupTradingSession(
    CopyGroup group, const std::map<std::string, std::shared_ptr<ITradingSession>>& sessions,
    QObject* parent)
    : ITradingSession(parent), group_(std::move(group)), members_([&] {
        // This initializer reads group_, which therefore has to be declared before members_ in the
        // class.
        std::vector<Member> members;
        for (CopyLink& link : CheckedMembers(group_, sessions)) {
          // The session is looked up first because moving the link would take its account text
          // away.
          std::shared_ptr<ITradingSession> session = sessions.at(link.Account);
          members.push_back({std::move(link), std::move(session)});
        }
        return members;
      }()) {
  // Direct connections: each event is raised again at once, on the member's own thread, while
  // the events gate is open.
  ITradingSession* master = Master().Session.get();
  // Snapshots and fills are forwarded from the master alone; repeating those of the slaves would
  // show one group order several times. The lambda holds its own copy of the gate pointer and asks
  // the gate before it touches this.
  connect(
      master, &ITradingSession::SnapshotChanged, this,
      [this, gate = events_](const TradingSnapshot& snapshot) {
        gate->Run([&] { emit SnapshotChanged(snapshot); });
      },
      Qt::DirectConnection);
  connect(
      master, &ITradingSession::ExecutionReported, this,
      [this, gate = events_](const ExecutionReport& report) {
        gate->Run([&] { emit ExecutionReported(report); });
      },
      Qt::DirectConnection);
  // Faults and rejections are forwarded from every member, the master included, since trouble on a
  // slave would otherwise go unseen.
  for (const Member& member : members_) {
    connect(
        member.Session.get(), &ITradingSession::Faulted, this,
        [this, gate = events_](const std::exception_ptr& error) {
          gate->Run([&] { emit Faulted(error); });
        },
        Qt::DirectConnection);
    connect(
        member.Session.get(), &ITradingSession::OrderRejected, this,
        [this, gate = events_, account = member.Link.Account](const std::string& text) {
          // The text alone does not tell which account refused, so the account goes in front.
          gate->Run([&] { emit OrderRejected(account + ": " + text); });
        },
        Qt::DirectConnection);
  }
}

// A member may be raising an event on its own thread right now: the group stays whole until it
// has returned, and raises nothing after.
GroupTradingSession::~GroupTradingSession() { events_->Close(); }

// One real member is enough to make the group count as real.
bool GroupTradingSession::IsSimulated() const {
  return std::all_of(members_.begin(), members_.end(),
                     [](const Member& member) { return member.Session->IsSimulated(); });
}

std::string GroupTradingSession::Account() const { return "grupo " + group_.Name; }

InstrumentPtr GroupTradingSession::TradeInstrument() const {
  return Master().Session->TradeInstrument();
}

// The strictest member sets the limit: 10, 5 and 20 give 5.
int32_t GroupTradingSession::MaxQuantity() const {
  int32_t smallest = Master().Session->MaxQuantity();
  for (const Member& member : members_)
    smallest = std::min(smallest, member.Session->MaxQuantity());
  return smallest;
}

// A single disarmed member makes the whole group read as disarmed.
bool GroupTradingSession::Armed() const {
  return std::all_of(members_.begin(), members_.end(),
                     [](const Member& member) { return member.Session->Armed(); });
}

std::optional<TradingSnapshot> GroupTradingSession::Latest() const {
  return Master().Session->Latest();
}

// Returns null for an account outside the group, which the arming check in PlaceAsync treats as
// not armed.
std::shared_ptr<ITradingSession> GroupTradingSession::SessionOf(std::string_view account) const {
  for (const Member& member : members_) {
    if (member.Link.Account == account) return member.Session;
  }
  return nullptr;
}

// For group G with B failing and A holding the order, the text reads "Grupo G: ... (B: reason);
// siguen activas en A". The last part is left out when no working accounts are passed.
std::string GroupTradingSession::FailureText(const std::vector<std::string>& errors,
                                             std::string_view what,
                                             const std::vector<std::string>& working) const {
  std::string text =
      "Grupo " + group_.Name + ": " + std::string(what) + " (" + Joined(errors, "; ") + ")";
  if (!working.empty()) text += "; siguen activas en " + Joined(working, ", ");
  return text;
}

void GroupTradingSession::ThrowIfAny(const std::vector<std::string>& errors, std::string_view what,
                                     const std::vector<std::string>& working) const {
  if (!errors.empty()) throw OrderRefusedException(FailureText(errors, what, working));
}

QFuture<void> GroupTradingSession::SetArmedAsync(bool armed) { return ArmFrom(0, armed); }

// Handles the member at index and calls itself for the next. A failure ends the walk: members
// before it keep the new state and those after it are not asked.
QFuture<void> GroupTradingSession::ArmFrom(size_t index, bool armed) {
  if (index == members_.size()) return CompletedFuture();
  const std::shared_ptr<ITradingSession> session = members_[index].Session;
  // MemberCall runs its lambda before returning, so that one may capture locals by reference. The
  // continuation runs later and has to capture by value; the other walks follow the same pattern.
  return After(this, MemberCall([&] { return session->SetArmedAsync(armed); }),
               [this, index, armed](QFuture<void> done) {
                 if (std::exception_ptr failure = FailureOf(done)) {
                   return FailedFuture(failure);
                 }
                 return ArmFrom(index + 1, armed);
               });
}

QFuture<Order> GroupTradingSession::PlaceAsync(Side side, OrderKind kind, double price,
                                               int32_t quantity, bool protective,
                                               std::optional<std::string> strategy_key) {
  // The quantities for all accounts are settled before anything is sent, so a refused plan leaves
  // no order behind.
  FanOutPlan plan =
      CopyFanOut::PlanPlace(group_, quantity, MaxQuantity(), [this](const std::string& account) {
        const std::shared_ptr<ITradingSession> session = SessionOf(account);
        return session && session->Armed();
      });
  if (!plan.IsAllowed()) {
    return RefusedFuture<Order>("Grupo " + group_.Name + ": " + *plan.Refusal);
  }
  // Shared ownership keeps the state alive across the continuations, which outlive this call.
  auto run = std::make_shared<PlaceRun>();
  run->Orders = std::move(plan.Orders);
  run->OrderSide = side;
  run->Kind = kind;
  run->Price = price;
  run->Protective = protective;
  run->StrategyKey = std::move(strategy_key);
  const std::shared_ptr<ITradingSession> master = Master().Session;
  // The master's quantity also comes from the plan, not directly from the argument.
  const int32_t master_quantity = run->Orders.front().second;
  // The master's own failure is the caller's answer, unchanged; no slave is asked then.
  return After(this, MemberCall([&] {
                 return master->PlaceAsync(side, kind, price, master_quantity, protective,
                                           run->StrategyKey);
               }),
               [this, run](QFuture<Order> done) {
                 if (std::exception_ptr failure = FailureOf(done)) {
                   return FailedFuture<Order>(failure);
                 }
                 run->MasterOrder = done.result();
                 // From here on an order is live, so a later refusal has to name this account.
                 run->Working.push_back(Master().Link.Account);
                 return PlaceOnSlave(run, 1);
               });
}

// Sends the order to one slave and then moves to the next, whether or not it was accepted. A
// refusal at the end therefore does not mean that nothing was placed.
QFuture<Order> GroupTradingSession::PlaceOnSlave(const std::shared_ptr<PlaceRun>& run,
                                                 size_t index) {
  if (index == run->Orders.size()) {
    // Stored even when some slaves failed, so a later cancel or move of the master order still
    // reaches those that accepted it.
    twins_[run->MasterOrder.OrderId] = run->Twins;
    if (!run->Errors.empty()) {
      return RefusedFuture<Order>(
          FailureText(run->Errors, "no se pudo enviar a todas las cuentas", run->Working));
    }
    return CompletedFuture(run->MasterOrder);
  }
  // These names refer into run->Orders, so the continuation takes its own copy of the account.
  const auto& [account, quantity] = run->Orders[index];
  const std::shared_ptr<ITradingSession> session = SessionOf(account);
  return After(this, MemberCall([&] {
                 return session->PlaceAsync(run->OrderSide, run->Kind, run->Price, quantity,
                                            run->Protective, run->StrategyKey);
               }),
               [this, run, index, account = account](QFuture<Order> done) {
                 if (std::exception_ptr failure = FailureOf(done)) {
                   // The failure is noted without stopping, which gives the remaining slaves their
                   // order.
                   run->Errors.push_back(MemberError(account, failure));
                 } else {
                   run->Twins[account] = done.result().OrderId;
                   run->Working.push_back(account);
                 }
                 return PlaceOnSlave(run, index + 1);
               });
}

QFuture<void> GroupTradingSession::CancelAsync(int32_t order_id) {
  return Change(order_id, true, 0);
}

QFuture<void> GroupTradingSession::ModifyAsync(int32_t order_id, double price) {
  return Change(order_id, false, price);
}

// Finds the slave order that mirrors a master order. A recorded id has priority; without one, the
// slave's working orders are searched for a match and the result is recorded. Returns none when
// the slave has no such order.
std::optional<int32_t> GroupTradingSession::TwinOn(const Member& slave, const Order& master) {
  const std::optional<TradingSnapshot> latest = slave.Session->Latest();
  // Without a snapshot the slave counts as having no orders.
  const std::vector<Order>& orders = latest ? *latest->Orders : *EmptyOrderList();
  const std::string& account = slave.Link.Account;
  // Adds an empty record when the group did not place this master order itself, for instance one
  // that was working before the group opened.
  TwinIds& recorded = twins_[master.OrderId];
  if (const auto found = recorded.find(account); found != recorded.end()) {
    const bool working = std::any_of(orders.begin(), orders.end(), [&](const Order& order) {
      return order.OrderId == found->second;
    });
    if (working) return found->second;
    // Cancelled or filled at the broker: no other order stands in for it.
    return std::nullopt;
  }
  // Collects slave orders already paired with other master orders. If master orders 1 and 2 look
  // alike and slave order 7 belongs to 1, the search for 2 is told that 7 is taken.
  std::set<int32_t> taken;
  for (const auto& [master_id, ids] : twins_) {
    if (master_id == master.OrderId) continue;
    if (const auto twin = ids.find(account); twin != ids.end()) taken.insert(twin->second);
  }
  const InstrumentPtr instrument = Master().Session->TradeInstrument();
  // The tick size is passed as 0 while the master has no instrument.
  const std::optional<Order> twin =
      CopyFanOut::FindTwin(master, orders, instrument ? instrument->TickSize : 0, taken);
  if (!twin) return std::nullopt;
  // Recording the match lets the next change find the order by id, even after its price has moved.
  recorded[account] = twin->OrderId;
  return twin->OrderId;
}

// Shared path of cancel and move: pairs the slave orders, changes the master, then hands the pairs
// to ChangeSlave.
QFuture<void> GroupTradingSession::Change(int32_t order_id, bool cancel, double price) {
  auto run = std::make_shared<ChangeRun>();
  run->OrderId = order_id;
  run->Cancel = cancel;
  run->Price = price;
  // The twins are found before anything changes, so a moved order is matched where it was.
  const std::optional<TradingSnapshot> latest = Master().Session->Latest();
  const std::vector<Order>& orders = latest ? *latest->Orders : *EmptyOrderList();
  const auto master_order = std::find_if(
      orders.begin(), orders.end(), [&](const Order& order) { return order.OrderId == order_id; });
  // An order absent from the master's latest snapshot cannot be matched, so the request goes to
  // the master alone and no slave is reported as missing it.
  if (master_order != orders.end()) {
    for (size_t i = 1; i < members_.size(); ++i) {
      const std::string& account = members_[i].Link.Account;
      if (const std::optional<int32_t> twin = TwinOn(members_[i], *master_order)) {
        run->Twins.emplace_back(account, *twin);
      } else {
        // Written before the change is sent but shown only after the master succeeded, because a
        // master failure ends the run before ChangeSlave reads Missing.
        run->Missing.push_back(account +
                               " no tiene esa orden; el cambio solo se hizo en la maestra");
      }
    }
  }
  const std::shared_ptr<ITradingSession> master = Master().Session;
  return After(this, MemberCall([&] {
                 return cancel ? master->CancelAsync(order_id)
                               : master->ModifyAsync(order_id, price);
               }),
               [this, run](QFuture<void> done) {
                 // No slave has been touched yet, so the master's failure goes back unchanged and
                 // the accounts still match.
                 if (std::exception_ptr failure = FailureOf(done)) return FailedFuture(failure);
                 return ChangeSlave(run, 0);
               });
}

// Starts at index 0, unlike PlaceOnSlave, because Twins holds slaves only.
QFuture<void> GroupTradingSession::ChangeSlave(const std::shared_ptr<ChangeRun>& run,
                                               size_t index) {
  if (index == run->Twins.size()) {
    std::vector<std::string> errors = run->Errors;
    errors.insert(errors.end(), run->Missing.begin(), run->Missing.end());
    // A slave without a twin is enough to refuse, even when every change sent went through.
    if (errors.empty()) return CompletedFuture();
    return RefusedFuture(FailureText(errors, "el cambio no llegó a todas las cuentas"));
  }
  const auto& [account, twin] = run->Twins[index];
  const std::shared_ptr<ITradingSession> session = SessionOf(account);
  return After(this, MemberCall([&] {
                 return run->Cancel ? session->CancelAsync(twin)
                                    : session->ModifyAsync(twin, run->Price);
               }),
               [this, run, index, account = account](QFuture<void> done) {
                 if (std::exception_ptr failure = FailureOf(done)) {
                   // One slave's failure does not keep the change from the others.
                   run->Errors.push_back(MemberError(account, failure));
                 }
                 return ChangeSlave(run, index + 1);
               });
}

// Every member receives the same quote and offset, the master first; if it fails, no slave is
// asked.
QFuture<BreakEvenResult> GroupTradingSession::BreakEvenAsync(std::optional<double> bid,
                                                             std::optional<double> ask,
                                                             int32_t offset_ticks) {
  const std::shared_ptr<ITradingSession> master = Master().Session;
  return After(this, MemberCall([&] { return master->BreakEvenAsync(bid, ask, offset_ticks); }),
               [this, bid, ask, offset_ticks](QFuture<BreakEvenResult> done) {
                 if (std::exception_ptr failure = FailureOf(done)) {
                   return FailedFuture<BreakEvenResult>(failure);
                 }
                 return BreakEvenFrom(1, done.result(), bid, ask, offset_ticks);
               });
}

QFuture<BreakEvenResult> GroupTradingSession::BreakEvenFrom(size_t index,
                                                            BreakEvenResult master_result,
                                                            std::optional<double> bid,
                                                            std::optional<double> ask,
                                                            int32_t offset_ticks) {
  // The answer is the master's alone. With Applied on the master and NoPosition on a slave, the
  // caller gets Applied.
  if (index == members_.size()) return CompletedFuture(master_result);
  const std::shared_ptr<ITradingSession> session = members_[index].Session;
  return After(this, MemberCall([&] { return session->BreakEvenAsync(bid, ask, offset_ticks); }),
               [this, index, master_result, bid, ask, offset_ticks](QFuture<BreakEvenResult> done) {
                 // Only a failed future ends the walk. It replaces the master's result, although
                 // the members before this one have already handled the request.
                 if (std::exception_ptr failure = FailureOf(done)) {
                   return FailedFuture<BreakEvenResult>(failure);
                 }
                 return BreakEvenFrom(index + 1, master_result, bid, ask, offset_ticks);
               });
}

// Begins with the master at index 0 and shares one error list along the walk.
QFuture<void> GroupTradingSession::CloseAllAsync() {
  return CloseAllFrom(0, std::make_shared<std::vector<std::string>>());
}

// Unlike the other operations, a failure of the master does not spare the slaves: each account may
// hold its own position, so all are asked to close before the failures are reported together.
QFuture<void> GroupTradingSession::CloseAllFrom(size_t index,
                                                std::shared_ptr<std::vector<std::string>> errors) {
  if (index == members_.size()) {
    if (errors->empty()) return CompletedFuture();
    return RefusedFuture(FailureText(*errors, "no se pudo cerrar todo en todas las cuentas"));
  }
  const Member& member = members_[index];
  const std::shared_ptr<ITradingSession> session = member.Session;
  return After(this, MemberCall([&] { return session->CloseAllAsync(); }),
               [this, index, errors, account = member.Link.Account](QFuture<void> done) {
                 if (std::exception_ptr failure = FailureOf(done)) {
                   errors->push_back(MemberError(account, failure));
                 }
                 return CloseAllFrom(index + 1, errors);
               });
}

// Leaves the member sessions open, since whoever supplied them keeps owning and closing them.
QFuture<void> GroupTradingSession::DisposeAsync() { return CompletedFuture(); }

// Returns ready-made sentences rather than bare account names. With the master at 2 and multiplier
// 3, a slave holding 4 gives "B tiene 4 y debería tener 6".
std::vector<std::string> GroupTradingSession::OutOfSyncAccounts() const {
  // 64 bits keep the product with the multiplier from overflowing.
  const int64_t master = PositionOf(*Master().Session);
  std::vector<std::string> texts;
  for (size_t i = 1; i < members_.size(); ++i) {
    const int64_t held = PositionOf(*members_[i].Session);
    const int64_t expected = master * members_[i].Link.Multiplier;
    if (held != expected) {
      texts.push_back(members_[i].Link.Account + " tiene " + std::to_string(held) +
                      " y debería tener " + std::to_string(expected));
    }
  }
  return texts;
}

}  // namespace vc::core
