// The client's callbacks of TwsGateway: each becomes a signal, a completed request or an action
// on the order routers. They run on the "TWS reader" thread.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "core/util/NumberParse.h"
#include "core/util/Utf8.h"
#include "ibkr/gateway/TwsGateway.h"
#include "ibkr/gateway/TwsTime.h"

namespace vc::ibkr {

namespace {

// The four-iterator std::equal also compares lengths, so "U1" and "U12" differ. The casts matter
// because std::tolower is undefined for negative char values.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// A plain substring search, so the word may also sit inside a longer one; std::search returns the
// end of the text when nothing matches.
bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         }) != text.end();
}

// "U1, U2,,u1" gives U1 and U2: split at commas, trimmed, empty entries dropped, the first of
// entries equal but for letter case kept.
std::vector<std::string> ParseAccounts(const std::string& text) {
  std::vector<std::string> accounts;
  size_t start = 0;
  // The test is <= so that a text ending in a comma, or an empty one, still gets a last pass,
  // whose empty entry is dropped. After the last entry comma equals the size, start becomes size +
  // 1 and the loop ends.
  while (start <= text.size()) {
    // Without a further comma, find gives npos; capping it at the size makes the rest of the text
    // the last entry.
    const size_t comma = std::min(text.find(',', start), text.size());
    std::string account = core::TrimWhiteSpace(std::string_view(text).substr(start, comma - start));
    const bool seen = std::any_of(accounts.begin(), accounts.end(), [&](const std::string& known) {
      return SameIgnoringCase(known, account);
    });
    if (!account.empty() && !seen) accounts.push_back(std::move(account));
    start = comma + 1;
  }
  return accounts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    // The separator depends on text already being there, not on an index, so a leading empty part
    // would get none. ParseAccounts never yields empty parts.
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace

// Completes the connection. The id and the flag are stored before the state turns Connected, so
// code acting on that state finds them set. A data-only gateway stops there; others go on to ask
// for positions and account figures.
void TwsGateway::nextValidId(int order_id) {
  next_order_id_ = order_id;
  order_ids_received_ = true;
  SetState(TwsConnectionState::Connected);
  if (data_only_) return;
  // The local shared_ptr keeps the client alive for the length of the call even if the gateway
  // lets go of it meanwhile; without a client the request is skipped.
  if (std::shared_ptr<EClientSocket> client = CurrentClient()) client->reqPositions();
  RequestAccountFigures();
}

// Settles which account the gateway works with. With "U1,U2" a saved "u2" is kept as it is
// written, a saved "U9" is replaced by "U1" with a warning, and an empty saved account becomes
// "U1" silently. An empty list leaves the account empty, and no figures are requested.
void TwsGateway::managedAccounts(const std::string& accounts_list) {
  std::vector<std::string> managed = ParseAccounts(accounts_list);
  std::string warning;
  bool account_set = false;
  {
    // The list and the chosen account change under one lock, so a reader holding it never sees a
    // new list with the old choice. Logging and client calls wait until it is released.
    std::lock_guard lock(account_mutex_);
    managed_accounts_ = managed;
    const bool own = std::any_of(managed.begin(), managed.end(), [&](const std::string& known) {
      return SameIgnoringCase(known, account_);
    });
    // The saved account stays valid, so nothing is requested again; the managed list has already
    // been replaced.
    if (!account_.empty() && own) return;
    const std::string first = managed.empty() ? std::string() : managed.front();
    if (!account_.empty()) {
      warning = "La cuenta guardada " + account_ + " no pertenece a este Gateway (" +
                Join(managed, ", ") + "): se usa " + first +
                ". Con una cuenta ajena la app no veia las posiciones ni el PnL";
    }
    account_ = first;
    // Noted while the lock is held, so the test further down need not read account_ without it.
    account_set = !account_.empty();
  }
  if (!warning.empty()) core::AppLog::Warning(warning);
  // Before nextValidId has arrived there is nothing to redo: that callback requests the figures
  // itself. Past this point the account has changed after that, so they must be requested again.
  if (data_only_ || !account_set || !order_ids_received_) return;
  // The PnL subscription under this id is ended before the figures are requested anew for the
  // changed account.
  if (std::shared_ptr<EClientSocket> client = CurrentClient()) client->cancelPnL(kPnlRequestId);
  RequestAccountFigures();
}

void TwsGateway::connectionClosed() {
  core::AppLog::Info("Gateway: conexion cerrada");
  SetState(TwsConnectionState::Disconnected);
}

void TwsGateway::accountSummary(int req_id, const std::string& account, const std::string& tag,
                                const std::string& value, const std::string& currency) {
  if (req_id != kAccountSummaryRequestId) return;
  // Summary values arrive as text. One that does not parse as a number, such as an account type,
  // raises no signal.
  if (std::optional<double> number = core::ParseInvariantDouble(value)) {
    emit AccountValueReceived(account, tag, *number, currency);
  }
}

void TwsGateway::updateAccountValue(const std::string& key, const std::string& value,
                                    const std::string& currency, const std::string& account_name) {
  // Of all account values only the exchange rates are passed on. They use the same signal as the
  // summary, so subscribers tell them apart by the tag, and the currency says whose rate it is.
  if (key != "ExchangeRate") return;
  if (std::optional<double> number = core::ParseInvariantDouble(value)) {
    emit AccountValueReceived(account_name, "ExchangeRate", *number, currency);
  }
}

void TwsGateway::pnl(int req_id, double daily_pnl, double unrealized_pnl, double realized_pnl) {
  if (req_id != kPnlRequestId) return;
  emit PnlReceived(daily_pnl, unrealized_pnl, realized_pnl);
}

void TwsGateway::position(const std::string& account, const Contract& contract, Decimal position,
                          double avg_cost) {
  // Converted once so that the signal and the order router get the same number: 2.7 becomes 2 and
  // -2.7 becomes -2.
  const int32_t quantity = WholeContracts(position);
  emit PositionReceived(TwsPosition{account, contract.ConId, contract.Symbol, contract.LocalSymbol,
                                    quantity, avg_cost});
  // The lambda captures copies, not the callback's references, so the action does not depend on
  // how long those arguments live.
  Dispatch([account, con_id = contract.ConId, quantity, avg_cost](core::IIbOrderCallbacks& router) {
    router.OnPosition(account, con_id, quantity, avg_cost);
  });
}

void TwsGateway::positionEnd() { emit PositionsLoaded(); }

void TwsGateway::contractDetails(int req_id, const ContractDetails& details) {
  emit ContractDetailsReceived(req_id, details);
}

void TwsGateway::contractDetailsEnd(int req_id) { emit ContractDetailsEnded(req_id); }

void TwsGateway::symbolSamples(int req_id, const std::vector<ContractDescription>& descriptions) {
  emit SymbolSamplesReceived(req_id, descriptions);
}

void TwsGateway::historicalData(int req_id, const Bar& bar) {
  emit HistoricalBarReceived(req_id,
                             TwsBar{bar.Time, bar.Open, bar.High, bar.Low, bar.Close, bar.Volume});
}

void TwsGateway::historicalDataEnd(int req_id, const std::string& start_date,
                                   const std::string& end_date) {
  emit HistoricalBarsEnded(req_id, start_date, end_date);
}

void TwsGateway::tickByTickAllLast(int req_id, int, int64_t time, double price, Decimal size,
                                   const TickAttribLast&, const std::string&, const std::string&) {
  emit TradeReceived(req_id, TwsTrade{time, price, size});
}

void TwsGateway::tickByTickBidAsk(int req_id, int64_t time, double bid_price, double ask_price,
                                  Decimal, Decimal, const TickAttribBidAsk&) {
  emit QuoteReceived(req_id, TwsQuote{time, bid_price, ask_price});
}

void TwsGateway::tickPrice(int ticker_id, int field, double price, const TickAttrib&) {
  emit PriceReceived(ticker_id, field, price);
}

void TwsGateway::tickSize(int ticker_id, int field, Decimal size) {
  emit SizeReceived(ticker_id, field, size);
}

void TwsGateway::tickOptionComputation(int ticker_id, int field, int, double implied_vol,
                                       double delta, double, double, double, double, double,
                                       double) {
  emit OptionComputationReceived(ticker_id, field, implied_vol, delta);
}

void TwsGateway::securityDefinitionOptionParameter(int req_id, const std::string& exchange,
                                                   int underlying_con_id,
                                                   const std::string& trading_class,
                                                   const std::string& multiplier,
                                                   const std::vector<std::string>& expirations,
                                                   const std::vector<double>& strikes) {
  emit OptionParametersReceived(
      req_id, TwsOptionParameters{exchange, underlying_con_id, trading_class, multiplier,
                                  expirations, strikes});
}

void TwsGateway::securityDefinitionOptionParameterEnd(int req_id) {
  emit OptionParametersEnded(req_id);
}

// Hands over the batch as the result of the request. An empty batch gives an empty list, the same
// result that error() gives for a failure other than pacing.
void TwsGateway::historicalTicksLast(int req_id, const std::vector<HistoricalTickLast>& ticks,
                                     bool) {
  std::vector<TwsTrade> trades;
  trades.reserve(ticks.size());
  for (const HistoricalTickLast& tick : ticks) {
    trades.push_back(TwsTrade{tick.Time, tick.Price, tick.Size});
  }
  CompleteTrades(req_id, std::move(trades));
}

// Measures the time from the stored stamp to this answer: a stamp of 5,000,000,000 ns read at
// 5,030,000,000 ns gives 30 ms. The second signal pairs that latency with the gateway's own time
// in UTC, so a receiver can allow for the delay when comparing clocks.
void TwsGateway::currentTimeInMillis(int64_t time_in_millis) {
  const int64_t stamp = latency_stamp_ns_.load();
  // Zero means that no stamp has been set, so there is nothing to measure from.
  if (stamp == 0) return;
  const auto latency = std::chrono::duration_cast<core::TimeSpan>(
      std::chrono::nanoseconds(SteadyNanoseconds() - stamp));
  emit LatencyMeasured(latency);
  emit GatewayClockMeasured(
      latency, QDateTime::fromMSecsSinceEpoch(time_in_millis, QTimeZone::utc()).toOffsetFromUtc(0));
}

void TwsGateway::openOrder(int order_id, const Contract& contract, const Order& order,
                           const OrderState& order_state) {
  // Filled starts at 0 here, and the filled amount reaches the router through orderStatus. An
  // empty status is taken as "Submitted", so the router always gets a non-empty one.
  core::IbOpenOrder open{
      .OrderId = order_id,
      .PermId = order.PermId,
      .ConId = contract.ConId,
      .Action = order.Action,
      .OrderType = order.OrderType,
      .TotalQuantity = WholeContracts(order.TotalQuantity),
      .LmtPrice = order.LmtPrice,
      .AuxPrice = order.AuxPrice,
      .OrderRef = order.OrderRef,
      .OcaGroup = order.OcaGroup,
      .Filled = 0,
      .Status = order_state.Status.empty() ? "Submitted" : order_state.Status,
      .ClientId = order.ClientId,
      .Account = order.Account,
  };
  Dispatch([open = std::move(open)](core::IIbOrderCallbacks& router) { router.OnOpenOrder(open); });
}

void TwsGateway::openOrderEnd() {
  Dispatch([](core::IIbOrderCallbacks& router) { router.OnOpenOrderEnd(); });
}

// The filled amount goes on as the Decimal received, not cut to whole contracts as the total is in
// openOrder.
void TwsGateway::orderStatus(int order_id, const std::string& status, Decimal filled, Decimal,
                             double, int64_t, int, double, int, const std::string&, double) {
  Dispatch([order_id, status, filled](core::IIbOrderCallbacks& router) {
    router.OnOrderStatus(order_id, status, filled);
  });
}

// Fills come in two ways: id -1 marks a live one, dispatched at once, while those answering the
// executions request are collected until execDetailsEnd. Other ids are ignored.
void TwsGateway::execDetails(int req_id, const Contract& contract, const Execution& execution) {
  if (req_id != -1 && req_id != kExecutionsRequestId) return;
  QDateTime time;
  // An unreadable time must not lose the fill, so the current UTC time stands in for it.
  try {
    time = TwsTime::ParseExecution(execution.Time, time_zone_);
  } catch (const core::FormatError&) {
    time = QDateTime::currentDateTimeUtc();
  }
  core::IbExecution fill{
      .ExecId = execution.ExecId,
      .OrderId = execution.OrderId,
      .ConId = contract.ConId,
      .Side = execution.Side,
      .Shares = WholeContracts(execution.Shares),
      .Price = execution.Price,
      .Time = time,
      .OrderRef = execution.OrderRef,
      .Account = execution.AcctNumber,
  };
  if (req_id == -1) {
    Dispatch(
        [fill = std::move(fill)](core::IIbOrderCallbacks& router) { router.OnExecution(fill); });
    return;
  }
  // execDetailsEnd and error() empty this list under the same lock.
  std::lock_guard lock(executions_mutex_);
  executions_.push_back(std::move(fill));
}

// Replays the collected fills as one batch. The swap leaves the member empty for the next request
// and lets the lock go before dispatching. An empty batch is dispatched too, so the router learns
// of the end even without fills.
void TwsGateway::execDetailsEnd(int req_id) {
  if (req_id != kExecutionsRequestId) return;
  std::vector<core::IbExecution> executions;
  {
    std::lock_guard lock(executions_mutex_);
    executions.swap(executions_);
  }
  Dispatch([executions = std::move(executions)](core::IIbOrderCallbacks& router) {
    router.ReplayExecutions(executions);
  });
}

void TwsGateway::error(int id, int64_t, int error_code, const std::string& error_msg,
                       const std::string&) {
  core::AppLog::Warning("Gateway id " + std::to_string(id) + " codigo " +
                        std::to_string(error_code) + ": " + error_msg);
  // Code 162 covers other historical data failures as well, so the text has to tell pacing apart.
  // The caller then gets TradesPaced instead of an empty list and can tell "try later" from "no
  // trades".
  if (error_code == 162 && ContainsIgnoringCase(error_msg, "pacing")) {
    CompleteTrades(id, TradesPaced{error_msg});
  } else {
    // Any other error ends a trades request under this id with no trades, so it is not left
    // waiting.
    CompleteTrades(id, std::vector<TwsTrade>{});
  }
  if (id == kExecutionsRequestId) {
    {
      // The request failed, so the fills gathered so far are dropped; otherwise they would mix
      // into the next batch. The router is then told that no sync is pending.
      std::lock_guard lock(executions_mutex_);
      executions_.clear();
    }
    Dispatch([](core::IIbOrderCallbacks& router) { router.SetExecutionSyncPending(false); });
  } else if (id > 0) {
    // Any positive id other than the executions request gets here, data requests included, so the
    // router has to recognise its own orders by id.
    Dispatch([id, error_code, error_msg](core::IIbOrderCallbacks& router) {
      router.OnOrderError(id, error_code, error_msg);
    });
  }
  HandleLinkStatus(error_code);
  emit MessageReceived(TwsMessage{id, error_code, error_msg});
}

// Unlike the other overload, this one has no request to refer to: it completes nothing and tells
// no router, and reports id -1 with code 0.
void TwsGateway::error(std::exception_ptr error) {
  core::AppLog::Warning("Gateway: excepcion de la API", error);
  emit MessageReceived(TwsMessage{-1, 0, core::ExceptionMessage(error)});
}

}  // namespace vc::ibkr
