/*
 * Stores the latest positive price of each kind and combines them into a quote on demand.
 */
#include "core/market/QuoteTicker.h"

namespace vc::core {

void QuoteTicker::OnPrice(int field, double price) {
  // Also false for not-a-number.
  if (!(price > 0)) return;
  switch (field) {
    case BidField:
    case DelayedBidField:
      bid_ = price;
      break;
    case AskField:
    case DelayedAskField:
      ask_ = price;
      break;
    case LastField:
    case DelayedLastField:
      last_ = price;
      break;
    case CloseField:
    case DelayedCloseField:
      close_ = price;
      break;
    default:
      break;
  }
}

std::optional<Quote> QuoteTicker::Current() const {
  std::optional<double> price = last_;
  // The middle is only a fallback: bid 10 and ask 11 give 10.5, but any last price takes
  // precedence, however old.
  if (!price && bid_ && ask_) price = (*bid_ + *ask_) * 0.5;
  if (!price || !close_) return std::nullopt;
  return Quote{*price, *close_};
}

}  // namespace vc::core
