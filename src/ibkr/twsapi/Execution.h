#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ibkr/twsapi/TwsApiBasics.h"

namespace vc::ibkr {

// One fill, as execDetails reports it.
struct Execution {
  std::string ExecId;
  std::string Time;  // "yyyyMMdd-HH:mm:ss" (UTC) or "yyyyMMdd HH:mm:ss zone"
  std::string AcctNumber;
  std::string Exchange;
  std::string Side;  // "BOT" or "SLD"
  Decimal Shares = 0;
  double Price = 0;
  int64_t PermId = 0;
  int ClientId = 0;
  int OrderId = 0;
  int Liquidation = 0;
  Decimal CumQty = 0;
  double AvgPrice = 0;
  std::string OrderRef;
  std::string EvRule;
  double EvMultiplier = 0;
  std::string ModelCode;
  int LastLiquidity = 0;
  bool PendingPriceRevision = false;
  std::string Submitter;

  bool operator==(const Execution&) const = default;
};

// Which executions reqExecutions asks for; the empty filter asks for all of today's.
struct ExecutionFilter {
  int ClientId = 0;
  std::string AcctCode;
  std::string Time;
  std::string Symbol;
  std::string SecType;
  std::string Exchange;
  std::string Side;
  int LastNDays = kUnsetInteger;
  std::vector<int> SpecificDates;

  bool operator==(const ExecutionFilter&) const = default;
};

}  // namespace vc::ibkr
