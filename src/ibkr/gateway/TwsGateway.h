#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimeZone>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "core/trading/IIbGateway.h"
#include "core/trading/IIbOrderCallbacks.h"
#include "core/trading/IbExecution.h"
#include "core/util/TimeSpan.h"
#include "ibkr/gateway/TwsConnectionSettings.h"
#include "ibkr/gateway/TwsOptionParameters.h"
#include "ibkr/gateway/TwsRecords.h"
#include "ibkr/twsapi/EClientSocket.h"
#include "ibkr/twsapi/EWrapper.h"

namespace vc::ibkr {

// One API connection to TWS or IB Gateway: it opens the socket, runs the reader thread "TWS
// reader", keeps the connection state, hands out request and order ids, turns the client's
// callbacks into signals or completed requests, forwards the order callbacks to the order
// routers through its dispatcher, and is the order port of the routers.
//
// Threads: every callback, and so every signal, runs on the "TWS reader" thread, except
// StateChanged raised by Connect, Disconnect and a failed connect, and the error a request
// refused by the client reports on the requesting thread. Subscribers on the tick path connect
// with Qt::DirectConnection and must not block; UI code posts to its own thread. An exception
// thrown by a subscriber is reported as a message "Error leyendo del Gateway: ..." and reading
// goes on. Nothing here needs a Qt event loop. Requests may come from any thread; each throws
// core::InvalidOperationError "Sin conexión con el IB Gateway" while not connected.
//
// Lifetime: Connect may be called again after a disconnection (a new client and reader each
// time); Disconnect may come from any thread, a handler on the reader thread included. Destroy
// the gateway on a thread other than its reader, after its users have stopped sending: the
// destructor disconnects, waits for the reader thread and cancels the open trade requests.
class TwsGateway : public QObject, public DefaultEWrapper, public core::IIbGateway {
  Q_OBJECT

 public:
  static constexpr int kExecutionsRequestId = 900000001;
  static constexpr int kAccountSummaryRequestId = 900000002;
  static constexpr int kPnlRequestId = 900000003;
  static constexpr const char* kAccountSummaryTags = "NetLiquidation,AvailableFunds,$LEDGER:USD";

  // No time zone: the local one, used for execution times that name none. A data-only gateway
  // never asks for positions or account figures on its own.
  TwsGateway(TwsConnectionSettings settings, std::optional<QTimeZone> time_zone, bool data_only,
             QObject* parent = nullptr);
  ~TwsGateway() override;
  TwsGateway(const TwsGateway&) = delete;
  TwsGateway& operator=(const TwsGateway&) = delete;

  const TwsConnectionSettings& Settings() const { return settings_; }
  bool DataOnly() const { return data_only_; }

  // Opens the connection; does nothing unless disconnected. The state becomes Connected when
  // TWS hands out the first order id.
  void Connect();
  void Disconnect();
  TwsConnectionState State() const;
  // The client while it is connected and the state is Connected; throws otherwise.
  std::shared_ptr<EClientSocket> Client() const;

  // A request id unique within this gateway, from 700,000,000 on.
  int NextRequestId();
  // The account in use: the saved one, replaced by the gateway's first when not among its own.
  std::string Account() const;
  // The accounts the gateway's login may trade, as it reported them.
  std::vector<std::string> ManagedAccounts() const;
  // False between notice 1100 (link to IB lost) and 1101/1102 (restored).
  bool LinkToBrokerUp() const { return link_to_broker_up_.load(); }
  // Where order callbacks go; without one they are dropped.
  void SetOrderDispatcher(core::IbOrderDispatcher dispatcher);

  int32_t NextOrderId() override;
  void PlaceOrder(const core::IbOrderTicket& ticket) override;
  void CancelOrder(int32_t order_id) override;
  void RequestAllOpenOrders() override;
  void RequestExecutions() override;

