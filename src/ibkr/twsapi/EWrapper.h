/*
 * Declares the interface through which decoded TWS messages and client failures reach the
 * application, plus a base class with empty bodies. EReader::processMsgs takes a queued message,
 * EDecoder reads it and calls the matching callback before the next message is handled, so a slow
 * callback delays those behind it. An exception from a callback leaves processMsgs, except a
 * TwsProtocolError, which EReader catches and hands to the exception form of error. Answers that
 * span several calls are tied together by their request id, where they have one, and closed by an
 * End callback or a done flag.
 */
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "ibkr/twsapi/Contract.h"
#include "ibkr/twsapi/Execution.h"
#include "ibkr/twsapi/MarketDataValues.h"
#include "ibkr/twsapi/Order.h"
#include "ibkr/twsapi/TwsApiBasics.h"

namespace vc::ibkr {

// The callbacks of one API connection. They run on the thread that calls
// EReader::processMsgs, except connectionClosed after eDisconnect, which runs on the thread
// that disconnected.
class EWrapper {
 public:
  // Virtual so that deleting an implementation through an EWrapper pointer also runs the derived
  // destructor.
  virtual ~EWrapper() = default;

  // A failure of the client itself: a message that could not be decoded, a broken frame.
  virtual void error(std::exception_ptr error) = 0;
  // An error or notice from TWS (or from the client, with its client-side code). The time is
  // milliseconds since the epoch, 0 when TWS gave none.
  virtual void error(int id, int64_t error_time, int error_code, const std::string& error_msg,
                     const std::string& advanced_order_reject_json) = 0;
  // When the stream ends by itself, this comes from the queue, after the messages read before it.
  // Since a disconnect can bring it on another thread, state it shares with the other callbacks
  // needs its own synchronisation.
  virtual void connectionClosed() = 0;
  // Orders placed by this client need ids from order_id upwards; a lower one may already have been
  // used.
  virtual void nextValidId(int order_id) = 0;
  // The accounts come as one comma-separated string, which the receiver has to split.
  virtual void managedAccounts(const std::string& accounts_list) = 0;
  virtual void currentTimeInMillis(int64_t time_in_millis) = 0;

  // A ticker gets a separate call for each kind of price, so values must be kept by ticker_id and
  // field together. Keeping only the latest price per ticker would mix, for example, bids with
  // trades.
  virtual void tickPrice(int ticker_id, int field, double price, const TickAttrib& attribs) = 0;
  virtual void tickSize(int ticker_id, int field, Decimal size) = 0;
  // Values the model could not compute arrive as kUnsetDouble.
  virtual void tickOptionComputation(int ticker_id, int field, int tick_attrib, double implied_vol,
                                     double delta, double opt_price, double pv_dividend,
                                     double gamma, double vega, double theta, double und_price) = 0;
  // Both trade streams, last and all last, arrive here; tick_type tells them apart.
  virtual void tickByTickAllLast(int req_id, int tick_type, int64_t time, double price,
                                 Decimal size, const TickAttribLast& attribs,
                                 const std::string& exchange,
                                 const std::string& special_conditions) = 0;
  // Both sides of the quote come in one call, so they belong to the same moment, unlike the
  // separate calls of tickPrice.
  virtual void tickByTickBidAsk(int req_id, int64_t time, double bid_price, double ask_price,
                                Decimal bid_size, Decimal ask_size,
                                const TickAttribBidAsk& attribs) = 0;

  // Called once per matching contract. A request that matches three contracts gives three calls
  // with the same req_id and then one contractDetailsEnd, so the list must not be taken as
  // complete earlier.
  virtual void contractDetails(int req_id, const ContractDetails& details) = 0;
  virtual void contractDetailsEnd(int req_id) = 0;
  // The whole answer is in this one vector, so no End callback follows.
  virtual void symbolSamples(int req_id, const std::vector<ContractDescription>& descriptions) = 0;
  // Expirations and strikes in the order TWS sent them.
  virtual void securityDefinitionOptionParameter(int req_id, const std::string& exchange,
                                                 int underlying_con_id,
                                                 const std::string& trading_class,
                                                 const std::string& multiplier,
                                                 const std::vector<std::string>& expirations,
                                                 const std::vector<double>& strikes) = 0;
  // Closes a request whose answer may take several calls, since each call covers a single exchange
  // and trading class.
  virtual void securityDefinitionOptionParameterEnd(int req_id) = 0;

  // One call per bar. Volume and WAP of a Bar start as kUnsetDecimal, not zero, so check for that
  // value before doing arithmetic with them.
  virtual void historicalData(int req_id, const Bar& bar) = 0;
  virtual void historicalDataEnd(int req_id, const std::string& start_date,
                                 const std::string& end_date) = 0;
  // Ticks come in batches; done takes the place of an End callback and is true on the last batch
  // of the request.
  virtual void historicalTicksLast(int req_id, const std::vector<HistoricalTickLast>& ticks,
                                   bool done) = 0;

