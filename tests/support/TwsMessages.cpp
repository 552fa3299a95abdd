/*
 * Turns typed values into the flat list of text fields that makes up one TWS message, starting
 * with the message id. A field has no name on the wire and is known by its position alone, so the
 * builders also write the fields a test cannot set, as fixed or empty texts. Int, Bool and Num
 * convert single values, Append adds them in order, and AppendContract writes the block that three
 * messages share. Repeated rows follow their own count. OpenOrder and ExecDetails also take the
 * server version, because it decides which fields end the message.
 */
#include "support/TwsMessages.h"

#include <QDate>
#include <charconv>

namespace vc::test {

namespace {

// Takes 64 bits so that permanent ids and millisecond times pass through the same helper as plain
// ints.
std::string Int(int64_t value) { return std::to_string(value); }

std::string Bool(bool value) { return value ? "1" : "0"; }

void Append(TwsFields& fields, std::initializer_list<std::string> more) {
  fields.insert(fields.end(), more.begin(), more.end());
}

// The contract block of positions, executions and open orders.
void AppendContract(TwsFields& fields, const TwsMessages::ContractFields& c) {
  // Eleven fields in a fixed order. PrimaryExch is not among them, so setting it has no effect on
  // these messages.
  Append(fields, {Int(c.ConId), c.Symbol, c.SecType, c.LastTradeDateOrContractMonth,
                  TwsMessages::Num(c.Strike), c.Right, c.Multiplier, c.Exchange, c.Currency,
                  c.LocalSymbol, c.TradingClass});
}

}  // namespace

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// whatever the locale: 0.25 becomes "0.25" and 5000 becomes "5000". The shorter notation wins, so
// 100000 becomes "1e+05"; an expected text in a test has to allow for that. 64 characters are
// enough for any double in this form.
std::string TwsMessages::Num(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, end);
}

// Several accounts still travel as one field, so the caller joins them into a single text
// beforehand.
TwsFields TwsMessages::ManagedAccounts(const std::string& accounts) {
  return {"15", "1", accounts};
}

TwsFields TwsMessages::NextValidId(int order_id) { return {"9", "1", Int(order_id)}; }

// The wire order differs from the parameter order: the reject text comes before the time, which is
// the last field.
TwsFields TwsMessages::Error(int id, int code, const std::string& text, int64_t time_ms,
                             const std::string& reject_json) {
  return {"4", Int(id), Int(code), text, reject_json, Int(time_ms)};
}

TwsFields TwsMessages::CurrentTimeInMillis(int64_t millis) { return {"109", Int(millis)}; }

// Price and size share one message here, while TickSize reports a size alone under another id.
TwsFields TwsMessages::TickPrice(int ticker_id, int tick_type, double price, double size,
                                 int mask) {
  return {"1", "6", Int(ticker_id), Int(tick_type), Num(price), Num(size), Int(mask)};
}

TwsFields TwsMessages::TickSize(int ticker_id, int tick_type, double size) {
  return {"2", "6", Int(ticker_id), Int(tick_type), Num(size)};
}

TwsFields TwsMessages::TickOptionComputation(int ticker_id, int tick_type, int attrib,
                                             double implied_vol, double delta, double opt_price,
                                             double pv_dividend, double gamma, double vega,
                                             double theta, double und_price) {
  return {"21",       Int(ticker_id), Int(tick_type),   Int(attrib), Num(implied_vol),
          Num(delta), Num(opt_price), Num(pv_dividend), Num(gamma),  Num(vega),
          Num(theta), Num(und_price)};
}

// The "2" after the request id names the kind of tick. TickByTickBidAsk uses the same message id
// "99" with "3", so this field tells a reader which of the two layouts follows.
TwsFields TwsMessages::TickByTickAllLast(int req_id, int64_t time, double price, double size,
                                         int mask, const std::string& exchange,
                                         const std::string& special_conditions) {
  return {"99",      Int(req_id), "2",      Int(time),         Num(price),
          Num(size), Int(mask),   exchange, special_conditions};
}

// Both prices come before both sizes: 5000 bid for 12 and 5000.25 asked for 7 gives "5000",
// "5000.25", "12", "7".
TwsFields TwsMessages::TickByTickBidAsk(int req_id, int64_t time, double bid, double ask,
                                        double bid_size, double ask_size, int mask) {
  return {"99",     Int(req_id),   "3",           Int(time), Num(bid),
          Num(ask), Num(bid_size), Num(ask_size), Int(mask)};
}

