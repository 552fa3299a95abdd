/*
 * Turns API callbacks into lines of text and drives a client socket so that tests can wait for
 * those lines. The overrides format their arguments with Num, ContractText and std::to_string,
 * then hand the result to Add, which stores it under a mutex and calls OnLine. TwsTestClient opens
 * the connection, starts the reader and, in PumpUntil, processes messages on the calling thread
 * until a predicate holds or time runs out. Tests compare this text exactly, so spaces and labels
 * are part of the contract.
 */
#include "TwsTestClient.h"

#include <chrono>
#include <sstream>

#include "core/util/ExceptionText.h"
#include "support/FakeTws.h"

namespace vc::test {

using namespace vc::ibkr;

// Unset is tested before formatting, because the sentinel would otherwise print as an ordinary
// huge number. Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
// Trailing zeros are dropped, so 2.0 prints as 2, and 1e15 switches to exponent form as 1e+15.
std::string Num(double value) {
  if (value == kUnsetDouble) return "";
  std::ostringstream text;
  // A new stream takes the global C++ locale. One with a decimal comma would give 5012,25 and
  // break the comparisons.
  text.imbue(std::locale::classic());
  text.precision(15);
  text << value;
  return text.str();
}

namespace {

// Joins the fields with slashes and keeps the slash of an empty field, so positions stay fixed. A
// stock with id 7, symbol and local symbol ABC, strike 0, exchange SMART, currency USD and the
// rest empty gives 7/ABC/STK//0///SMART/USD/ABC/ with the closing slash from the empty
// TradingClass. PrimaryExch is left out; contractDetails adds it itself.
std::string ContractText(const Contract& c) {
  std::string text = std::to_string(c.ConId) + "/" + c.Symbol + "/" + c.SecType + "/" +
                     c.LastTradeDateOrContractMonth + "/" + Num(c.Strike) + "/" + c.Right + "/" +
                     c.Multiplier + "/" + c.Exchange + "/" + c.Currency + "/" + c.LocalSymbol +
                     "/" + c.TradingClass;
  // Combo legs follow in their stored order, for example " leg 11x2 BUY SMART" for two units of
  // contract 11. A contract without legs gets no suffix.
  for (const ComboLeg& leg : c.ComboLegs) {
    text += " leg " + std::to_string(leg.ConId) + "x" + std::to_string(leg.Ratio) + " " +
            leg.Action + " " + leg.Exchange;
  }
  return text;
}

}  // namespace

// The line is stored first and announced second, so a handler that calls Count or Lines already
// sees it. It is copied into lines_ because OnLine still needs it afterwards.
void RecordingWrapper::Add(std::string line) {
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  // Runs after the inner block has released mutex_. std::mutex is not recursive, so a handler
  // calling Lines or Clear under the lock would hang. The test for an empty OnLine is needed
  // because calling an empty std::function throws. OnLine itself is read without the lock, so set
  // it before callbacks can arrive on another thread.
  if (OnLine) OnLine(line);
}

std::vector<std::string> RecordingWrapper::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// Matches the bare name or the name followed by a space, so "openOrder" does not pick up
// "openOrderEnd". It works on the copy that Lines returns and must not lock mutex_ itself, since
// Lines does.
std::vector<std::string> RecordingWrapper::LinesOf(const std::string& callback) const {
  std::vector<std::string> matching;
  for (const std::string& line : Lines()) {
    // rfind with start position 0 can match only at the beginning of the line, which makes it a
    // prefix test.
    if (line == callback || line.rfind(callback + " ", 0) == 0) matching.push_back(line);
  }
  return matching;
}

size_t RecordingWrapper::Count() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

void RecordingWrapper::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

// Recorded under the word "exception" and not the method's name, so LinesOf("error") returns just
// the errors that carry an id and a code.
void RecordingWrapper::error(std::exception_ptr error) {
  Add("exception " + vc::core::ExceptionMessage(error));
}

// The json part appears only when there is text for it. An error without it ends after the
// message, with no empty label.
void RecordingWrapper::error(int id, int64_t error_time, int error_code,
                             const std::string& error_msg,
                             const std::string& advanced_order_reject_json) {
  Add("error " + std::to_string(id) + " " + std::to_string(error_time) + " " +
      std::to_string(error_code) + " " + error_msg +
      (advanced_order_reject_json.empty() ? "" : " json=" + advanced_order_reject_json));
}

void RecordingWrapper::connectionClosed() { Add("connectionClosed"); }

void RecordingWrapper::nextValidId(int order_id) { Add("nextValidId " + std::to_string(order_id)); }

void RecordingWrapper::managedAccounts(const std::string& accounts_list) {
  Add("managedAccounts " + accounts_list);
}

void RecordingWrapper::currentTimeInMillis(int64_t time_in_millis) {
  Add("currentTimeInMillis " + std::to_string(time_in_millis));
}

// Flags go through std::to_string, so a true bool reads as 1 and a false one as 0, for example
// "auto=1 pastLimit=0".
void RecordingWrapper::tickPrice(int ticker_id, int field, double price,
                                 const TickAttrib& attribs) {
  Add("tickPrice " + std::to_string(ticker_id) + " " + std::to_string(field) + " " + Num(price) +
      " auto=" + std::to_string(attribs.CanAutoExecute) + " pastLimit=" +
      std::to_string(attribs.PastLimit) + " preOpen=" + std::to_string(attribs.PreOpen));
}

void RecordingWrapper::tickSize(int ticker_id, int field, Decimal size) {
  Add("tickSize " + std::to_string(ticker_id) + " " + std::to_string(field) + " " + Num(size));
}

// The labels keep unset values visible. With delta unset the line reads "iv=0.25 delta=
// price=1.5", where a bare list of numbers would not show which one was missing.
void RecordingWrapper::tickOptionComputation(int ticker_id, int field, int tick_attrib,
                                             double implied_vol, double delta, double opt_price,
                                             double pv_dividend, double gamma, double vega,
                                             double theta, double und_price) {
  Add("tickOptionComputation " + std::to_string(ticker_id) + " " + std::to_string(field) + " " +
      std::to_string(tick_attrib) + " iv=" + Num(implied_vol) + " delta=" + Num(delta) +
      " price=" + Num(opt_price) + " pvDiv=" + Num(pv_dividend) + " gamma=" + Num(gamma) +
      " vega=" + Num(vega) + " theta=" + Num(theta) + " und=" + Num(und_price));
}

// The brackets mark off special_conditions, which may be empty and then shows as [].
void RecordingWrapper::tickByTickAllLast(int req_id, int tick_type, int64_t time, double price,
                                         Decimal size, const TickAttribLast& attribs,
                                         const std::string& exchange,
                                         const std::string& special_conditions) {
  Add("tickByTickAllLast " + std::to_string(req_id) + " " + std::to_string(tick_type) + " " +
      std::to_string(time) + " " + Num(price) + " " + Num(size) + " pastLimit=" +
      std::to_string(attribs.PastLimit) + " unreported=" + std::to_string(attribs.Unreported) +
      " " + exchange + " [" + special_conditions + "]");
}

void RecordingWrapper::tickByTickBidAsk(int req_id, int64_t time, double bid_price,
                                        double ask_price, Decimal bid_size, Decimal ask_size,
                                        const TickAttribBidAsk& attribs) {
  Add("tickByTickBidAsk " + std::to_string(req_id) + " " + std::to_string(time) + " " +
      Num(bid_price) + " " + Num(ask_price) + " " + Num(bid_size) + " " + Num(ask_size) +
      " bidPastLow=" + std::to_string(attribs.BidPastLow) +
      " askPastHigh=" + std::to_string(attribs.AskPastHigh));
}

void RecordingWrapper::contractDetails(int req_id, const ContractDetails& d) {
  Add("contractDetails " + std::to_string(req_id) + " " + ContractText(d.Contract) +
      " primary=" + d.Contract.PrimaryExch + " minTick=" + Num(d.MinTick) +
      " valid=" + d.ValidExchanges + " under=" + std::to_string(d.UnderConId) +
      " long=" + d.LongName + " month=" + d.ContractMonth + " tz=" + d.TimeZoneId);
}

void RecordingWrapper::contractDetailsEnd(int req_id) {
  Add("contractDetailsEnd " + std::to_string(req_id));
}

// Puts the whole list on one line, with braces around each entry. The number of derivative types
// varies, so the quoted description closes the entry: {7 ABC STK XCH USD OPT 'Abc Inc'}. An empty
// list leaves just the name and the request id.
void RecordingWrapper::symbolSamples(int req_id,
                                     const std::vector<ContractDescription>& descriptions) {
  std::string line = "symbolSamples " + std::to_string(req_id);
  for (const ContractDescription& d : descriptions) {
    line += " {" + std::to_string(d.Contract.ConId) + " " + d.Contract.Symbol + " " +
            d.Contract.SecType + " " + d.Contract.PrimaryExch + " " + d.Contract.Currency;
    for (const std::string& type : d.DerivativeSecTypes) line += " " + type;
    line += " '" + d.Contract.Description + "'}";
  }
  Add(line);
}

// The words "exp" and "strikes" show where each list starts, as in "exp E1 E2 strikes 100 102.5".
// Both words are written even for empty lists, and the elements keep the order in which they were
// passed.
void RecordingWrapper::securityDefinitionOptionParameter(
    int req_id, const std::string& exchange, int underlying_con_id,
    const std::string& trading_class, const std::string& multiplier,
    const std::vector<std::string>& expirations, const std::vector<double>& strikes) {
  std::string line = "securityDefinitionOptionParameter " + std::to_string(req_id) + " " +
                     exchange + " " + std::to_string(underlying_con_id) + " " + trading_class +
                     " " + multiplier + " exp";
  for (const std::string& expiration : expirations) line += " " + expiration;
  line += " strikes";
  for (double strike : strikes) line += " " + Num(strike);
  Add(line);
}

void RecordingWrapper::securityDefinitionOptionParameterEnd(int req_id) {
  Add("securityDefinitionOptionParameterEnd " + std::to_string(req_id));
}

// One line per bar, so a test waiting with PumpUntilLines counts bars, plus one for
// historicalDataEnd.
void RecordingWrapper::historicalData(int req_id, const Bar& bar) {
  Add("historicalData " + std::to_string(req_id) + " " + bar.Time + " " + Num(bar.Open) + " " +
      Num(bar.High) + " " + Num(bar.Low) + " " + Num(bar.Close) + " " + Num(bar.Volume) + " " +
      Num(bar.WAP) + " " + std::to_string(bar.Count));
}

void RecordingWrapper::historicalDataEnd(int req_id, const std::string& start_date,
                                         const std::string& end_date) {
  Add("historicalDataEnd " + std::to_string(req_id) + " " + start_date + " " + end_date);
}

// A batch of ticks is one line whatever its size. An empty batch still records its request id and
// the done flag, as in "historicalTicksLast 4 done=1".
void RecordingWrapper::historicalTicksLast(int req_id, const std::vector<HistoricalTickLast>& ticks,
                                           bool done) {
  std::string line = "historicalTicksLast " + std::to_string(req_id);
  for (const HistoricalTickLast& t : ticks) {
    line += " {" + std::to_string(t.Time) + " " + Num(t.Price) + " " + Num(t.Size) + " " +
            t.Exchange + " pastLimit=" + std::to_string(t.TickAttribLast.PastLimit) +
            " unreported=" + std::to_string(t.TickAttribLast.Unreported) + "}";
  }
  Add(line + " done=" + std::to_string(done));
}

// An empty currency leaves a space at the end of the line, which an expected string must include.
void RecordingWrapper::accountSummary(int req_id, const std::string& account,
                                      const std::string& tag, const std::string& value,
                                      const std::string& currency) {
  Add("accountSummary " + std::to_string(req_id) + " " + account + " " + tag + " " + value + " " +
      currency);
}

void RecordingWrapper::accountSummaryEnd(int req_id) {
  Add("accountSummaryEnd " + std::to_string(req_id));
}

// There is no request id here. An empty currency shows as two spaces in a row before the account
// name.
void RecordingWrapper::updateAccountValue(const std::string& key, const std::string& value,
                                          const std::string& currency,
                                          const std::string& account_name) {
  Add("updateAccountValue " + key + " " + value + " " + currency + " " + account_name);
}

// The amounts have no labels, so an unset one leaves an empty slot: daily 12.5 with the other two
// unset gives "pnl 3 12.5" and two trailing spaces.
void RecordingWrapper::pnl(int req_id, double daily_pnl, double unrealized_pnl,
                           double realized_pnl) {
  Add("pnl " + std::to_string(req_id) + " " + Num(daily_pnl) + " " + Num(unrealized_pnl) + " " +
      Num(realized_pnl));
}

void RecordingWrapper::position(const std::string& account, const Contract& contract,
                                Decimal position, double avg_cost) {
  Add("position " + account + " " + ContractText(contract) + " " + Num(position) + " " +
      Num(avg_cost));
}

void RecordingWrapper::positionEnd() { Add("positionEnd"); }

void RecordingWrapper::orderStatus(int order_id, const std::string& status, Decimal filled,
                                   Decimal remaining, double avg_fill_price, int64_t perm_id,
                                   int parent_id, double last_fill_price, int client_id,
                                   const std::string& why_held, double mkt_cap_price) {
  Add("orderStatus " + std::to_string(order_id) + " " + status + " " + Num(filled) + " " +
      Num(remaining) + " " + Num(avg_fill_price) + " perm=" + std::to_string(perm_id) +
      " parent=" + std::to_string(parent_id) + " last=" + Num(last_fill_price) +
      " client=" + std::to_string(client_id) + " held=" + why_held + " cap=" + Num(mkt_cap_price));
}

// Bars split the line into contract, order and order state. Prices and the commission go through
// Num and are empty after their label when unset, while the margin changes are already strings and
// are copied as they came.
void RecordingWrapper::openOrder(int order_id, const Contract& contract, const Order& o,
                                 const OrderState& s) {
  Add("openOrder " + std::to_string(order_id) + " " + ContractText(contract) + " | " + o.Action +
      " " + Num(o.TotalQuantity) + " " + o.OrderType + " lmt=" + Num(o.LmtPrice) +
      " aux=" + Num(o.AuxPrice) + " " + o.Tif + " oca=" + o.OcaGroup + "/" +
      std::to_string(o.OcaType) + " acct=" + o.Account + " ref=" + o.OrderRef +
      " client=" + std::to_string(o.ClientId) + " perm=" + std::to_string(o.PermId) +
      " rth=" + std::to_string(o.OutsideRth) + " parent=" + std::to_string(o.ParentId) +
      " whatIf=" + std::to_string(o.WhatIf) + " submitter=" + o.Submitter + " | " + s.Status +
      " init=" + s.InitMarginChange + " maint=" + s.MaintMarginChange +
      " eq=" + s.EquityWithLoanChange + " comm=" + Num(s.CommissionAndFees) + " " +
      s.CommissionAndFeesCurrency + " margin=" + s.MarginCurrency + " warn=" + s.WarningText);
}

void RecordingWrapper::openOrderEnd() { Add("openOrderEnd"); }

// The bar again separates the contract from the rest, and @ stands before the price, as in "BOT 3
// @5012.25".
void RecordingWrapper::execDetails(int req_id, const Contract& contract, const Execution& e) {
  Add("execDetails " + std::to_string(req_id) + " " + ContractText(contract) + " | " + e.ExecId +
      " " + e.Time + " " + e.AcctNumber + " " + e.Exchange + " " + e.Side + " " + Num(e.Shares) +
      " @" + Num(e.Price) + " order=" + std::to_string(e.OrderId) +
      " perm=" + std::to_string(e.PermId) + " client=" + std::to_string(e.ClientId) +
      " ref=" + e.OrderRef + " submitter=" + e.Submitter);
}

void RecordingWrapper::execDetailsEnd(int req_id) {
  Add("execDetailsEnd " + std::to_string(req_id));
}

// The deadline in PumpUntil is looked at only between waits, so Signal gets a short interval of 50
// ms. Connecting is held to the same bound as pumping.
TwsTestClient::TwsTestClient() : Signal(std::chrono::milliseconds(50)), Client(&Wrapper, &Signal) {
  Client.SetConnectTimeout(FakeTws::kWaitBound);
}

// The reader goes first because it was given pointers to Client and Signal. Resetting a null
// Reader does nothing, so this also works when Connect was not called or failed. Wrapper and
// Signal outlive the body, so Client can still use them while disconnecting.
TwsTestClient::~TwsTestClient() {
  Reader.reset();
  Client.eDisconnect();
}

// The reader is created only once the socket is connected. After a failed first attempt Reader
// stays null, which PumpUntil allows for.
bool TwsTestClient::Connect(int port, int client_id) {
  if (!Client.eConnect("127.0.0.1", port, client_id)) return false;
  Reader = std::make_unique<EReader>(&Client, &Signal);
  Reader->Start();
  return true;
}

// The predicate is tested before the clock, so a condition that already holds returns without
// waiting, and one fulfilled by the last batch counts even if the deadline has just passed. The
// steady clock keeps changes of the system time from stretching or cutting the wait.
bool TwsTestClient::PumpUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + FakeTws::kWaitBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Signal.waitForSignal();
    // Without a reader the loop still waits for the predicate, which something other than a
    // message may fulfil.
    if (Reader) Reader->processMsgs();
  }
  return true;
}

// Uses "at least" because one round of processMsgs can add several lines and jump past the exact
// count. Capturing by reference is fine here, as PumpUntil returns before count goes away.
bool TwsTestClient::PumpUntilLines(size_t count) {
  return PumpUntil([&] { return Wrapper.Count() >= count; });
}

}  // namespace vc::test
