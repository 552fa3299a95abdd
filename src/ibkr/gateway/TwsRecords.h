#pragma once

#include <cstdint>
#include <string>

#include "ibkr/twsapi/TwsApiBasics.h"

// The values a TwsGateway hands to its subscribers. They are made on the reader thread and read
// on any other, so they are plain copies. Doubles compare NaN equal to NaN; the text forms show
// numbers in the user's current locale.
namespace vc::ibkr {

enum class TwsConnectionState { Disconnected = 0, Connecting = 1, Connected = 2 };

// One gateway error or notice.
struct TwsMessage {
  int32_t Id = -1;   // the request or order it refers to; -1 for none
  int32_t Code = 0;  // IB's code; 502 for a failed connect, 0 for an exception
  std::string Text;

  bool operator==(const TwsMessage&) const = default;
};

// One position line of an account.
struct TwsPosition {
  std::string Account;
  int32_t ConId = 0;
  std::string Symbol;       // "" when missing
  std::string LocalSymbol;  // "" when missing
  int32_t Quantity = 0;     // signed whole contracts
  double AverageCost = 0;

  bool operator==(const TwsPosition& other) const;
};

// One trade print (tick-by-tick "AllLast" or a historical "TRADES" tick).
struct TwsTrade {
  int64_t Time = 0;  // whole seconds since the Unix epoch
  double Price = 0;
  double Size = 0;

  bool operator==(const TwsTrade& other) const;
};

// One tick-by-tick best bid and offer ("BidAsk").
struct TwsQuote {
  int64_t Time = 0;
  double Bid = 0;
  double Ask = 0;

  bool operator==(const TwsQuote& other) const;
};

// One historical bar; Time as the gateway sent it: epoch seconds as digits or "yyyyMMdd".
struct TwsBar {
  std::string Time;
  double Open = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;
  double Volume = 0;

  bool operator==(const TwsBar& other) const;
};

// A quantity as whole contracts: truncated toward zero, saturating at the int range.
int32_t WholeContracts(Decimal quantity);

std::string ToString(const TwsMessage& message);
std::string ToString(const TwsPosition& position);
std::string ToString(const TwsTrade& trade);
std::string ToString(const TwsQuote& quote);
std::string ToString(const TwsBar& bar);

}  // namespace vc::ibkr
