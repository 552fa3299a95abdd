#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/trading/ExecutionReport.h"
#include "core/trading/ITradingSession.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// How a strategy entry ended: the error text (none after a success), whether the entry was
// placed, and its order id (0 when it was not).
struct StrategyEntryResult {
  std::optional<std::string> Error;
  bool Ok = false;
  int32_t OrderId = 0;

  bool operator==(const StrategyEntryResult&) const = default;
};

// The only way an automatic strategy reaches a broker: through the trading panel of its pane,
// which files a stop/target plan for every entry and places it once the entry fills. Every
// member is called on the UI thread; no future fails.
class IStrategyTradingPort {
 public:
  virtual ~IStrategyTradingPort() = default;

  // Places an entry tagged with the strategy key (prices rounded to the tick) and plans its stop
  // and target. Nothing is placed without session or while sending is switched off.
  virtual QFuture<StrategyEntryResult> PlaceStrategyEntryAsync(const std::string& strategy_key,
                                                               Side side, OrderKind kind,
                                                               double entry, double stop,
                                                               double target, int32_t quantity) = 0;
  // Cancels an entry and forgets its plan; the error text, or none.
  virtual QFuture<std::optional<std::string>> CancelStrategyEntryAsync(int32_t order_id) = 0;
  // Closes the position and cancels the working orders; strategies pass false (no question).
  // Never dropped: while another action runs it waits for it.
  virtual QFuture<void> CloseAllAsync(bool confirm) = 0;
  // The open session, or none.
  virtual const std::shared_ptr<ITradingSession>& Session() const = 0;
  // Calls handler on receiver's thread (the UI thread) once per execution of the open session.
  virtual QMetaObject::Connection SubscribeExecutions(
      QObject* receiver, std::function<void(const ExecutionReport&)> handler) = 0;
};

}  // namespace vc::core
