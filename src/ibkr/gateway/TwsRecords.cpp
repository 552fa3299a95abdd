/*
 * Gives the gateway's records their equality and text forms, and turns API quantities into whole
 * contracts. Equality compares doubles through SameDouble, so a record holding NaN still equals
 * its copy. The text forms share one builder, which takes the fields in the order they are to be
 * shown.
 */
#include "ibkr/gateway/TwsRecords.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::ibkr {

using core::RecordText;
using core::SameDouble;

// Texts must match exactly, so accounts differing only in letter case are unequal here.
bool TwsPosition::operator==(const TwsPosition& other) const {
  return Account == other.Account && ConId == other.ConId && Symbol == other.Symbol &&
         LocalSymbol == other.LocalSymbol && Quantity == other.Quantity &&
         SameDouble(AverageCost, other.AverageCost);
}

bool TwsTrade::operator==(const TwsTrade& other) const {
  return Time == other.Time && SameDouble(Price, other.Price) && SameDouble(Size, other.Size);
}

bool TwsQuote::operator==(const TwsQuote& other) const {
  return Time == other.Time && SameDouble(Bid, other.Bid) && SameDouble(Ask, other.Ask);
}

// Time is compared as text: the same moment written as a date and as epoch seconds is unequal.
bool TwsBar::operator==(const TwsBar& other) const {
  return Time == other.Time && SameDouble(Open, other.Open) && SameDouble(High, other.High) &&
         SameDouble(Low, other.Low) && SameDouble(Close, other.Close) &&
         SameDouble(Volume, other.Volume);
}

// For example 3.9 gives 3, -3.9 gives -3 and 3,000,000,000 gives 2,147,483,647.
int32_t WholeContracts(Decimal quantity) { return core::SaturatingToInt32(quantity); }

std::string ToString(const TwsMessage& message) {
  return RecordText("TwsMessage")
      .Field("Id", message.Id)
      .Field("Code", message.Code)
      .Field("Text", message.Text)
      .Str();
}

std::string ToString(const TwsPosition& position) {
  return RecordText("TwsPosition")
      .Field("Account", position.Account)
      .Field("ConId", position.ConId)
      .Field("Symbol", position.Symbol)
      .Field("LocalSymbol", position.LocalSymbol)
      .Field("Quantity", position.Quantity)
      .LocalField("AverageCost", position.AverageCost)
      .Str();
}

std::string ToString(const TwsTrade& trade) {
  // The time is passed as ready-made digits, while price and size go through LocalField to follow
  // the user's locale.
  return RecordText("TwsTrade")
      .Raw("Time", std::to_string(trade.Time))
      .LocalField("Price", trade.Price)
      .LocalField("Size", trade.Size)
      .Str();
}

std::string ToString(const TwsQuote& quote) {
  return RecordText("TwsQuote")
      .Raw("Time", std::to_string(quote.Time))
      .LocalField("Bid", quote.Bid)
      .LocalField("Ask", quote.Ask)
      .Str();
}

std::string ToString(const TwsBar& bar) {
  // A bar's time is already text, so it is an ordinary field here, unlike the numeric times of
  // trades and quotes.
  return RecordText("TwsBar")
      .Field("Time", bar.Time)
      .LocalField("Open", bar.Open)
      .LocalField("High", bar.High)
      .LocalField("Low", bar.Low)
      .LocalField("Close", bar.Close)
      .LocalField("Volume", bar.Volume)
      .Str();
}

}  // namespace vc::ibkr
