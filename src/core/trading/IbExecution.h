#pragma once

#include <QDateTime>
#include <cstdint>
#include <string>

namespace vc::core {

// One execution (fill) as IB's gateway reports it.
struct IbExecution {
  std::string ExecId;  // unique per fill
  int32_t OrderId = 0;
  int32_t ConId = 0;
  std::string Side;    // "BOT" for bought, anything else for sold
  int32_t Shares = 0;  // filled contracts, truncated toward zero
  double Price = 0;
  QDateTime Time;        // with its UTC offset; equal when it names the same instant
  std::string OrderRef;  // empty when none
  std::string Account;   // empty when none

  // NaN equals NaN.
  bool operator==(const IbExecution& other) const;
};

// "IbExecution { ExecId = ..., ... }" with numbers in the current locale.
std::string ToString(const IbExecution& execution);

}  // namespace vc::core
