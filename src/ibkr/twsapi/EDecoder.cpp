/*
 * Turns one message payload into calls on the EWrapper. ProcessMessage reads the leading id and
 * hands the same FieldReader to the matching branch or method, which takes the fields in wire
 * order and passes them on. Fields carry no names, so one read too many or too few shifts
 * everything after it. Nothing is kept between messages, and the callbacks run on the thread that
 * called ProcessMessage. A malformed field surfaces as a TwsProtocolError naming the message id.
 */
#include "ibkr/twsapi/EDecoder.h"

#include <string>
#include <vector>

#include "ibkr/twsapi/ContractFields.h"
#include "ibkr/twsapi/MessageIds.h"

namespace vc::ibkr {

namespace {

// Tick types of tickPrice that also carry the size of the same side.
int SizeTickTypeFor(int price_tick_type) {
  switch (price_tick_type) {
    case 1:
      return 0;  // bid -> bid size
    case 2:
      return 3;  // ask -> ask size
    case 4:
      return 5;  // last -> last size
    case 66:
      return 69;  // delayed bid
    case 67:
      return 70;  // delayed ask
    case 68:
      return 71;  // delayed last
    // Types without a paired size give -1 and not 0, because 0 is itself a valid result, the bid
    // size.
    default:
      return -1;
  }
}

// The "not computed" markers of option computations become the API's unset value.
double Computed(double value, double not_computed_marker) {
  // Exact comparison is enough: the markers are small whole numbers, which a double holds exactly.
  // With the marker -2, a delta of -2 becomes unset and -0.45 passes unchanged.
  return value == not_computed_marker ? kUnsetDouble : value;
}

// "20240315", "20240315 16:00", "20240315-16:00" or "20240315 16:00 US/Central".
void SplitLastTradeDate(const std::string& text, ContractDetails& details) {
  // A space takes precedence, so a hyphen inside a text that has spaces does not split it.
  // "20240315-16:00" has none and is split at the hyphen.
  std::string separators = text.find(' ') != std::string::npos ? " " : "-";
  std::vector<std::string> parts;
  size_t start = 0;
  // The test is <= so that the last part is handled like the others; start then moves past the end
  // and the loop stops. An empty text makes one pass and yields no parts.
  while (start <= text.size()) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string::npos) end = text.size();
    // Skips the empty parts that repeated or trailing separators would produce.
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // "20240315 16:00 US/Central" gives the date "20240315" and the time "16:00"; the zone is
  // dropped. Missing parts leave their fields untouched.
  if (!parts.empty()) details.Contract.LastTradeDateOrContractMonth = parts[0];
  if (parts.size() > 1) details.LastTradeTime = parts[1];
}

}  // namespace