  void RefreshPositions();
  void RequestContractDetails(int request_id, const Contract& contract);
  // "TRADES" bars ending now, outside regular hours included, times as epoch seconds.
  void RequestHistoricalBars(int request_id, const Contract& contract, const std::string& duration,
                             const std::string& bar_size);
  // Up to 1000 trades from the whole second of `from` (Unix seconds) on. Completes, never on
  // the reader thread, with the trades of IB's first answer; with an empty list when IB answers
  // with an error; with TwsPacingException when IB refuses for pacing; cancelled when the
  // cancellation is requested. Fails with the connection error when not connected.
  QFuture<std::vector<TwsTrade>> RequestHistoricalTradesAsync(const Contract& contract, double from,
                                                              std::stop_token cancellation);
  // Streaming market data, no generic ticks, no snapshot.
  void RequestMarketData(int request_id, const Contract& contract);
  // Asks TWS for its clock; the answer raises LatencyMeasured and GatewayClockMeasured.
  void MeasureLatency();

  // The client's callbacks.
  void error(std::exception_ptr error) override;
  void error(int id, int64_t error_time, int error_code, const std::string& error_msg,
             const std::string& advanced_order_reject_json) override;
  void tickPrice(int ticker_id, int field, double price, const TickAttrib& attribs) override;
  void tickSize(int ticker_id, int field, Decimal size) override;
  void tickOptionComputation(int ticker_id, int field, int tick_attrib, double implied_vol,
                             double delta, double opt_price, double pv_dividend, double gamma,
                             double vega, double theta, double und_price) override;
  void nextValidId(int order_id) override;
  void managedAccounts(const std::string& accounts_list) override;
  void connectionClosed() override;
  void accountSummary(int req_id, const std::string& account, const std::string& tag,
                      const std::string& value, const std::string& currency) override;
  void updateAccountValue(const std::string& key, const std::string& value,
                          const std::string& currency, const std::string& account_name) override;
  void orderStatus(int order_id, const std::string& status, Decimal filled, Decimal remaining,
                   double avg_fill_price, int64_t perm_id, int parent_id, double last_fill_price,
                   int client_id, const std::string& why_held, double mkt_cap_price) override;
  void openOrder(int order_id, const Contract& contract, const Order& order,
                 const OrderState& order_state) override;
  void openOrderEnd() override;
  void contractDetails(int req_id, const ContractDetails& details) override;
  void contractDetailsEnd(int req_id) override;
  void execDetails(int req_id, const Contract& contract, const Execution& execution) override;
  void execDetailsEnd(int req_id) override;
  void historicalData(int req_id, const Bar& bar) override;
  void historicalDataEnd(int req_id, const std::string& start_date,
                         const std::string& end_date) override;
  void position(const std::string& account, const Contract& contract, Decimal position,
                double avg_cost) override;
  void positionEnd() override;
  void securityDefinitionOptionParameter(int req_id, const std::string& exchange,
                                         int underlying_con_id, const std::string& trading_class,
                                         const std::string& multiplier,
                                         const std::vector<std::string>& expirations,
                                         const std::vector<double>& strikes) override;
  void securityDefinitionOptionParameterEnd(int req_id) override;
  void symbolSamples(int req_id, const std::vector<ContractDescription>& descriptions) override;
  void pnl(int req_id, double daily_pnl, double unrealized_pnl, double realized_pnl) override;
  void historicalTicksLast(int req_id, const std::vector<HistoricalTickLast>& ticks,
                           bool done) override;
  void tickByTickAllLast(int req_id, int tick_type, int64_t time, double price, Decimal size,
                         const TickAttribLast& attribs, const std::string& exchange,
                         const std::string& special_conditions) override;
  void tickByTickBidAsk(int req_id, int64_t time, double bid_price, double ask_price,
                        Decimal bid_size, Decimal ask_size,
                        const TickAttribBidAsk& attribs) override;
  void currentTimeInMillis(int64_t time_in_millis) override;

