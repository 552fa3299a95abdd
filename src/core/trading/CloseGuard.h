#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/trading/Order.h"

namespace vc::core {

class ITradingSession;

// A working order as one trading panel of a closing window reports it.
struct SessionOrder {
  const ITradingSession* Session = nullptr;  // compared by identity, never dereferenced
  core::Order Order;
};

// The question a chart window asks before it closes with own orders still alive.
namespace CloseGuard {

// Each (session, order id) once, in the given order: two panels may show the same session. The
// sessions are alive for the whole call and nothing keeps their addresses afterwards.
std::vector<Order> DistinctOrders(std::span<const SessionOrder> pairs);

// The warning listing the own orders (current locale), none when only other clients' orders are
// working. Every real session is named IBKR, whatever its broker.
std::optional<std::string> WarningFor(std::span<const Order> orders, bool is_real);

}  // namespace CloseGuard

}  // namespace vc::core
