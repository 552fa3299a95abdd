#pragma once

#include <optional>
#include <string>

namespace vc::core {

// One order block found on a candle list: the order-block candle's open time, the block's edges
// on the tick grid and what the search learnt about it. Carried by the Strong OB strategy's
// signals and the replay's signal sets.
struct SwingOrderBlock {
  bool IsBullish = false;
  bool IsHidden = false;  // the move started from a candle of its own colour (wick absorption)
  double StartTime = 0;   // open time of the order-block candle, Unix seconds
  // Open time of the first candle after the displacement that came back to the block.
  std::optional<double> TouchTime;
  double High = 0;
  double Low = 0;
  double Power = 0;          // how far the displacement closed beyond the block, in block heights
  bool IsLiquidity = false;  // the first displacement candle swept the block's far edge
  bool HasBos = false;       // an internal break of structure followed the block

  bool operator==(const SwingOrderBlock& other) const;
};

std::string ToString(const SwingOrderBlock& block);

}  // namespace vc::core
