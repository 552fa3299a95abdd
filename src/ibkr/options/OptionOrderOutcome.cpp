/*
 * Compares order outcomes and updates field by field and writes them out as text. Equality and
 * text cover the same fields, so a field added to either struct has to be added in both places
 * here.
 */
#include "ibkr/options/OptionOrderOutcome.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::ibkr {

// The margin changes are compared as text, so "100" and "100.0" differ, and an unset one differs
// from an empty string. The commission goes through a helper that takes the optional as a whole.
bool OptionOrderOutcome::operator==(const OptionOrderOutcome& other) const {
  return OrderId == other.OrderId && Accepted == other.Accepted && Status == other.Status &&
         Message == other.Message && core::SameOptionalDouble(Commission, other.Commission) &&
         InitMarginChange == other.InitMarginChange &&
         MaintMarginChange == other.MaintMarginChange && MarginCurrency == other.MarginCurrency;
}

std::string ToString(const OptionOrderOutcome& outcome) {
  return core::RecordText("OptionOrderOutcome")
      .Field("OrderId", outcome.OrderId)
      .Field("Accepted", outcome.Accepted)
      .Field("Status", outcome.Status)
      .Field("Message", outcome.Message)
      .Field("Commission", outcome.Commission)
      .Field("InitMarginChange", outcome.InitMarginChange)
      .Field("MaintMarginChange", outcome.MaintMarginChange)
      .Field("MarginCurrency", outcome.MarginCurrency)
      .Str();
}

// The doubles go through core::SameDouble instead of a plain ==.
bool OptionOrderUpdate::operator==(const OptionOrderUpdate& other) const {
  return OrderId == other.OrderId && Status == other.Status &&
         core::SameDouble(Filled, other.Filled) &&
         core::SameDouble(AverageFillPrice, other.AverageFillPrice);
}

std::string ToString(const OptionOrderUpdate& update) {
  return core::RecordText("OptionOrderUpdate")
      .Field("OrderId", update.OrderId)
      .Field("Status", update.Status)
      .Field("Filled", update.Filled)
      .Field("AverageFillPrice", update.AverageFillPrice)
      .Str();
}

}  // namespace vc::ibkr
