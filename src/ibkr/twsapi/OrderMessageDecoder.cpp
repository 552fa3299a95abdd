#include <string>

#include "ibkr/twsapi/ContractFields.h"
#include "ibkr/twsapi/EDecoder.h"
#include "ibkr/twsapi/ServerVersions.h"

namespace vc::ibkr {

namespace {

// Fields of each order-condition type after its type number; conditions are only skipped.
int ConditionFieldCount(int type) {
  switch (type) {
    case 1:
      return 6;  // price: conjunction, isMore, price, conId, exchange, triggerMethod
    case 3:
      return 3;  // time: conjunction, isMore, time
    case 4:
      return 3;  // margin: conjunction, isMore, percent
    case 5:
      return 4;  // execution: conjunction, secType, exchange, symbol
    case 6:
      return 5;  // volume: conjunction, isMore, volume, conId, exchange
    case 7:
      return 5;  // percent change: conjunction, isMore, change, conId, exchange
    default:
      throw TwsProtocolError("condición de orden desconocida: " + std::to_string(type));
  }
}

}  // namespace

void EDecoder::OrderStatus(FieldReader& in) const {
  int order_id = in.Int();
  std::string status = in.Text();
  Decimal filled = in.Dec();
  Decimal remaining = in.Dec();
  double avg_fill_price = in.Double();
  int64_t perm_id = in.Long();
  int parent_id = in.Int();
  double last_fill_price = in.Double();
  int client_id = in.Int();
  std::string why_held = in.Text();
  double mkt_cap_price = in.Double();
  wrapper_->orderStatus(order_id, status, filled, remaining, avg_fill_price, perm_id, parent_id,
                        last_fill_price, client_id, why_held, mkt_cap_price);
}

// openOrder lists every order attribute in a fixed order; the ones the program does not keep
// are read past. The what-if state sits in the middle, so everything before it must be read
// exactly.
void EDecoder::OpenOrder(FieldReader& in) const {
  Contract contract;
  Order order;
  OrderState state;

  order.OrderId = in.Int();
  contract = ReadContract(in);

  order.Action = in.Text();
  order.TotalQuantity = in.Dec();
  order.OrderType = in.Text();
  order.LmtPrice = in.DoubleMax();
  order.AuxPrice = in.DoubleMax();
  order.Tif = in.Text();
  order.OcaGroup = in.Text();
  order.Account = in.Text();
  order.OpenClose = in.Text();
  order.Origin = in.Int();
  order.OrderRef = in.Text();
  order.ClientId = in.Int();
  order.PermId = in.Long();
  order.OutsideRth = in.Bool();
  order.Hidden = in.Bool();
  in.Skip();  // discretionaryAmt
  order.GoodAfterTime = in.Text();
  in.Skip();   // shares allocation
  in.Skip(3);  // faGroup, faMethod, faPercentage
  order.ModelCode = in.Text();
  order.GoodTillDate = in.Text();
  in.Skip(3);  // rule80A, percentOffset, settlingFirm
  in.Skip(3);  // shortSaleSlot, designatedLocation, exemptCode
  in.Skip();   // auctionStrategy
  in.Skip(3);  // startingPrice, stockRefPrice, delta
  in.Skip(2);  // stockRangeLower, stockRangeUpper
  in.Skip(4);  // displaySize, blockOrder, sweepToFill, allOrNone
  in.Skip();   // minQty
  order.OcaType = in.Int();
  in.Skip(3);  // eTradeOnly, firmQuoteOnly, nbboPriceCap
  order.ParentId = in.Int();
  in.Skip();  // triggerMethod

  in.Skip(2);  // volatility, volatilityType
  std::string delta_neutral_order_type = in.Text();
  in.Skip();  // deltaNeutralAuxPrice
  if (!delta_neutral_order_type.empty()) {
    in.Skip(4);  // conId, settlingFirm, clearingAccount, clearingIntent
    in.Skip(4);  // openClose, shortSale, shortSaleSlot, designatedLocation
  }
  in.Skip(2);  // continuousUpdate, referencePriceType

  order.TrailStopPrice = in.DoubleMax();
  order.TrailingPercent = in.DoubleMax();
  in.Skip(2);  // basisPoints, basisPointsType

  contract.ComboLegsDescrip = in.Text();
  int combo_legs = in.ListLength(8);
  for (int i = 0; i < combo_legs; ++i) {
    ComboLeg leg;
    leg.ConId = in.Int();
    leg.Ratio = in.Int();
    leg.Action = in.Text();
    leg.Exchange = in.Text();
    leg.OpenClose = in.Int();
    leg.ShortSaleSlot = in.Int();
    leg.DesignatedLocation = in.Text();
    leg.ExemptCode = in.Int();
    contract.ComboLegs.push_back(std::move(leg));
  }
  in.Skip(in.ListLength());       // per-leg prices
  in.Skip(2 * in.ListLength(2));  // smart combo routing parameters (tag, value)

  in.Skip(2);  // scaleInitLevelSize, scaleSubsLevelSize
  double scale_price_increment = in.DoubleMax();
  if (scale_price_increment != kUnsetDouble && scale_price_increment > 0) in.Skip(7);
  if (!in.Text().empty()) in.Skip();  // hedgeType, then its parameter
  in.Skip();                          // optOutSmartRouting
  in.Skip(2);                         // clearingAccount, clearingIntent
  in.Skip();                          // notHeld
  if (in.Bool()) in.Skip(3);          // delta-neutral contract: conId, delta, price
  if (!in.Text().empty()) in.Skip(2 * in.ListLength(2));  // algoStrategy, then its parameters
  in.Skip();                                              // solicited

  order.WhatIf = in.Bool();
  state.Status = in.Text();
  state.InitMarginBefore = in.Text();
  state.MaintMarginBefore = in.Text();
  state.EquityWithLoanBefore = in.Text();
  state.InitMarginChange = in.Text();
  state.MaintMarginChange = in.Text();
  state.EquityWithLoanChange = in.Text();
  state.InitMarginAfter = in.Text();
  state.MaintMarginAfter = in.Text();
  state.EquityWithLoanAfter = in.Text();
  state.CommissionAndFees = in.DoubleMax();
  state.MinCommissionAndFees = in.DoubleMax();
  state.MaxCommissionAndFees = in.DoubleMax();
  state.CommissionAndFeesCurrency = in.Text();
  state.MarginCurrency = in.Text();
  in.Skip(9);  // the same margins outside regular hours
  state.SuggestedSize = in.Dec();
  state.RejectReason = in.Text();
  in.Skip(7 * in.ListLength(7));  // allocations: account and six figures each
  state.WarningText = in.Text();

  // Nothing after the what-if state is needed to route orders, so a shorter tail than this
  // layout expects does not cost the whole message.
  in.RestIsOptional();
  in.Skip(2);  // randomizeSize, randomizePrice
  if (order.OrderType == "PEG BENCH") in.Skip(5);
  int conditions = in.Int();
  for (int i = 0; i < conditions; ++i) in.Skip(ConditionFieldCount(in.Int()));
  if (conditions > 0) in.Skip(2);  // conditionsIgnoreRth, conditionsCancelOrder
  in.Skip(8);                      // adjusted order type and prices
  in.Skip(3);                      // soft dollar tier name, value, display name
  in.Skip();                       // cashQty
  in.Skip(3);  // dontUseAutoPriceForHedge, isOmsContainer, discretionaryUpToLimitPrice
  in.Skip(3);  // usePriceMgmtAlgo, duration, postToAts
  in.Skip();   // autoCancelParent
  in.Skip(5);  // minTradeQty, minCompeteSize, competeAgainstBestOffset, mid offsets
  in.Skip(2);  // customerAccount, professionalCustomer
  in.Skip();   // bondAccruedInterest
  in.Skip();   // includeOvernight
  in.Skip(2);  // extOperator, manualOrderIndicator
  if (ServerVersions::Has(server_version_, ServerVersions::Gate::Submitter)) {
    order.Submitter = in.Text();
  }
  if (ServerVersions::Has(server_version_, ServerVersions::Gate::ImbalanceOnly)) {
    order.ImbalanceOnly = in.Bool();
  }
  wrapper_->openOrder(order.OrderId, contract, order, state);
}

void EDecoder::ExecutionData(FieldReader& in) const {
  int req_id = in.Int();
  Execution execution;
  execution.OrderId = in.Int();
  Contract contract = ReadContract(in);
  execution.ExecId = in.Text();
  execution.Time = in.Text();
  execution.AcctNumber = in.Text();
  execution.Exchange = in.Text();
  execution.Side = in.Text();
  execution.Shares = in.Dec();
  execution.Price = in.Double();
  execution.PermId = in.Long();
  execution.ClientId = in.Int();
  execution.Liquidation = in.Int();
  execution.CumQty = in.Dec();
  execution.AvgPrice = in.Double();
  execution.OrderRef = in.Text();
  execution.EvRule = in.Text();
  execution.EvMultiplier = in.Double();
  execution.ModelCode = in.Text();
  execution.LastLiquidity = in.Int();
  execution.PendingPriceRevision = in.Bool();
  if (ServerVersions::Has(server_version_, ServerVersions::Gate::Submitter)) {
    execution.Submitter = in.Text();
  }
  wrapper_->execDetails(req_id, contract, execution);
}

}  // namespace vc::ibkr
