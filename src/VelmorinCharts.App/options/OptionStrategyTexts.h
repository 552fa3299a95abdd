#pragma once

#include <QColor>
#include <QString>

#include "core/options/OptionStrategy.h"
#include "core/options/PutCreditSpread.h"
#include "core/options/StrategyLeg.h"
#include "core/options/StrategyPayoff.h"

// The texts of the strategy builder, in the user's number format. Money amounts read "••••"
// while amounts are hidden; quantities, prices per share and break-evens stay visible.
namespace vc::app::OptionStrategyTexts {

struct Line {
  QString Text;
  QColor Colour;

  bool operator==(const Line& other) const = default;
};

// The legs' keys with the signs of their quantities: what the chain table's selection shows.
QString StructureSignature(const core::OptionStrategy& strategy);
// The legs' keys, quantities and prices and the amount-privacy flag: what the panel shows.
QString FullSignature(const core::OptionStrategy& strategy, bool hidden);

// "#,##0.00", or the hidden text.
QString Amount(double value);
// "Compra 1 × ES 5000 Call · 20/03/26 · ES", in the call or put colour.
Line Description(const core::StrategyLeg& leg);
// "@ 2.35   =  235.00" or "sin precio", in the buy or sell colour.
Line Price(const core::StrategyLeg& leg);
// "Débito neto  235.00" or "Crédito neto  …", with a note for unpriced legs.
Line Premium(const core::OptionStrategy& strategy);
QString MaxLoss(const core::PayoffSummary& summary);
QString MaxProfit(const core::PayoffSummary& summary);
QString BreakEvens(const core::PayoffSummary& summary);
// The put credit spread's limit credit and size.
QString SpreadVerdict(const core::PutCreditSpreadPlan& plan);

}  // namespace vc::app::OptionStrategyTexts
