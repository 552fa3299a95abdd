#pragma once

#include <cstdint>
#include <string>

#include "ibkr/twsapi/TwsApiBasics.h"

namespace vc::ibkr {

// One historical bar; Time is epoch seconds as digits (date format 2) or "yyyyMMdd".
struct Bar {
  std::string Time;
  double Open = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;
  Decimal Volume = kUnsetDecimal;
  Decimal WAP = kUnsetDecimal;
  int Count = 0;

  bool operator==(const Bar&) const = default;
};

struct TickAttrib {
  bool CanAutoExecute = false;
  bool PastLimit = false;
  bool PreOpen = false;

  bool operator==(const TickAttrib&) const = default;
};

struct TickAttribLast {
  bool PastLimit = false;
  bool Unreported = false;

  bool operator==(const TickAttribLast&) const = default;
};

struct TickAttribBidAsk {
  bool BidPastLow = false;
  bool AskPastHigh = false;

  bool operator==(const TickAttribBidAsk&) const = default;
};

// One past trade of reqHistoricalTicks "TRADES".
struct HistoricalTickLast {
  int64_t Time = 0;  // epoch seconds
  vc::ibkr::TickAttribLast TickAttribLast;
  double Price = 0;
  Decimal Size = 0;
  std::string Exchange;
  std::string SpecialConditions;

  bool operator==(const HistoricalTickLast&) const = default;
};

}  // namespace vc::ibkr
