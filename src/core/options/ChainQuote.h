#pragma once

#include <optional>
#include <string>

namespace vc::core {

// The published quote of one option; a field is none while no valid value has arrived (for bid,
// ask and last also when the latest value was invalid).
struct ChainQuoteView {
  std::optional<double> Bid;                // 0 or more
  std::optional<double> Ask;                // 0 or more
  std::optional<double> Last;               // above 0
  std::optional<double> Volume;             // 0 or more
  std::optional<double> OpenInterest;       // 0 or more
  std::optional<double> ImpliedVolatility;  // a fraction, above 0
  std::optional<double> Delta;              // as the broker's model gives it

  bool operator==(const ChainQuoteView& other) const;
};

std::string ToString(const ChainQuoteView& view);

// The live quote behind one option subscription, folded from the broker's ticks (tick type
// numbers of the TWS API; live and delayed types alike). Not thread-safe: its owner locks around
// every call.
class ChainQuote {
 public:
  // Neither NaN nor infinite, and below 1e15 in magnitude.
  static bool IsKnown(double x);

  // Bid (1, 66), ask (2, 67) and last (4, 68). Returns whether the price was valid; an invalid
  // bid or ask (the broker's -1 for none) clears the previous one.
  bool OnPrice(int tick_type, double price);
  // Volume (8, 74) and open interest (27, 28); an invalid size keeps the previous value.
  void OnSize(int tick_type, double size);
  // Model computations (13, 83) only.
  void OnComputation(int tick_type, double implied_volatility, double delta);

  // The last price, else the middle of a two-sided market above 0, else none.
  std::optional<double> Reference() const;
  ChainQuoteView View() const { return view_; }

 private:
  ChainQuoteView view_;
};

}  // namespace vc::core
