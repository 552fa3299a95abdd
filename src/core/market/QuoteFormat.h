#pragma once

#include <optional>
#include <string>

#include "core/market/Quote.h"
#include "core/marketdata/Instrument.h"

namespace vc::core {

// The sign of a change as written: Zero when it rounds to 0.00.
enum class ChangeSign { None = 0, Positive = 1, Negative = 2, Zero = 3 };

struct ChangeText {
  std::string Text;
  ChangeSign Sign = ChangeSign::None;

  bool operator==(const ChangeText&) const = default;
};

// The texts of the watch list and the day chart: prices on the instrument's grid with a point
// as decimal separator, and changes in percent.
namespace QuoteFormat {

// "—" without a quote; otherwise the price with the tick size's decimals (none for a tick of 1
// or more), without grouping.
std::string PriceText(const std::optional<Quote>& quote, const Instrument& instrument);
// The price text with its currency: "$5012.25" for USD and "5012.25 €" for EUR (in any case),
// the price, a space and the code for any other, the price alone without a code.
std::string PriceWithCurrency(const std::optional<Quote>& quote, const Instrument& instrument);
// "+0.12 %" for 0.125 (rounded to two decimals, halves to even); "—" and None without a finite
// value.
ChangeText Change(std::optional<double> percent);

}  // namespace QuoteFormat

}  // namespace vc::core
