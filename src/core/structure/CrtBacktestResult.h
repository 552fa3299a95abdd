#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vc::core {

// The CRT back-test trades of one session (regular or extended hours).
struct CrtTally {
  int32_t Wins = 0;
  int32_t Losses = 0;
  double NetR = 0;
  double NetDollars = 0;

  int32_t Closed() const { return Wins + Losses; }
  // label + " · Ganados 3 · Perdidos 1 · 75% · +2.0 R"; "—" as the rate without a trade.
  std::string Line(std::string_view label) const;

  bool operator==(const CrtTally& other) const;
};

std::string ToString(const CrtTally& tally);

// How the CRT setups of a chart would have ended, traded tick by tick with one contract.
struct CrtBacktestResult {
  int32_t WindowBars = 0;       // candles the test covered
  int32_t Wins = 0;             // trades that reached the target
  int32_t Losses = 0;           // trades that reached the stop
  int32_t Open = 0;             // 1 when the last setup had filled and had not finished
  int32_t NotFilled = 0;        // dropped: a candle closed beyond the swept extreme before the fill
  int32_t Pending = 0;          // 1 when the last setup had not filled when the candles ran out
  int32_t Unverifiable = 0;     // dropped: a candle's ticks were missing or incomplete
  double NetPoints = 0;         // finished trades, in price points
  double NetR = 0;              // finished trades, in units of planned risk
  double NetDollars = 0;        // NetPoints times the point value
  bool TrendOnly = false;       // the run used the trend filter
  std::optional<CrtTally> Rth;  // setups swept inside regular trading hours
  std::optional<CrtTally> Eth;  // the others

  int32_t Closed() const { return Wins + Losses; }
  // Wins / Closed; absent without a finished trade.
  std::optional<double> WinRate() const;
  // The Spanish summary of the chart's statistics box and the back-test probe: title, counts and
  // rate, "PnL ..." (the amount masked while amounts are hidden), open and unfilled setups, then
  // the RTH and ETH lines when both tallies exist and the unverifiable count when there is one.
  std::vector<std::string> Lines() const;

  bool operator==(const CrtBacktestResult& other) const;
};

std::string ToString(const CrtBacktestResult& result);

}  // namespace vc::core
