#pragma once

#include <optional>
#include <string>

namespace vc::ibkr {

// How IBKR answered one option order: a what-if check with its figures, or a real order.
struct OptionOrderOutcome {
  // The status of an order IBKR did not answer in time.
  static constexpr const char* NoAnswerStatus = "Sin respuesta";

  int OrderId = 0;
  // False when IBKR rejected the order, and for a what-if check that got no answer.
  bool Accepted = false;
  std::string Status;  // IBKR's order status, "Rechazada" or "Sin respuesta"
  std::string Message;
  std::optional<double> Commission;  // what-if commission and fees
  std::optional<std::string> InitMarginChange;
  std::optional<std::string> MaintMarginChange;
  std::optional<std::string> MarginCurrency;

  bool operator==(const OptionOrderOutcome& other) const;
};

std::string ToString(const OptionOrderOutcome& outcome);

// A status change of a real option order.
struct OptionOrderUpdate {
  int OrderId = 0;
  std::string Status;
  double Filled = 0;  // contracts
  double AverageFillPrice = 0;

  bool operator==(const OptionOrderUpdate& other) const;
};

std::string ToString(const OptionOrderUpdate& update);

}  // namespace vc::ibkr
