/*
 * Gives the panel's row records value equality and a text form that lists the fields in
 * declaration order. Both are written by hand, field by field, so a field added to a struct must
 * also be added to its operator== and its ToString. Left out of the first, a change in it would go
 * unnoticed by a comparison; left out of the second, it would be missing from the text.
 */
#include "core/trading/PanelRowRecords.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// Keeps three states apart: none becomes an empty text, so an unknown value does not read as
// "False".
std::string OptionalBool(const std::optional<bool>& value) {
  if (!value) return {};
  return *value ? "True" : "False";
}

}  // namespace

// The amounts go through SameOptionalDouble while the other fields use plain ==, which is why this
// operator is not defaulted.
bool AccountRow::operator==(const AccountRow& other) const {
  return ConnectionName == other.ConnectionName && Account == other.Account &&
         SameOptionalDouble(Balance, other.Balance) && Currency == other.Currency &&
         SameOptionalDouble(ClosedPnlDollars, other.ClosedPnlDollars) &&
         SameOptionalDouble(OpenPnlDollars, other.OpenPnlDollars) && IsPaper == other.IsPaper &&
         IsMarketDataProvider == other.IsMarketDataProvider && PnlCurrency == other.PnlCurrency;
}

std::string ToString(const AccountRow& row) {
  return RecordText("AccountRow")
      .Field("ConnectionName", row.ConnectionName)
      .Field("Account", row.Account)
      .Field("Balance", row.Balance)
      .Field("Currency", row.Currency)
      .Field("ClosedPnlDollars", row.ClosedPnlDollars)
      .Field("OpenPnlDollars", row.OpenPnlDollars)
      .Raw("IsPaper", OptionalBool(row.IsPaper))
      .Field("IsMarketDataProvider", row.IsMarketDataProvider)
      .Field("PnlCurrency", row.PnlCurrency)
      .Str();
}

// CanClose takes part too, so two rows with equal figures still differ when just one of them
// offers the close button.
bool PositionRow::operator==(const PositionRow& other) const {
  return Symbol == other.Symbol && Quantity == other.Quantity &&
         SameOptionalDouble(AveragePrice, other.AveragePrice) &&
         SameOptionalDouble(OpenPnlDollars, other.OpenPnlDollars) && CanClose == other.CanClose;
}

std::string ToString(const PositionRow& row) {
  return RecordText("PositionRow")
      .Field("Symbol", row.Symbol)
      .Field("Quantity", row.Quantity)
      .Field("AveragePrice", row.AveragePrice)
      .Field("OpenPnlDollars", row.OpenPnlDollars)
      .Field("CanClose", row.CanClose)
      .Str();
}

// OrderId is compared, so two orders alike in symbol, side, price and quantity remain different
// rows.
bool OrderRow::operator==(const OrderRow& other) const {
  return Symbol == other.Symbol && Side == other.Side && Kind == other.Kind &&
         Quantity == other.Quantity && SameDouble(Price, other.Price) &&
         IsProtective == other.IsProtective && OrderId == other.OrderId &&
         IsExternal == other.IsExternal;
}

// Side and Kind are enums and are turned into text by their own ToString before they reach the
// record.
std::string ToString(const OrderRow& row) {
  return RecordText("OrderRow")
      .Field("Symbol", row.Symbol)
      .Field("Side", ToString(row.Side))
      .Field("Kind", ToString(row.Kind))
      .Field("Quantity", row.Quantity)
      .Field("Price", row.Price)
      .Field("IsProtective", row.IsProtective)
      .Field("OrderId", row.OrderId)
      .Field("IsExternal", row.IsExternal)
      .Str();
}

bool TradingSnapshotView::operator==(const TradingSnapshotView& other) const {
  return Quantity == other.Quantity && SameDouble(AveragePrice, other.AveragePrice);
}

std::string ToString(const TradingSnapshotView& view) {
  return RecordText("TradingSnapshotView")
      .Field("Quantity", view.Quantity)
      .Field("AveragePrice", view.AveragePrice)
      .Str();
}

// The currency counts even when neither side has an amount.
bool DisplayPnl::operator==(const DisplayPnl& other) const {
  return Currency == other.Currency && SameOptionalDouble(Amount, other.Amount);
}

std::string ToString(const DisplayPnl& pnl) {
  return RecordText("DisplayPnl").Field("Currency", pnl.Currency).Field("Amount", pnl.Amount).Str();
}

}  // namespace vc::core