void EDecoder::ProcessMessage(std::string_view payload) const {
  FieldReader in(payload);
  int id = 0;
  // Handled apart from the body below, because without an id there is none to name in the error.
  try {
    id = in.Int();
  } catch (const TwsProtocolError&) {
    throw TwsProtocolError("Mensaje de TWS sin identificador válido");
  }
  try {
    switch (id) {
      case IncomingId::kTickPrice:
        TickPrice(in);
        break;
      case IncomingId::kTickSize:
        TickSize(in);
        break;
      case IncomingId::kOrderStatus:
        OrderStatus(in);
        break;
      case IncomingId::kErrMsg:
        Error(in);
        break;
      case IncomingId::kOpenOrder:
        OpenOrder(in);
        break;
      case IncomingId::kAcctValue: {
        in.Skip();  // version
        // Each field goes into a local first, here and throughout. C++ does not fix the order in
        // which call arguments are evaluated, so reads placed inside the call could take the
        // fields in the wrong order.
        std::string key = in.Text();
        std::string value = in.Text();
        std::string currency = in.Text();
        std::string account = in.Text();
        wrapper_->updateAccountValue(key, value, currency, account);
        break;
      }
      case IncomingId::kNextValidId: {
        in.Skip();
        int order_id = in.Int();
        wrapper_->nextValidId(order_id);
        break;
      }
      case IncomingId::kContractData:
        ContractData(in);
        break;
      case IncomingId::kExecutionData:
        ExecutionData(in);
        break;
      case IncomingId::kManagedAccts: {
        in.Skip();
        std::string accounts = in.Text();
        wrapper_->managedAccounts(accounts);
        break;
      }
      case IncomingId::kHistoricalData:
        HistoricalData(in);
        break;
      case IncomingId::kTickOptionComputation:
        TickOptionComputation(in);
        break;
      case IncomingId::kContractDataEnd: {
        // The id is the second field here, while some other end messages, such as
        // kHistoricalDataEnd, start with it. The skip therefore cannot be applied uniformly.
        in.Skip();
        int req_id = in.Int();
        wrapper_->contractDetailsEnd(req_id);
        break;
      }
      case IncomingId::kOpenOrderEnd:
        // The rest of the payload stays unread. Nothing here checks that a message was consumed to
        // its end, so extra trailing fields do no harm.
        wrapper_->openOrderEnd();
        break;
      case IncomingId::kExecutionDataEnd: {
        in.Skip();
        int req_id = in.Int();
        wrapper_->execDetailsEnd(req_id);
        break;
      }
      case IncomingId::kPositionData:
        Position(in);
        break;
      case IncomingId::kPositionEnd:
        wrapper_->positionEnd();
        break;
      case IncomingId::kAccountSummary: {
        in.Skip();
        int req_id = in.Int();
        std::string account = in.Text();
        std::string tag = in.Text();
        std::string value = in.Text();
        std::string currency = in.Text();
        wrapper_->accountSummary(req_id, account, tag, value, currency);
        break;
      }
      case IncomingId::kAccountSummaryEnd: {
        in.Skip();
        int req_id = in.Int();
        wrapper_->accountSummaryEnd(req_id);
        break;
      }
      case IncomingId::kSecurityDefinitionOptionParameter:
        SecurityDefinitionOptionParameter(in);
        break;
      case IncomingId::kSecurityDefinitionOptionParameterEnd: {
        int req_id = in.Int();
        wrapper_->securityDefinitionOptionParameterEnd(req_id);
        break;
      }
      case IncomingId::kSymbolSamples:
        SymbolSamples(in);
        break;
      case IncomingId::kPnL: {
        int req_id = in.Int();
        double daily = in.Double();
        double unrealized = in.Double();
        double realized = in.Double();
        wrapper_->pnl(req_id, daily, unrealized, realized);
        break;
      }
      case IncomingId::kHistoricalTicksLast:
        HistoricalTicksLast(in);
        break;
      case IncomingId::kTickByTick:
        TickByTick(in);
        break;
      case IncomingId::kHistoricalDataEnd: {
        int req_id = in.Int();
        std::string start = in.Text();
        std::string end = in.Text();
        wrapper_->historicalDataEnd(req_id, start, end);
        break;
      }
      case IncomingId::kCurrentTimeInMillis: {
        int64_t millis = in.Long();
        wrapper_->currentTimeInMillis(millis);
        break;
      }
      // An id without a branch is ignored and not treated as an error, so message types the
      // program does not handle simply pass by.
      default:
        break;
    }
  } catch (const TwsProtocolError& e) {
    // Rethrown with the id, since the field error alone does not tell which message broke.
    // Exceptions of other types thrown by a handler pass through unchanged.
    throw TwsProtocolError("Mensaje de TWS mal formado (id " + std::to_string(id) +
                           "): " + e.what());
  }
}

// One message can produce two callbacks, the price first and then the size of the same side. Tick
// type 1 with size 300 calls tickPrice with type 1 and then tickSize with type 0 and 300.
void EDecoder::TickPrice(FieldReader& in) const {
  in.Skip();  // version
  int ticker_id = in.Int();
  int tick_type = in.Int();
  double price = in.Double();
  Decimal size = in.Dec();
  int mask = in.Int();
  // Each flag is one bit: a mask of 5 sets CanAutoExecute and PreOpen and leaves PastLimit off.
  TickAttrib attribs{
      .CanAutoExecute = (mask & 1) != 0, .PastLimit = (mask & 2) != 0, .PreOpen = (mask & 4) != 0};
  wrapper_->tickPrice(ticker_id, tick_type, price, attribs);
  int size_tick_type = SizeTickTypeFor(tick_type);
  if (size_tick_type >= 0) wrapper_->tickSize(ticker_id, size_tick_type, size);
}

void EDecoder::TickSize(FieldReader& in) const {
  in.Skip();  // version
  int ticker_id = in.Int();
  int tick_type = in.Int();
  Decimal size = in.Dec();
  wrapper_->tickSize(ticker_id, tick_type, size);
}

