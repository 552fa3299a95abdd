#pragma once

#include <optional>
#include <string>

namespace vc::core {

// The Spanish explanation shown when IB rejects an order, a change or a cancellation of one of
// the program's own orders.
namespace BrokerRejectionReason {

// The explanation of the code ("IBKR no la acepta" for codes without one), then " (código N)",
// and ". IBKR dice: " with the cleaned gateway text when anything of it is left.
std::string Explain(int code, const std::optional<std::string>& text);

// The gateway text fit for display: tags become spaces, runs of white space one space, trimmed,
// cut to 220 characters followed by "…".
std::string Clean(const std::optional<std::string>& text);

}  // namespace BrokerRejectionReason

}  // namespace vc::core
