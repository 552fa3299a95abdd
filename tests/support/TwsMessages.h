/*
 * Describes TWS messages as plain structs and turns them into field lists through static
 * functions, so there is no state and calls do not affect each other. A test fills only the
 * members it cares about and passes the struct to the matching builder; the rest go out with their
 * defaults. ContractFields is nested in the details, open order and execution structs and is also
 * passed directly for positions. Answers made of several messages need their end message built
 * separately, except for EsFutureContract, which returns the row and its end together.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/FakeTws.h"

namespace vc::test {

// Builders of the messages TWS sends, in the layout of server versions 197 to 200, for
// FakeTws scripts and pushes. Numbers are written as TWS writes them (shortest form, '.'
// decimal point); texts are passed through.
class TwsMessages {
 public:
  // A contract as TWS describes it in positions, executions and open orders.
  struct ContractFields {
    int ConId = 0;
    std::string Symbol;
    std::string SecType;
    // Sent as given. ContractData additionally derives the plain day from it, so a time and zone
    // may follow the date.
    std::string LastTradeDateOrContractMonth;
    // A contract without a strike sends "0", not an empty field.
    double Strike = 0;
    std::string Right;
    std::string Multiplier;
    std::string Exchange;
    std::string Currency;
    std::string LocalSymbol;
    std::string TradingClass;
    // Reaches the wire only through ContractData; positions, executions and open orders leave it
    // out.
    std::string PrimaryExch;
  };

  struct DetailsFields {
    ContractFields Contract;
    std::string MarketName;
    // The default is also the tick size of the future from EsFutureContract, which does not set
    // its own.
    double MinTick = 0.25;
    std::string ValidExchanges;
    int UnderConId = 0;
    std::string LongName;
    std::string ContractMonth;
    std::string TimeZoneId;
    std::string TradingHours;
    std::string LiquidHours;
  };

  struct SymbolSampleFields {
    int ConId = 0;
    std::string Symbol;
    std::string SecType;
    std::string PrimaryExch;
    std::string Currency;
    // May be empty: its count is sent in front of it, and the description follows directly.
    std::vector<std::string> DerivativeSecTypes;
    std::string Description;
  };

  struct BarFields {
    // Text passed through unchanged, so the caller picks the form of date or time that the reader
    // expects.
    std::string Time;
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    double Volume = 0;
    double Wap = 0;
    int Count = 0;
  };

  struct TickLastFields {
    // Sent as the bare integer, with no unit conversion on the way.
    int64_t Time = 0;
    int Mask = 0;
    double Price = 0;
    double Size = 0;
    std::string Exchange;
    std::string SpecialConditions;
  };

  struct ComboLegFields {
    int ConId = 0;
    // Used for one leg; the total size stays in the order's TotalQuantity.
    int Ratio = 1;
    std::string Action;
    std::string Exchange;
  };

  // Numbers that may be unset are texts here ("" = unset), as on the wire.
  struct OpenOrderFields {
    int OrderId = 0;
    ContractFields Contract;
    // Empty for an order on a single contract, which sends a leg count of "0".
    std::vector<ComboLegFields> ComboLegs;
    std::string Action;
    // Text rather than a number, so it is not formatted by Num; the caller decides how it looks.
    std::string TotalQuantity;
    std::string OrderType;
    std::string LmtPrice;
    std::string AuxPrice;
    std::string Tif = "DAY";
    std::string OcaGroup;
    std::string Account;
    std::string OrderRef;
    int ClientId = 0;
    int64_t PermId = 0;
    bool OutsideRth = false;
    int OcaType = 0;
    int ParentId = 0;
    // Only sets the flag. The margin and commission texts below are sent as they are either way,
    // so a test fills them itself.
    bool WhatIf = false;
    std::string Status;
    std::string InitMarginChange;
    std::string MaintMarginChange;
    std::string EquityWithLoanChange;
    std::string CommissionAndFees;
    std::string CommissionAndFeesCurrency;
    std::string MarginCurrency;
    std::string WarningText;
    // Sent from server version 198 on; with 197 a value set here is dropped.
    std::string Submitter;
  };

  struct ExecutionFields {
    int OrderId = 0;
    ContractFields Contract;
    std::string ExecId;
    std::string Time;
    std::string AcctNumber;
    std::string Exchange;
    std::string Side;
    // Also sent as the cumulative quantity, just as Price is also sent as the average price.
    double Shares = 0;
    double Price = 0;
    int64_t PermId = 0;
    int ClientId = 0;
    std::string OrderRef;
    std::string Submitter;
  };

  // Public so that a test can fill text members such as LmtPrice with numbers in the same form
  // that the builders use.
  static std::string Num(double value);

  static TwsFields ManagedAccounts(const std::string& accounts);
  static TwsFields NextValidId(int order_id);
  // The defaults send a time of "0" and an empty reject text; both fields are present even when
  // not given.
  static TwsFields Error(int id, int code, const std::string& text, int64_t time_ms = 0,
                         const std::string& reject_json = "");
  static TwsFields CurrentTimeInMillis(int64_t millis);

  static TwsFields TickPrice(int ticker_id, int tick_type, double price, double size, int mask = 0);
  static TwsFields TickSize(int ticker_id, int tick_type, double size);
  static TwsFields TickOptionComputation(int ticker_id, int tick_type, int attrib,
                                         double implied_vol, double delta, double opt_price,
                                         double pv_dividend, double gamma, double vega,
                                         double theta, double und_price);
  static TwsFields TickByTickAllLast(int req_id, int64_t time, double price, double size,
                                     int mask = 0, const std::string& exchange = "CME",
                                     const std::string& special_conditions = "");
  static TwsFields TickByTickBidAsk(int req_id, int64_t time, double bid, double ask,
                                    double bid_size, double ask_size, int mask = 0);

  static TwsFields ContractData(int req_id, const DetailsFields& details);
  static TwsFields ContractDataEnd(int req_id);
  // The answer to a contract request that lists one ES future (con id 11, "ESZ6") expiring two
  // months from today.
  static std::vector<TwsFields> EsFutureContract(int req_id);
  static TwsFields SymbolSamples(int req_id, const std::vector<SymbolSampleFields>& samples);
  // Describes one exchange and trading class per call; further combinations take further calls
  // before SecDefOptParameterEnd.
  static TwsFields SecDefOptParameter(int req_id, const std::string& exchange,
                                      int underlying_con_id, const std::string& trading_class,
                                      const std::string& multiplier,
                                      const std::vector<std::string>& expirations,
                                      const std::vector<double>& strikes);
  static TwsFields SecDefOptParameterEnd(int req_id);
  // Bars are sent in the order given, without sorting or checks.
  static TwsFields HistoricalData(int req_id, const std::vector<BarFields>& bars);
  static TwsFields HistoricalDataEnd(int req_id, const std::string& start, const std::string& end);
  static TwsFields HistoricalTicksLast(int req_id, const std::vector<TickLastFields>& ticks,
                                       bool done);

  static TwsFields AccountSummary(int req_id, const std::string& account, const std::string& tag,
                                  const std::string& value, const std::string& currency);
  static TwsFields AccountSummaryEnd(int req_id);
  static TwsFields AccountValue(const std::string& key, const std::string& value,
                                const std::string& currency, const std::string& account);
  static TwsFields Pnl(int req_id, double daily, double unrealized, double realized);
  // The quantity is text, so fractional sizes keep exactly the digits the test wrote.
  static TwsFields Position(const std::string& account, const ContractFields& contract,
                            const std::string& quantity, double avg_cost);
  static TwsFields PositionEnd();

  static TwsFields OrderStatus(int order_id, const std::string& status, double filled,
                               double remaining, double avg_fill_price, int64_t perm_id = 0,
                               int client_id = 0);
  // The version must be the one the reader assumes, since the number of trailing fields depends on
  // it: none for 197, one for 198, two from 199.
  static TwsFields OpenOrder(int server_version, const OpenOrderFields& order);
  static TwsFields OpenOrderEnd();
  // Takes the version for the submitter alone, which is added from 198 on.
  static TwsFields ExecDetails(int server_version, int req_id, const ExecutionFields& execution);
  static TwsFields ExecDetailsEnd(int req_id);
};

}  // namespace vc::test
