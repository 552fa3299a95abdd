/*
 * Turns quotes and percent changes into display text, with a dash standing for a missing value.
 * PriceWithCurrency builds on PriceText, so both show the same decimals.
 */
#include "core/market/QuoteFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/marketdata/PriceMath.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core {

namespace {

constexpr const char* kMissing = "—";

std::string Upper(std::string text) {
  // The unsigned char parameter matters: std::toupper is undefined for negative char values, which
  // non-ASCII bytes can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

}  // namespace

std::string QuoteFormat::PriceText(const std::optional<Quote>& quote,
                                   const Instrument& instrument) {
  if (!quote) return kMissing;
  // The tick size, not the price, sets the decimals, so their number stays the same as the price
  // moves.
  const int decimals = instrument.TickSize < 1 ? PriceMath::DecimalsOf(instrument.TickSize) : 0;
  return NumberFormat::Fixed(quote->Price, decimals);
}

std::string QuoteFormat::PriceWithCurrency(const std::optional<Quote>& quote,
                                           const Instrument& instrument) {
  if (!quote) return kMissing;
  const std::string price = PriceText(quote, instrument);
  const std::string currency = Upper(instrument.Currency);
  if (currency == "USD") return "$" + price;
  if (currency == "EUR") return price + " €";
  // Without a currency code the joined text ends in a space, which TrimEnd removes. Other codes
  // keep the letter case they came in.
  return TrimEnd(price + " " + instrument.Currency);
}

ChangeText QuoteFormat::Change(std::optional<double> percent) {
  if (!percent || !std::isfinite(*percent)) return {kMissing, ChangeSign::None};
  const double rounded = RoundHalfEven(*percent, 2);
  // The sign comes from the rounded value, so -0.004 counts as Zero, not Negative.
  const ChangeSign sign = rounded > 0   ? ChangeSign::Positive
                          : rounded < 0 ? ChangeSign::Negative
                                        : ChangeSign::Zero;
  return {NumberFormat::Custom(rounded, "+0.00;-0.00;+0.00") + " %", sign};
}

}  // namespace vc::core
