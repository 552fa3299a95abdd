/*
 * Folds broker ticks into one quote view. The price, size and computation handlers write separate
 * fields, and live and delayed tick numbers land in the same field, so the latest usable tick of
 * either kind wins. Reference then derives a single price from whatever the view holds.
 */
#include "core/options/ChainQuote.h"

#include <cmath>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

constexpr int kBid = 1;
constexpr int kAsk = 2;
constexpr int kLast = 4;
constexpr int kVolume = 8;
constexpr int kModelComputation = 13;
constexpr int kCallOpenInterest = 27;
constexpr int kPutOpenInterest = 28;
constexpr int kDelayedBid = 66;
constexpr int kDelayedAsk = 67;
constexpr int kDelayedLast = 68;
constexpr int kDelayedVolume = 74;
constexpr int kDelayedModelComputation = 83;

std::optional<double> IfValid(bool valid, double value) {
  return valid ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

bool ChainQuoteView::operator==(const ChainQuoteView& other) const {
  return SameOptionalDouble(Bid, other.Bid) && SameOptionalDouble(Ask, other.Ask) &&
         SameOptionalDouble(Last, other.Last) && SameOptionalDouble(Volume, other.Volume) &&
         SameOptionalDouble(OpenInterest, other.OpenInterest) &&
         SameOptionalDouble(ImpliedVolatility, other.ImpliedVolatility) &&
         SameOptionalDouble(Delta, other.Delta);
}

std::string ToString(const ChainQuoteView& view) {
  return RecordText("ChainQuoteView")
      .Field("Bid", view.Bid)
      .Field("Ask", view.Ask)
      .Field("Last", view.Last)
      .Field("Volume", view.Volume)
      .Field("OpenInterest", view.OpenInterest)
      .Field("ImpliedVolatility", view.ImpliedVolatility)
      .Field("Delta", view.Delta)
      .Str();
}

// The magnitude limit also rejects the largest double, which the TWS API sends for an unset value.
bool ChainQuote::IsKnown(double x) { return std::isfinite(x) && std::fabs(x) < 1e15; }

bool ChainQuote::OnPrice(int tick_type, double price) {
  const bool valid = IsKnown(price) && price >= 0;
  switch (tick_type) {
    case kBid:
    case kDelayedBid:
      view_.Bid = IfValid(valid, price);
      return valid;
    case kAsk:
    case kDelayedAsk:
      view_.Ask = IfValid(valid, price);
      return valid;
    case kLast:
    case kDelayedLast: {
      // A last price of 0 is no trade: it clears the field and returns false, while a bid or ask
      // of 0 is valid and stored.
      const bool traded = valid && price > 0;
      view_.Last = IfValid(traded, price);
      return traded;
    }
    default:
      // Other price ticks change nothing here, so a true result does not mean that the view
      // changed.
      return valid;
  }
}

void ChainQuote::OnSize(int tick_type, double size) {
  if (!IsKnown(size) || size < 0) return;
  switch (tick_type) {
    case kVolume:
    case kDelayedVolume:
      view_.Volume = size;
      break;
    case kCallOpenInterest:
    case kPutOpenInterest:
      view_.OpenInterest = size;
      break;
    default:
      break;
  }
}

void ChainQuote::OnComputation(int tick_type, double implied_volatility, double delta) {
  if (tick_type != kModelComputation && tick_type != kDelayedModelComputation) return;
  // Volatility and delta are checked separately, so one can update while the other keeps its
  // earlier value. Delta may be 0 or negative, as for puts, hence no sign check.
  if (IsKnown(implied_volatility) && implied_volatility > 0) {
    view_.ImpliedVolatility = implied_volatility;
  }
  if (IsKnown(delta)) view_.Delta = delta;
}

std::optional<double> ChainQuote::Reference() const {
  if (view_.Last) return view_.Last;
  // Bid 1.20 and ask 1.30 give 1.25; bid 0 and ask 0.05 give none, although both are stored.
  if (view_.Bid && view_.Ask && *view_.Bid > 0 && *view_.Ask > 0) {
    return (*view_.Ask + *view_.Bid) * 0.5;
  }
  return std::nullopt;
}

}  // namespace vc::core
