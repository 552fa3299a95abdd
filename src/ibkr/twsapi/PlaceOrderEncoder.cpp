#include "ibkr/twsapi/ContractFields.h"
#include "ibkr/twsapi/MessageIds.h"
#include "ibkr/twsapi/RequestChecks.h"
#include "ibkr/twsapi/RequestEncoder.h"
#include "ibkr/twsapi/ServerVersions.h"
#include "ibkr/twsapi/WireFormat.h"

namespace vc::ibkr {

// placeOrder carries every order attribute TWS knows, in a fixed order. The attributes the
// program never sets (scale, hedge, algo, pegged, conditions, MiFID...) travel with the API's
// defaults, so TWS reads them as "not used".
std::string RequestEncoder::PlaceOrder(int order_id, const Contract& contract,
                                       const Order& order) const {
  RequireAscii(contract);
  RequireAscii({{"action", order.Action},
                {"orderType", order.OrderType},
                {"tif", order.Tif},
                {"ocaGroup", order.OcaGroup},
                {"account", order.Account},
                {"openClose", order.OpenClose},
                {"orderRef", order.OrderRef},
                {"goodAfterTime", order.GoodAfterTime},
                {"goodTillDate", order.GoodTillDate},
                {"modelCode", order.ModelCode}});
  // Dropped, the flag would turn an imbalance-only order into a plain one.
  if (order.ImbalanceOnly) {
    RequireServerField(server_version_, ServerVersions::Gate::ImbalanceOnly, "imbalanceOnly");
  }
  const bool is_bag = contract.SecType == "BAG";
  FieldWriter out;
  out.Int(OutgoingId::kPlaceOrder).Int(order_id);

  WriteContract(out, contract);
  out.Text(contract.SecIdType).Text(contract.SecId);

  out.Text(order.Action)
      .Dec(order.TotalQuantity)
      .Text(order.OrderType)
      .DoubleMax(order.LmtPrice)
      .DoubleMax(order.AuxPrice)
      .Text(order.Tif)
      .Text(order.OcaGroup)
      .Text(order.Account)
      .Text(order.OpenClose)
      .Int(order.Origin)
      .Text(order.OrderRef)
      .Bool(order.Transmit)
      .Int(order.ParentId)
      .Bool(false)  // blockOrder
      .Bool(false)  // sweepToFill
      .Int(0)       // displaySize
      .Int(0)       // triggerMethod
      .Bool(order.OutsideRth)
      .Bool(order.Hidden);

  if (is_bag) {
    out.Int(static_cast<int>(contract.ComboLegs.size()));
    for (const ComboLeg& leg : contract.ComboLegs) {
      out.Int(leg.ConId)
          .Int(leg.Ratio)
          .Text(leg.Action)
          .Text(leg.Exchange)
          .Int(leg.OpenClose)
          .Int(leg.ShortSaleSlot)
          .Text(leg.DesignatedLocation)
          .Int(leg.ExemptCode);
    }
    out.Int(0);  // per-leg prices
    out.Int(0);  // smart combo routing parameters
  }

  out.Text("")    // shares allocation (retired)
      .Double(0)  // discretionaryAmt
      .Text(order.GoodAfterTime)
      .Text(order.GoodTillDate)
      .Text("")  // faGroup
      .Text("")  // faMethod
      .Text("")  // faPercentage
      .Text(order.ModelCode)
      .Int(0)    // shortSaleSlot
      .Text("")  // designatedLocation
      .Int(-1)   // exemptCode
      .Int(order.OcaType)
      .Text("")                 // rule80A
      .Text("")                 // settlingFirm
      .Bool(false)              // allOrNone
      .IntMax(kUnsetInteger)    // minQty
      .DoubleMax(kUnsetDouble)  // percentOffset
      .Bool(false)              // eTradeOnly (retired)
      .Bool(false)              // firmQuoteOnly (retired)
      .DoubleMax(kUnsetDouble)  // nbboPriceCap (retired)
      .Int(0)                   // auctionStrategy
      .DoubleMax(kUnsetDouble)  // startingPrice
      .DoubleMax(kUnsetDouble)  // stockRefPrice
      .DoubleMax(kUnsetDouble)  // delta
      .DoubleMax(kUnsetDouble)  // stockRangeLower
      .DoubleMax(kUnsetDouble)  // stockRangeUpper
      .Bool(false)              // overridePercentageConstraints
      .DoubleMax(kUnsetDouble)  // volatility
      .IntMax(kUnsetInteger)    // volatilityType
      .Text("")                 // deltaNeutralOrderType
      .DoubleMax(kUnsetDouble)  // deltaNeutralAuxPrice
      .Bool(false)              // continuousUpdate
      .IntMax(kUnsetInteger)    // referencePriceType
      .DoubleMax(order.TrailStopPrice)
      .DoubleMax(order.TrailingPercent)
      .IntMax(kUnsetInteger)    // scaleInitLevelSize
      .IntMax(kUnsetInteger)    // scaleSubsLevelSize
      .DoubleMax(kUnsetDouble)  // scalePriceIncrement
      .Text("")                 // scaleTable
      .Text("")                 // activeStartTime
      .Text("")                 // activeStopTime
      .Text("")                 // hedgeType
      .Bool(false)              // optOutSmartRouting
      .Text("")                 // clearingAccount
      .Text("")                 // clearingIntent
      .Bool(false)              // notHeld
      .Bool(false)              // no delta-neutral contract
      .Text("")                 // algoStrategy
      .Text("")                 // algoId
      .Bool(order.WhatIf)
      .Text("")                 // misc options
      .Bool(false)              // solicited
      .Bool(false)              // randomizeSize
      .Bool(false)              // randomizePrice
      .Int(0)                   // conditions
      .Text("")                 // adjustedOrderType
      .DoubleMax(kUnsetDouble)  // triggerPrice
      .DoubleMax(kUnsetDouble)  // lmtPriceOffset
      .DoubleMax(kUnsetDouble)  // adjustedStopPrice
      .DoubleMax(kUnsetDouble)  // adjustedStopLimitPrice
      .DoubleMax(kUnsetDouble)  // adjustedTrailingAmount
      .Int(0)                   // adjustableTrailingUnit
      .Text("")                 // extOperator
      .Text("")                 // soft dollar tier name
      .Text("")                 // soft dollar tier value
      .DoubleMax(kUnsetDouble)  // cashQty
      .Text("")                 // mifid2DecisionMaker
      .Text("")                 // mifid2DecisionAlgo
      .Text("")                 // mifid2ExecutionTrader
      .Text("")                 // mifid2ExecutionAlgo
      .Bool(false)              // dontUseAutoPriceForHedge
      .Bool(false)              // isOmsContainer
      .Bool(false)              // discretionaryUpToLimitPrice
      .IntMax(kUnsetInteger)    // usePriceMgmtAlgo
      .IntMax(kUnsetInteger)    // duration
      .IntMax(kUnsetInteger)    // postToAts
      .Bool(false)              // autoCancelParent
      .Text("")                 // advancedErrorOverride
      .Text("")                 // manualOrderTime
      .Text("")                 // customerAccount
      .Bool(false)              // professionalCustomer
      .Bool(false)              // includeOvernight
      .IntMax(kUnsetInteger);   // manualOrderIndicator
  if (ServerVersions::Has(server_version_, ServerVersions::Gate::ImbalanceOnly)) {
    out.Bool(order.ImbalanceOnly);
  }
  return out.Payload();
}

}  // namespace vc::ibkr
