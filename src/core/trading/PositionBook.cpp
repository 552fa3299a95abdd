/*
 * Books a fill in one of two ways: against the position it realizes points, otherwise it blends
 * the fill into the average.
 */
#include "core/trading/PositionBook.h"

#include <algorithm>
#include <cstdlib>

namespace vc::core {

void PositionBook::Apply(Side side, int32_t quantity, double price) {
  // Nothing filled: an average over zero contracts would be NaN.
  if (quantity <= 0) return;
  const int32_t signed_quantity = side == Side::Buy ? quantity : -quantity;
  const int32_t before = Position;
  const int32_t after = before + signed_quantity;
  // Long 2 at 100, selling 3 at 110 realizes 20 points and leaves short 1 at 110. A partial close
  // changes neither average branch, so the entry price stays.
  if (before != 0 && (before > 0) != (signed_quantity > 0)) {
    const int32_t closed = std::min(quantity, std::abs(before));
    RealizedPoints += (price - AveragePrice) * (before > 0 ? 1 : -1) * closed;
    Position = after;
    if (after == 0) {
      AveragePrice = 0;
    } else if ((after > 0) == (signed_quantity > 0)) {
      AveragePrice = price;
    }
    return;
  }
  const int32_t size = std::abs(before);
  AveragePrice = (AveragePrice * size + quantity * price) / (quantity + size);
  Position = after;
}

}  // namespace vc::core
