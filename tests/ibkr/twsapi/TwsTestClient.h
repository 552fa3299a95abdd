/*
 * Declares a recorder of API callbacks and a client fixture that owns the recorder, the signal,
 * the socket and the reader. A test calls Connect, then PumpUntil or PumpUntilLines, and reads the
 * outcome from Wrapper. Messages pass from the socket through Reader to Wrapper's callbacks, and
 * Signal is what the pumping thread waits on. The recorder has its own lock, so its lines may be
 * read from a thread other than the one recording.
 */
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ibkr/twsapi/EClientSocket.h"
#include "ibkr/twsapi/EReader.h"
#include "ibkr/twsapi/EReaderMonitorSignal.h"
#include "ibkr/twsapi/EWrapper.h"

namespace vc::test {

// Writes every callback as one line of text so tests compare what arrived, in order.
class RecordingWrapper : public vc::ibkr::EWrapper {
 public:
  // Returns a copy in order of arrival, which later callbacks or a Clear do not change.
  std::vector<std::string> Lines() const;
  // Lines that start with the given callback name.
  std::vector<std::string> LinesOf(const std::string& callback) const;
  // Lines recorded since construction or the last Clear.
  size_t Count() const;
  // Empties the record but leaves OnLine in place. PumpUntilLines then counts from zero again, so
  // pass it the number of new lines and not a running total.
  void Clear();

  // Each override from here on adds exactly one line, even when the callback delivers a list. That
  // is what lets a test turn an expected number of callbacks into a count for PumpUntilLines.
  void error(std::exception_ptr error) override;
  void error(int id, int64_t error_time, int error_code, const std::string& error_msg,
             const std::string& advanced_order_reject_json) override;
  void connectionClosed() override;
  void nextValidId(int order_id) override;
  void managedAccounts(const std::string& accounts_list) override;
  void currentTimeInMillis(int64_t time_in_millis) override;
  void tickPrice(int ticker_id, int field, double price,
                 const vc::ibkr::TickAttrib& attribs) override;
  void tickSize(int ticker_id, int field, vc::ibkr::Decimal size) override;
  void tickOptionComputation(int ticker_id, int field, int tick_attrib, double implied_vol,
                             double delta, double opt_price, double pv_dividend, double gamma,
                             double vega, double theta, double und_price) override;
  void tickByTickAllLast(int req_id, int tick_type, int64_t time, double price,
                         vc::ibkr::Decimal size, const vc::ibkr::TickAttribLast& attribs,
                         const std::string& exchange,
                         const std::string& special_conditions) override;
  void tickByTickBidAsk(int req_id, int64_t time, double bid_price, double ask_price,
                        vc::ibkr::Decimal bid_size, vc::ibkr::Decimal ask_size,
                        const vc::ibkr::TickAttribBidAsk& attribs) override;
  void contractDetails(int req_id, const vc::ibkr::ContractDetails& details) override;
  void contractDetailsEnd(int req_id) override;
  void symbolSamples(int req_id,
                     const std::vector<vc::ibkr::ContractDescription>& descriptions) override;
  void securityDefinitionOptionParameter(int req_id, const std::string& exchange,
                                         int underlying_con_id, const std::string& trading_class,
                                         const std::string& multiplier,
                                         const std::vector<std::string>& expirations,
                                         const std::vector<double>& strikes) override;
  void securityDefinitionOptionParameterEnd(int req_id) override;
  void historicalData(int req_id, const vc::ibkr::Bar& bar) override;
  void historicalDataEnd(int req_id, const std::string& start_date,
                         const std::string& end_date) override;
  void historicalTicksLast(int req_id, const std::vector<vc::ibkr::HistoricalTickLast>& ticks,
                           bool done) override;
  void accountSummary(int req_id, const std::string& account, const std::string& tag,
                      const std::string& value, const std::string& currency) override;
  void accountSummaryEnd(int req_id) override;
  void updateAccountValue(const std::string& key, const std::string& value,
                          const std::string& currency, const std::string& account_name) override;
  void pnl(int req_id, double daily_pnl, double unrealized_pnl, double realized_pnl) override;
  void position(const std::string& account, const vc::ibkr::Contract& contract,
                vc::ibkr::Decimal position, double avg_cost) override;
  void positionEnd() override;
  void orderStatus(int order_id, const std::string& status, vc::ibkr::Decimal filled,
                   vc::ibkr::Decimal remaining, double avg_fill_price, int64_t perm_id,
                   int parent_id, double last_fill_price, int client_id,
                   const std::string& why_held, double mkt_cap_price) override;
  void openOrder(int order_id, const vc::ibkr::Contract& contract, const vc::ibkr::Order& order,
                 const vc::ibkr::OrderState& order_state) override;
  void openOrderEnd() override;
  void execDetails(int req_id, const vc::ibkr::Contract& contract,
                   const vc::ibkr::Execution& execution) override;
  void execDetailsEnd(int req_id) override;

  // Called for every line, on the thread of the callback (tests use it to react).
  std::function<void(const std::string&)> OnLine;

 private:
  // The single way into lines_ for new text. Call it without holding mutex_, which it takes
  // itself.
  void Add(std::string line);

  // Guards lines_, and is mutable so that the const readers can lock it. It is not recursive: code
  // that holds it must not call Lines, Count, Clear or Add.
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// "5012.25", "" for the API's unset value.
std::string Num(double value);

// One client against a FakeTws: connects, starts the reader, and pumps messages on the test
// thread the way the gateway's "TWS reader" thread does.
class TwsTestClient {
 public:
  // Sets up the client and its timeout without connecting, so a test can set OnLine before the
  // first message.
  TwsTestClient();
  ~TwsTestClient();

  // Connects to the local machine, where the fake server listens on the given port. On false no
  // reader has been started by this call.
  bool Connect(int port, int client_id = 42);
  // Runs waitForSignal and processMsgs until the predicate holds or FakeTws::kWaitBound
  // passes; returns the predicate.
  bool PumpUntil(const std::function<bool()>& done);
  // Pumps until the wrapper has recorded at least this many lines.
  bool PumpUntilLines(size_t count);

  // The order of these four members matters. They are built from top to bottom, so Wrapper and
  // Signal exist when Client receives their addresses, and they are destroyed in reverse.
  RecordingWrapper Wrapper;
  vc::ibkr::EReaderMonitorSignal Signal;
  vc::ibkr::EClientSocket Client;
  // Null until Connect succeeds. It works on Client and Signal through raw pointers and must not
  // outlive them.
  std::unique_ptr<vc::ibkr::EReader> Reader;
};

}  // namespace vc::test
