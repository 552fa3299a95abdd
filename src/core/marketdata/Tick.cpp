/*
 * Writes a tick and a top trade as record text, fields in declaration order; a top trade's price
 * stays in whole ticks there, not converted to a price.
 */
#include "core/marketdata/Tick.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const Tick& tick) {
  return RecordText("Tick")
      .Field("Timestamp", tick.Timestamp)
      .Field("Price", tick.Price)
      .Field("Size", tick.Size)
      .Field("Bid", tick.Bid)
      .Field("Ask", tick.Ask)
      .Str();
}

std::string ToString(const TopTrade& trade) {
  return RecordText("TopTrade")
      .Field("PriceTicks", trade.PriceTicks)
      .Field("Size", trade.Size)
      .Field("IsBuy", trade.IsBuy)
      .Str();
}

}  // namespace vc::core