// The contract's values are scattered among the details in this message and in another order than
// in AppendContract, so they are written out one by one. This is the one builder that sends
// PrimaryExch.
TwsFields TwsMessages::ContractData(int req_id, const DetailsFields& d) {
  const ContractFields& c = d.Contract;
  TwsFields fields{"10", Int(req_id), c.Symbol, c.SecType, c.LastTradeDateOrContractMonth};
  // The expiry may carry a time and a zone ("20240621 08:30 US/Central"); the last trade date
  // that follows it is the day alone.
  const std::string& expiry = c.LastTradeDateOrContractMonth;
  // Cuts at the first space or hyphen, so "20240621-08:30" also gives "20240621". Without either,
  // find_first_of returns npos and substr keeps the whole text; an empty expiry gives an empty
  // field, which still holds its place.
  fields.push_back(expiry.substr(0, expiry.find_first_of(" -")));
  Append(fields, {Num(c.Strike),
                  c.Right,
                  c.Exchange,
                  c.Currency,
                  c.LocalSymbol,
                  d.MarketName,
                  c.TradingClass,
                  Int(c.ConId),
                  Num(d.MinTick),
                  c.Multiplier,
                  "LMT,MKT,STP",
                  d.ValidExchanges,
                  "1",
                  Int(d.UnderConId),
                  d.LongName,
                  c.PrimaryExch,
                  d.ContractMonth,
                  "",
                  "",
                  "",
                  d.TimeZoneId,
                  d.TradingHours,
                  d.LiquidHours,
                  "",
                  "",
                  "0"});
  // aggGroup, underSymbol, underSecType, marketRuleIds, realExpirationDate, stockType,
  // minSize, sizeIncrement, suggestedSizeIncrement, ineligibility reasons
  Append(fields, {"2147483647", "", "", "", "", "", "1", "1", "1", "0"});
  return fields;
}

// Contract rows arrive as separate messages without a total, so this message with the same request
// id is what marks the list as complete.
TwsFields TwsMessages::ContractDataEnd(int req_id) { return {"52", "1", Int(req_id)}; }

TwsFields TwsMessages::SymbolSamples(int req_id, const std::vector<SymbolSampleFields>& samples) {
  TwsFields fields{"79", Int(req_id), Int(static_cast<int64_t>(samples.size()))};
  for (const SymbolSampleFields& s : samples) {
    // Each sample varies in length, since its derivative types sit in the middle behind their own
    // count. With two types a sample takes 6 + 2 + 2 = 10 fields, and the next one starts right
    // after.
    Append(fields, {Int(s.ConId), s.Symbol, s.SecType, s.PrimaryExch, s.Currency,
                    Int(static_cast<int64_t>(s.DerivativeSecTypes.size()))});
    fields.insert(fields.end(), s.DerivativeSecTypes.begin(), s.DerivativeSecTypes.end());
    Append(fields, {s.Description, ""});
  }
  return fields;
}

// Two lists follow each other, each behind its count, so a reader knows where the expirations stop
// and the strikes begin. Two expirations and three strikes make 7 + 2 + 1 + 3 = 13 fields.
TwsFields TwsMessages::SecDefOptParameter(int req_id, const std::string& exchange,
                                          int underlying_con_id, const std::string& trading_class,
                                          const std::string& multiplier,
                                          const std::vector<std::string>& expirations,
                                          const std::vector<double>& strikes) {
  TwsFields fields{"75",
                   Int(req_id),
                   exchange,
                   Int(underlying_con_id),
                   trading_class,
                   multiplier,
                   Int(static_cast<int64_t>(expirations.size()))};
  fields.insert(fields.end(), expirations.begin(), expirations.end());
  fields.push_back(Int(static_cast<int64_t>(strikes.size())));
  for (double strike : strikes) fields.push_back(Num(strike));
  return fields;
}

TwsFields TwsMessages::SecDefOptParameterEnd(int req_id) { return {"76", Int(req_id)}; }

// Eight fields for each bar: two bars make 3 + 16 = 19 fields. An empty list is still a valid
// message, with the count "0" and nothing after it. The time range is not part of it;
// HistoricalDataEnd carries that.
TwsFields TwsMessages::HistoricalData(int req_id, const std::vector<BarFields>& bars) {
  TwsFields fields{"17", Int(req_id), Int(static_cast<int64_t>(bars.size()))};
  for (const BarFields& b : bars) {
    Append(fields, {b.Time, Num(b.Open), Num(b.High), Num(b.Low), Num(b.Close), Num(b.Volume),
                    Num(b.Wap), Int(b.Count)});
  }
  return fields;
}

TwsFields TwsMessages::HistoricalDataEnd(int req_id, const std::string& start,
                                         const std::string& end) {
  return {"108", Int(req_id), start, end};
}

