#pragma once

#include <optional>

#include "core/market/Quote.h"

namespace vc::core {

// Gathers the price ticks of one watched symbol. A live tick type and its delayed counterpart
// share one slot, and whichever arrived last wins. Not thread-safe: its owner locks.
class QuoteTicker {
 public:
  // The IB tick types it keeps.
  static constexpr int BidField = 1;
  static constexpr int AskField = 2;
  static constexpr int LastField = 4;
  static constexpr int CloseField = 9;
  static constexpr int DelayedBidField = 66;
  static constexpr int DelayedAskField = 67;
  static constexpr int DelayedLastField = 68;
  static constexpr int DelayedCloseField = 75;

  // Keeps a price above 0 in the slot of its field; any other price or field is ignored.
  void OnPrice(int field, double price);
  // The last price, else the middle of bid and ask, with the close; none while either is
  // missing.
  std::optional<Quote> Current() const;

 private:
  std::optional<double> bid_;
  std::optional<double> ask_;
  std::optional<double> last_;
  std::optional<double> close_;
};

}  // namespace vc::core