  // Each call carries a single tag of a single account. The value is text because not every tag is
  // a number.
  virtual void accountSummary(int req_id, const std::string& account, const std::string& tag,
                              const std::string& value, const std::string& currency) = 0;
  virtual void accountSummaryEnd(int req_id) = 0;
  // No request id is passed, so a value is identified by account_name, key and currency together.
  virtual void updateAccountValue(const std::string& key, const std::string& value,
                                  const std::string& currency, const std::string& account_name) = 0;
  // The account is not passed, so the receiver must remember which account it asked about under
  // req_id.
  virtual void pnl(int req_id, double daily_pnl, double unrealized_pnl, double realized_pnl) = 0;
  virtual void position(const std::string& account, const Contract& contract, Decimal position,
                        double avg_cost) = 0;
  virtual void positionEnd() = 0;

  // The quantities are running totals, not increments: an order for 100 may report 30 filled and
  // 70 remaining, then 50 and 50. Adding up the filled values would count shares twice.
  virtual void orderStatus(int order_id, const std::string& status, Decimal filled,
                           Decimal remaining, double avg_fill_price, int64_t perm_id, int parent_id,
                           double last_fill_price, int client_id, const std::string& why_held,
                           double mkt_cap_price) = 0;
  virtual void openOrder(int order_id, const Contract& contract, const Order& order,
                         const OrderState& order_state) = 0;
  virtual void openOrderEnd() = 0;
  // Shares and Price describe this fill, CumQty and AvgPrice the order so far. After 30 at 10 and
  // 20 at 11, the second call has Shares 20, CumQty 50 and AvgPrice 520 / 50 = 10.4.
  virtual void execDetails(int req_id, const Contract& contract, const Execution& execution) = 0;
  virtual void execDetailsEnd(int req_id) = 0;
};

// Every callback does nothing; users override the ones they need.
class DefaultEWrapper : public EWrapper {
 public:
  // A subclass that overrides one form of error hides the other for calls made through the
  // subclass type; calls through EWrapper still reach both.
  void error(std::exception_ptr) override {}
  void error(int, int64_t, int, const std::string&, const std::string&) override {}
  void connectionClosed() override {}
  void nextValidId(int) override {}
  void managedAccounts(const std::string&) override {}
  void currentTimeInMillis(int64_t) override {}
  // A callback added to EWrapper needs an empty body here too, or this class becomes abstract and
  // its users stop compiling.
  void tickPrice(int, int, double, const TickAttrib&) override {}
  void tickSize(int, int, Decimal) override {}
  void tickOptionComputation(int, int, int, double, double, double, double, double, double, double,
                             double) override {}
  void tickByTickAllLast(int, int, int64_t, double, Decimal, const TickAttribLast&,
                         const std::string&, const std::string&) override {}
  void tickByTickBidAsk(int, int64_t, double, double, Decimal, Decimal,
                        const TickAttribBidAsk&) override {}
  void contractDetails(int, const ContractDetails&) override {}
  void contractDetailsEnd(int) override {}
  void symbolSamples(int, const std::vector<ContractDescription>&) override {}
  void securityDefinitionOptionParameter(int, const std::string&, int, const std::string&,
                                         const std::string&, const std::vector<std::string>&,
                                         const std::vector<double>&) override {}
  void securityDefinitionOptionParameterEnd(int) override {}
  void historicalData(int, const Bar&) override {}
  void historicalDataEnd(int, const std::string&, const std::string&) override {}
  void historicalTicksLast(int, const std::vector<HistoricalTickLast>&, bool) override {}
  void accountSummary(int, const std::string&, const std::string&, const std::string&,
                      const std::string&) override {}
  void accountSummaryEnd(int) override {}
  void updateAccountValue(const std::string&, const std::string&, const std::string&,
                          const std::string&) override {}
  void pnl(int, double, double, double) override {}
  void position(const std::string&, const Contract&, Decimal, double) override {}
  void positionEnd() override {}
  void orderStatus(int, const std::string&, Decimal, Decimal, double, int64_t, int, double, int,
                   const std::string&, double) override {}
  void openOrder(int, const Contract&, const Order&, const OrderState&) override {}
  void openOrderEnd() override {}
  void execDetails(int, const Contract&, const Execution&) override {}
  // Someone who collects fills in execDetails must override this as well, as nothing else marks
  // the list as complete.
  void execDetailsEnd(int) override {}
};

}  // namespace vc::ibkr
