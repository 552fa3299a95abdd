#pragma once

#include <QFuture>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/strategies/CopyGroup.h"
#include "core/trading/CopyGroupPorts.h"
#include "core/trading/ITradingSession.h"
#include "core/util/HandlerGate.h"

namespace vc::core {

// The session of a copy group: every order action is repeated on one member session per account,
// master first, slaves with their multiplier. An order goes to every member or, refused before
// anything is sent, to none. What the panel sees (snapshots, fills) is the master's; faults come
// from every member, and a broker's rejection of any member's order arrives as OrderRejected with
// the account in front. Events are raised on the thread the member raised them on, and never once
// the group's destruction has begun: it waits for the events being raised again to return.
//
// The member sessions belong to whoever built the group (the trading panel), which closes them;
// disposing of the group releases nothing.
//
// Order actions are called on the thread the group lives on (the UI thread) and run the members
// strictly one after another, each awaited before the next, continuing on that thread; the twins
// (the member orders placed with each master order) are only touched there. The members never
// change, so the getters take no lock.
class GroupTradingSession final : public ITradingSession, public ICopyGroupSession {
  Q_OBJECT

 public:
  // One session per member account, keyed by account. ArgumentError when one is missing.
  GroupTradingSession(CopyGroup group,
                      const std::map<std::string, std::shared_ptr<ITradingSession>>& sessions,
                      QObject* parent = nullptr);
  ~GroupTradingSession() override;

  bool IsSimulated() const override;
  SessionKind Kind() const override { return SessionKind::Group; }
  // "grupo " and the group's name.
  std::string Account() const override;
  InstrumentPtr TradeInstrument() const override;
  // The smallest of the members'.
  int32_t MaxQuantity() const override;
  bool Armed() const override;
  std::optional<TradingSnapshot> Latest() const override;

  QFuture<void> SetArmedAsync(bool armed) override;
  // Returns the master's order.
  QFuture<Order> PlaceAsync(Side side, OrderKind kind, double price, int32_t quantity,
                            bool protective, std::optional<std::string> strategy_key) override;
  QFuture<void> CancelAsync(int32_t order_id) override;
  QFuture<void> ModifyAsync(int32_t order_id, double price) override;
  // The master's result; the slaves' are not looked at.
  QFuture<BreakEvenResult> BreakEvenAsync(std::optional<double> bid, std::optional<double> ask,
                                          int32_t offset_ticks) override;
  QFuture<void> CloseAllAsync() override;
  QFuture<void> DisposeAsync() override;

  // "B tiene 1 y debería tener 2" for each slave whose position is not the master's times its
  // multiplier.
  std::vector<std::string> OutOfSyncAccounts() const override;

  const CopyGroup& Group() const { return group_; }
  // The member session of exactly that account, or null.
  std::shared_ptr<ITradingSession> SessionOf(std::string_view account) const;

  // The refusal "Grupo <name>: <what> (<errors joined with "; ">)", followed by "; siguen
  // activas en " and the accounts when `working` names the accounts whose orders stay working.
  std::string FailureText(const std::vector<std::string>& errors, std::string_view what,
                          const std::vector<std::string>& working = {}) const;
  // Throws OrderRefusedException with FailureText unless `errors` is empty.
  void ThrowIfAny(const std::vector<std::string>& errors, std::string_view what,
                  const std::vector<std::string>& working = {}) const;

 private:
  struct Member {
    CopyLink Link;
    std::shared_ptr<ITradingSession> Session;
  };
  struct PlaceRun;
  struct ChangeRun;
  // The member order ids placed with one master order, by account.
  using TwinIds = std::map<std::string, int32_t>;

  const Member& Master() const { return members_.front(); }
  QFuture<Order> PlaceOnSlave(const std::shared_ptr<PlaceRun>& run, size_t index);
  QFuture<void> Change(int32_t order_id, bool cancel, double price);
  QFuture<void> ChangeSlave(const std::shared_ptr<ChangeRun>& run, size_t index);
  // The twin of the master order on one slave: the recorded one while it works, else the first
  // matching order not twinned to another master order.
  std::optional<int32_t> TwinOn(const Member& slave, const Order& master);
  QFuture<BreakEvenResult> BreakEvenFrom(size_t index, BreakEvenResult master_result,
                                         std::optional<double> bid, std::optional<double> ask,
                                         int32_t offset_ticks);
  QFuture<void> CloseAllFrom(size_t index, std::shared_ptr<std::vector<std::string>> errors);
  QFuture<void> ArmFrom(size_t index, bool armed);

  const CopyGroup group_;
  const std::vector<Member> members_;
  // By master order id; UI thread only. Kept for the session's life (a few ids per order), so a
  // cancelled twin still listed by a late snapshot is never taken for another order's twin.
  std::map<int32_t, TwinIds> twins_;
  // Passed by the members' events on their threads. Shared with the connections, which Qt may
  // still be calling while it disconnects them from the group being destroyed.
  const std::shared_ptr<HandlerGate> events_ = std::make_shared<HandlerGate>();
};

}  // namespace vc::core