// Each value has its own marker for "not computed". Delta and the other greeks use -2, because -1
// is a possible delta, while the prices and the dividend use -1.
void EDecoder::TickOptionComputation(FieldReader& in) const {
  int ticker_id = in.Int();
  int tick_type = in.Int();
  int tick_attrib = in.Int();
  double implied_vol = in.Double();
  double delta = Computed(in.Double(), -2);
  // Here any negative value counts as not computed, since a volatility cannot be below zero.
  if (implied_vol < 0) implied_vol = kUnsetDouble;
  double opt_price = Computed(in.Double(), -1);
  double pv_dividend = Computed(in.Double(), -1);
  double gamma = Computed(in.Double(), -2);
  double vega = Computed(in.Double(), -2);
  double theta = Computed(in.Double(), -2);
  double und_price = Computed(in.Double(), -1);
  wrapper_->tickOptionComputation(ticker_id, tick_type, tick_attrib, implied_vol, delta, opt_price,
                                  pv_dividend, gamma, vega, theta, und_price);
}

void EDecoder::TickByTick(FieldReader& in) const {
  int req_id = in.Int();
  int tick_type = in.Int();
  int64_t time = in.Long();
  // The tick type decides the layout of everything that follows, so it has to be read before the
  // branch. Types other than 1, 2 and 3 bring no callback.
  if (tick_type == 1 || tick_type == 2) {  // Last, AllLast
    double price = in.Double();
    Decimal size = in.Dec();
    int mask = in.Int();
    std::string exchange = in.Text();
    std::string special_conditions = in.Text();
    TickAttribLast attribs{.PastLimit = (mask & 1) != 0, .Unreported = (mask & 2) != 0};
    wrapper_->tickByTickAllLast(req_id, tick_type, time, price, size, attribs, exchange,
                                special_conditions);
  } else if (tick_type == 3) {  // BidAsk
    double bid = in.Double();
    double ask = in.Double();
    Decimal bid_size = in.Dec();
    Decimal ask_size = in.Dec();
    int mask = in.Int();
    // The same two bits mean something else than in the branch above: bid below the low and ask
    // above the high, not past limit and unreported.
    TickAttribBidAsk attribs{.BidPastLow = (mask & 1) != 0, .AskPastHigh = (mask & 2) != 0};
    wrapper_->tickByTickBidAsk(req_id, time, bid, ask, bid_size, ask_size, attribs);
  }
}

// The wire order differs from the callback's: the time comes last in the message but second in the
// call, so all fields are read before the handler runs.
void EDecoder::Error(FieldReader& in) const {
  int id = in.Int();
  int code = in.Int();
  std::string text = DecodeUnicodeEscapes(in.View());
  std::string reject_json = in.Text();
  int64_t error_time = in.Long();
  wrapper_->error(id, error_time, code, text, reject_json);
}

void EDecoder::ContractData(FieldReader& in) const {
  int req_id = in.Int();
  ContractDetails details;
  // An alias into details, so the writes below and those of SplitLastTradeDate fill the same
  // object.
  Contract& contract = details.Contract;
  contract.Symbol = in.Text();
  contract.SecType = in.Text();
  // Fills the contract's date and also details.LastTradeTime, which has no read of its own below.
  SplitLastTradeDate(in.Text(), details);
  in.Skip();  // last trade date on its own
  contract.Strike = in.Double();
  contract.Right = in.Text();
  contract.Exchange = in.Text();
  contract.Currency = in.Text();
  contract.LocalSymbol = in.Text();
  details.MarketName = in.Text();
  contract.TradingClass = in.Text();
  contract.ConId = in.Int();
  details.MinTick = in.Double();
  contract.Multiplier = in.Text();
  details.OrderTypes = in.Text();
  details.ValidExchanges = in.Text();
  details.PriceMagnifier = in.Int();
  details.UnderConId = in.Int();
  details.LongName = DecodeUnicodeEscapes(in.View());
  contract.PrimaryExch = in.Text();
  details.ContractMonth = in.Text();
  details.Industry = in.Text();
  details.Category = in.Text();
  details.Subcategory = in.Text();
  details.TimeZoneId = in.Text();
  details.TradingHours = in.Text();
  details.LiquidHours = in.Text();
  details.EvRule = in.Text();
  details.EvMultiplier = in.Double();
  // The 2 is the number of fields each entry takes, a tag and its value. Here and in the other
  // lists, this argument has to change together with the reads in the loop.
  int sec_ids = in.ListLength(2);
  for (int i = 0; i < sec_ids; ++i) {
    TagValue tag_value;
    tag_value.Tag = in.Text();
    tag_value.Value = in.Text();
    details.SecIdList.push_back(std::move(tag_value));
  }
  details.AggGroup = in.Int();
  details.UnderSymbol = in.Text();
  details.UnderSecType = in.Text();
  details.MarketRuleIds = in.Text();
  details.RealExpirationDate = in.Text();
  details.StockType = in.Text();
  details.MinSize = in.Dec();
  details.SizeIncrement = in.Dec();
  details.SuggestedSizeIncrement = in.Dec();
  // Only funds carry this block. Skipping it for another type, or keeping it for a fund, would
  // make the next read take the wrong field as the list's count.
  if (contract.SecType == "FUND") in.Skip(17);  // fund data the program does not use
  // Three reasons, for example, mean six fields to pass over.
  in.Skip(2 * in.ListLength(2));                // ineligibility reasons: id and description
  wrapper_->contractDetails(req_id, details);
}