TwsFields TwsMessages::HistoricalTicksLast(int req_id, const std::vector<TickLastFields>& ticks,
                                           bool done) {
  TwsFields fields{"98", Int(req_id), Int(static_cast<int64_t>(ticks.size()))};
  for (const TickLastFields& t : ticks) {
    Append(fields,
           {Int(t.Time), Int(t.Mask), Num(t.Price), Num(t.Size), t.Exchange, t.SpecialConditions});
  }
  // The flag comes after the rows, so its place depends on the count: with two ticks of six fields
  // it follows 3 + 12 = 15 others.
  fields.push_back(Bool(done));
  return fields;
}

// One message holds one tag of one account; a summary with several tags takes several calls under
// the same request id, then AccountSummaryEnd.
TwsFields TwsMessages::AccountSummary(int req_id, const std::string& account,
                                      const std::string& tag, const std::string& value,
                                      const std::string& currency) {
  return {"63", "1", Int(req_id), account, tag, value, currency};
}

TwsFields TwsMessages::AccountSummaryEnd(int req_id) { return {"64", "1", Int(req_id)}; }

// Carries no request id, unlike AccountSummary, and names the account last instead of first.
TwsFields TwsMessages::AccountValue(const std::string& key, const std::string& value,
                                    const std::string& currency, const std::string& account) {
  return {"6", "2", key, value, currency, account};
}

TwsFields TwsMessages::Pnl(int req_id, double daily, double unrealized, double realized) {
  return {"94", Int(req_id), Num(daily), Num(unrealized), Num(realized)};
}

// The quantity is already text and goes out untouched, while the average cost is formatted by Num.
// Together with the contract block that makes 3 + 11 + 2 = 16 fields.
TwsFields TwsMessages::Position(const std::string& account, const ContractFields& contract,
                                const std::string& quantity, double avg_cost) {
  TwsFields fields{"61", "3", account};
  AppendContract(fields, contract);
  Append(fields, {quantity, Num(avg_cost)});
  return fields;
}

TwsFields TwsMessages::PositionEnd() { return {"62", "1"}; }

// The two fixed "0" fields keep client_id in its place as the tenth field; dropping one would make
// a reader take a later field for it.
TwsFields TwsMessages::OrderStatus(int order_id, const std::string& status, double filled,
                                   double remaining, double avg_fill_price, int64_t perm_id,
                                   int client_id) {
  return {"3",
          Int(order_id),
          status,
          Num(filled),
          Num(remaining),
          Num(avg_fill_price),
          Int(perm_id),
          "0",
          "0",
          Int(client_id),
          "",
          ""};
}

