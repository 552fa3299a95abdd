#pragma once

#include <map>
#include <string>

#include "core/marketdata/Instrument.h"

namespace vc::core {

// One asset search result with its contract details, as the asset searcher builds it.
struct AssetMatch {
  static constexpr double MinimumStockTick = 0.01;

  std::string Symbol;
  std::string Description;  // the ticker when the broker gives no name
  std::string Exchange;     // where orders are routed: "SMART" for stocks
  double TickSize = 0;      // for stocks at least MinimumStockTick
  double PointValue = 0;    // 1 for stocks, the contract multiplier for futures
  std::string SecType;      // "STK" for a stock, "FUT" for a future
  std::string Currency;
  std::string PrimaryExchange;  // the listing exchange of a stock; "" for a future

  // Full-size future symbol to its micro future: ES to MES, NQ to MNQ, CL to MCL, GC to MGC.
  static const std::map<std::string, std::string>& MicroForFullSize();

  bool IsStock() const { return SecType == "STK"; }
  // The one-line text of result lists, numbers with a decimal point whatever the user's locale:
  // "AAPL · Apple Inc · acción · NASDAQ (USD)" or
  // "ES · E-mini S&P 500 · futuro · CME · tick 0.25 · $50/punto".
  std::string Label() const;
  // A new, unregistered instrument starting at price 100 in simulation; a full-size future whose
  // micro contract is registered sends its orders to the micro.
  Instrument ToInstrument() const;

  bool operator==(const AssetMatch& other) const;
};

std::string ToString(const AssetMatch& match);

}  // namespace vc::core