// Collects all matches into one callback, which is also made with an empty list when the count is
// 0. Only PrimaryExch is filled, so Exchange stays empty and a later request has to supply it.
void EDecoder::SymbolSamples(FieldReader& in) const {
  int req_id = in.Int();
  // An entry takes at least 8 fields: the five up to the currency, the derivative count, the
  // description and the issuer id. Each derivative type adds one more.
  int count = in.ListLength(8);
  std::vector<ContractDescription> descriptions;
  for (int i = 0; i < count; ++i) {
    ContractDescription description;
    Contract& contract = description.Contract;
    contract.ConId = in.Int();
    contract.Symbol = in.Text();
    contract.SecType = in.Text();
    contract.PrimaryExch = in.Text();
    contract.Currency = in.Text();
    int derivative_count = in.ListLength();
    for (int j = 0; j < derivative_count; ++j) {
      description.DerivativeSecTypes.push_back(in.Text());
    }
    contract.Description = in.Text();
    contract.IssuerId = in.Text();
    descriptions.push_back(std::move(description));
  }
  wrapper_->symbolSamples(req_id, descriptions);
}

// Two lists follow each other, each behind its own count, so the strike count can be found only
// after every expiration has been read.
void EDecoder::SecurityDefinitionOptionParameter(FieldReader& in) const {
  int req_id = in.Int();
  std::string exchange = in.Text();
  int underlying_con_id = in.Int();
  std::string trading_class = in.Text();
  std::string multiplier = in.Text();
  int expiration_count = in.ListLength();
  std::vector<std::string> expirations;
  for (int i = 0; i < expiration_count; ++i) expirations.push_back(in.Text());
  int strike_count = in.ListLength();
  std::vector<double> strikes;
  for (int i = 0; i < strike_count; ++i) strikes.push_back(in.Double());
  wrapper_->securityDefinitionOptionParameter(req_id, exchange, underlying_con_id, trading_class,
                                              multiplier, expirations, strikes);
}

// Delivers each bar as soon as it is read. If the fifth bar is malformed, four have already
// reached the wrapper when the exception is thrown. A count of 0 brings no call; the end comes as
// a separate kHistoricalDataEnd message.
void EDecoder::HistoricalData(FieldReader& in) const {
  int req_id = in.Int();
  int count = in.ListLength(8);
  for (int i = 0; i < count; ++i) {
    Bar bar;
    bar.Time = in.Text();
    bar.Open = in.Double();
    bar.High = in.Double();
    bar.Low = in.Double();
    bar.Close = in.Double();
    bar.Volume = in.Dec();
    bar.WAP = in.Dec();
    bar.Count = in.Int();
    wrapper_->historicalData(req_id, bar);
  }
}

// Unlike the bars, the ticks are gathered and delivered in one call, so a malformed tick means
// that none of its batch arrives.
void EDecoder::HistoricalTicksLast(FieldReader& in) const {
  int req_id = in.Int();
  int count = in.ListLength(6);
  std::vector<HistoricalTickLast> ticks;
  ticks.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    HistoricalTickLast tick;
    tick.Time = in.Long();
    int mask = in.Int();
    tick.TickAttribLast = {.PastLimit = (mask & 1) != 0, .Unreported = (mask & 2) != 0};
    tick.Price = in.Double();
    tick.Size = in.Dec();
    tick.Exchange = in.Text();
    tick.SpecialConditions = in.Text();
    ticks.push_back(std::move(tick));
  }
  // Sits behind the ticks on the wire, so it can be read only after the loop.
  bool done = in.Bool();
  wrapper_->historicalTicksLast(req_id, ticks, done);
}

void EDecoder::Position(FieldReader& in) const {
  in.Skip();  // version
  std::string account = in.Text();
  // Takes 11 fields, from the contract id to the trading class, and leaves the reader at the
  // quantity. The primary exchange is not among them and stays empty.
  Contract contract = ReadContract(in);
  Decimal quantity = in.Dec();
  double avg_cost = in.Double();
  wrapper_->position(account, contract, quantity, avg_cost);
}

}  // namespace vc::ibkr