// The longest layout here, written strictly from front to back. Leaving out or adding one field
// shifts everything after it, so a change in one group has to keep that group's number of fields.
// Only the combo legs and the fields at the very end vary in number.
TwsFields TwsMessages::OpenOrder(int server_version, const OpenOrderFields& o) {
  TwsFields fields{"5", Int(o.OrderId)};
  AppendContract(fields, o.Contract);
  Append(fields, {o.Action, o.TotalQuantity, o.OrderType, o.LmtPrice, o.AuxPrice, o.Tif, o.OcaGroup,
                  o.Account, "", "0", o.OrderRef, Int(o.ClientId), Int(o.PermId),
                  Bool(o.OutsideRth), "0", "0", ""});
  // shares allocation, faGroup, faMethod, faPercentage, modelCode, goodTillDate, rule80A,
  // percentOffset, settlingFirm, shortSaleSlot, designatedLocation, exemptCode,
  // auctionStrategy, startingPrice, stockRefPrice, delta, stockRangeLower, stockRangeUpper,
  // displaySize, blockOrder, sweepToFill, allOrNone, minQty
  Append(fields, {"",  "", "", "", "", "", "", "",  "",  "0", "", "-1",
                  "0", "", "", "", "", "", "", "0", "0", "0", ""});
  // Of these six fields a test sets the OCA type and the parent order id; the others are fixed.
  Append(fields, {Int(o.OcaType), "0", "0", "", Int(o.ParentId), "0"});
  // volatility, volatilityType, deltaNeutralOrderType, deltaNeutralAuxPrice. TWS names the
  // unset delta-neutral order type "None", so the eight delta-neutral fields always follow:
  // conId, settlingFirm, clearingAccount, clearingIntent, openClose, shortSale, shortSaleSlot,
  // designatedLocation.
  Append(fields, {"", "0", "None", "", "0", "", "", "", "?", "0", "0", ""});
  // continuousUpdate, referencePriceType, trailStopPrice, trailingPercent, basisPoints,
  // basisPointsType
  Append(fields, {"0", "0", "", "", "", ""});
  fields.push_back("");  // combo legs description
  // An order without legs sends "0" and goes straight on to the next group. Each leg takes eight
  // fields, so two legs send "2" and then 16 fields.
  fields.push_back(Int(static_cast<int64_t>(o.ComboLegs.size())));
  for (const ComboLegFields& leg : o.ComboLegs) {
    Append(fields, {Int(leg.ConId), Int(leg.Ratio), leg.Action, leg.Exchange, "0", "0", "", "-1"});
  }
  Append(fields, {"0", "0"});  // per-leg prices, smart combo routing parameters
  // scaleInitLevelSize, scaleSubsLevelSize, scalePriceIncrement, hedgeType, optOutSmartRouting,
  // clearingAccount, clearingIntent, notHeld, delta-neutral contract, algoStrategy, solicited
  Append(fields, {"", "", "", "", "0", "", "", "0", "0", "", "0"});
  // Initial margin, maintenance margin and equity with loan come as three groups: before, change
  // and after. Only the changes can be set, which is why three empty fields stand on either side
  // of them. The values are sent even when WhatIf is false.
  Append(fields, {Bool(o.WhatIf), o.Status, "", "", "", o.InitMarginChange, o.MaintMarginChange,
                  o.EquityWithLoanChange, "", "", "", o.CommissionAndFees, "", "",
                  o.CommissionAndFeesCurrency, o.MarginCurrency});
  Append(fields, {"", "", "", "", "", "", "", "", ""});  // margins outside regular hours
  Append(fields, {"", "", "0", o.WarningText});  // suggested size, reject reason, allocations
  // randomizeSize, randomizePrice, conditions, adjusted order (8, its type "None" when unset),
  // soft dollar tier (3), cashQty, dontUseAutoPriceForHedge, isOmsContainer,
  // discretionaryUpToLimitPrice, usePriceMgmtAlgo, duration, postToAts, autoCancelParent,
  // peg best/mid (5), customerAccount, professionalCustomer, bondAccruedInterest,
  // includeOvernight, extOperator, manualOrderIndicator
  Append(fields, {"0", "0", "0", "None", "",  "", "", "", "", "", "0", "",  "", "",  "", "0", "0",
                  "0", "0", "",  "",     "0", "", "", "", "", "", "",  "0", "", "0", "", ""});
  // Version 197 ends before both fields, 198 adds the submitter, and 199 and later add one more
  // after it. The two checks must stay in this order.
  if (server_version >= 198) fields.push_back(o.Submitter);
  if (server_version >= 199) fields.push_back("0");
  return fields;
}

TwsFields TwsMessages::OpenOrderEnd() { return {"53", "1"}; }

// The execution's own exchange is separate from the exchange in the contract block, so a test that
// needs both has to set both.
TwsFields TwsMessages::ExecDetails(int server_version, int req_id, const ExecutionFields& e) {
  TwsFields fields{"11", Int(req_id), Int(e.OrderId)};
  AppendContract(fields, e.Contract);
  // Shares and Price are written twice: first for this fill, then as cumulative quantity and
  // average price. Each execution therefore reads like the first and only fill of its order.
  Append(fields, {e.ExecId, e.Time, e.AcctNumber, e.Exchange, e.Side, Num(e.Shares), Num(e.Price),
                  Int(e.PermId), Int(e.ClientId), "0", Num(e.Shares), Num(e.Price), e.OrderRef, "",
                  "", "", "1", "0"});
  // Unlike OpenOrder, nothing more is added from version 199 on.
  if (server_version >= 198) fields.push_back(e.Submitter);
  return fields;
}

TwsFields TwsMessages::ExecDetailsEnd(int req_id) { return {"55", "1", Int(req_id)}; }

std::vector<TwsFields> TwsMessages::EsFutureContract(int req_id) {
  // The expiry is counted from today, so the contract stays in the future whenever the tests run:
  // on 15 January it is 15 March. QDate falls back to the last day of a shorter month. Fields not
  // named here keep their defaults, such as a tick of 0.25.
  const ContractFields es{.ConId = 11,
                          .Symbol = "ES",
                          .SecType = "FUT",
                          .LastTradeDateOrContractMonth =
                              QDate::currentDate().addMonths(2).toString("yyyyMMdd").toStdString(),
                          .Exchange = "CME",
                          .Currency = "USD",
                          .LocalSymbol = "ESZ6"};
  // The end message must come second and carry the same request id as the row it closes.
  return {ContractData(req_id, {.Contract = es}), ContractDataEnd(req_id)};
}

}  // namespace vc::test
