#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

// What lies under the crosshair: its position, the price row snapped to a whole tick and the
// candle whose column it is over.
struct CrosshairInfo {
  double X = 0;  // control pixels
  double Y = 0;
  int32_t PriceTicks = 0;
  double Price = 0;  // PriceMath::TicksToPrice(PriceTicks, tick size)
  // Absent over a gap between columns or outside the visible candles.
  std::optional<int32_t> CandleIndex;
  // Set only by the chart control on its own copy while the crosshair places an order.
  bool OrderMode = false;

  bool operator==(const CrosshairInfo& other) const;
};

std::string ToString(const CrosshairInfo& info);

}  // namespace vc::core