 signals:
  void StateChanged(vc::ibkr::TwsConnectionState state);
  void MessageReceived(const vc::ibkr::TwsMessage& message);
  void PositionReceived(const vc::ibkr::TwsPosition& position);
  void PositionsLoaded();
  void AccountValueReceived(const std::string& account, const std::string& tag, double value,
                            const std::string& currency);
  void PnlReceived(double daily, double unrealized, double realized);
  void ContractDetailsReceived(int request_id, const vc::ibkr::ContractDetails& details);
  void ContractDetailsEnded(int request_id);
  void SymbolSamplesReceived(int request_id,
                             const std::vector<vc::ibkr::ContractDescription>& descriptions);
  void TradeReceived(int request_id, const vc::ibkr::TwsTrade& trade);
  void QuoteReceived(int request_id, const vc::ibkr::TwsQuote& quote);
  void HistoricalBarReceived(int request_id, const vc::ibkr::TwsBar& bar);
  void HistoricalBarsEnded(int request_id, const std::string& start, const std::string& end);
  void LatencyMeasured(vc::core::TimeSpan latency);
  // The gateway's clock as it answered, offset zero.
  void GatewayClockMeasured(vc::core::TimeSpan latency, const QDateTime& gateway_time);
  void PriceReceived(int request_id, int tick_type, double price);
  void SizeReceived(int request_id, int tick_type, double size);
  void OptionComputationReceived(int request_id, int tick_type, double implied_volatility,
                                 double delta);
  void OptionParametersReceived(int request_id, const vc::ibkr::TwsOptionParameters& parameters);
  void OptionParametersEnded(int request_id);

 private:
  struct Link;
  struct ReaderRun;
  // One open historical-ticks request: its promise and the hook on its cancellation.
  struct PendingTrades {
    std::shared_ptr<QPromise<std::vector<TwsTrade>>> Promise;
    std::shared_ptr<std::stop_callback<std::function<void()>>> OnStop;
  };

  // The high-resolution clock of the latency stamp.
  static int64_t SteadyNanoseconds();
  void SetState(TwsConnectionState state);
  std::shared_ptr<EClientSocket> CurrentClient() const;
  // Ends what is left of earlier connections: their clients disconnected, their reader threads
  // joined (except the calling thread's own, joined at destruction).
  void RetireEarlierConnections();
  void ReadLoop(ReaderRun& run);
  void RequestAccountFigures();
  void HandleLinkStatus(int code);
  void Dispatch(core::IbOrderAction action);
  void SendOrder(const core::IbOrderTicket& ticket);
  // How an open trade request ends.
  struct TradesCancelled {};
  struct TradesPaced {
    std::string Text;
  };
  using TradesOutcome =
      std::variant<std::vector<TwsTrade>, TradesCancelled, TradesPaced, std::exception_ptr>;
  // Takes the trade request out of the pending ones and completes it off the reader thread.
  void CompleteTrades(int request_id, TradesOutcome outcome);
  void CancelPendingTrades();

  const TwsConnectionSettings settings_;
  const QTimeZone time_zone_;
  const bool data_only_;

  mutable std::mutex state_mutex_;
  TwsConnectionState state_ = TwsConnectionState::Disconnected;

  mutable std::mutex link_mutex_;
  std::shared_ptr<Link> link_;
  std::vector<std::unique_ptr<ReaderRun>> runs_;

  mutable std::mutex account_mutex_;
  std::string account_;
  std::vector<std::string> managed_accounts_;

  std::atomic<bool> link_to_broker_up_{true};
  std::atomic<int32_t> next_order_id_{0};
  std::atomic<bool> order_ids_received_{false};
  std::atomic<int32_t> next_request_id_{699'999'999};
  std::atomic<int64_t> latency_stamp_ns_{0};

  std::mutex dispatcher_mutex_;
  core::IbOrderDispatcher dispatcher_;

  std::mutex executions_mutex_;
  std::vector<core::IbExecution> executions_;

  std::mutex pending_mutex_;
  std::map<int, PendingTrades> pending_trades_;
};

}  // namespace vc::ibkr
