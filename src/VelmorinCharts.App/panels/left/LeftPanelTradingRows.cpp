/*
 * Turns the state of the broker connections and the trading session into plain row values, without
 * touching any widget. Accounts can combine several sources, one row from each. Positions uses a
 * single source: the session's snapshot, or the gateway's list when the session is of the Ibkr
 * kind or there is none. Orders come from the session alone. Bid and ask are taken from the chart,
 * which may be null.
 */
#include "VelmorinCharts.App/panels/left/LeftPanelTradingRows.h"

#include <optional>
#include <string>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Money.h"
#include "core/settings/ConnectionStore.h"
#include "core/trading/PanelRows.h"

namespace vc::app {
namespace {

const std::string kDollars(core::Money::DollarCode);

// A point value of zero or less counts as unknown; multiplying by it would give a PnL of zero or
// of the wrong sign.
std::optional<double> PointValueOf(const core::InstrumentPtr& instrument) {
  if (!instrument || instrument->PointValue <= 0) return std::nullopt;
  return instrument->PointValue;
}

std::optional<double> Bid(const core::ChartSnapshot* chart) {
  return chart ? chart->Bid : std::nullopt;
}

std::optional<double> Ask(const core::ChartSnapshot* chart) {
  return chart ? chart->Ask : std::nullopt;
}

// Empty when the session has no instrument; Positions treats an empty symbol as matching nothing.
std::string SymbolOf(const core::ITradingSession& session) {
  const core::InstrumentPtr instrument = session.TradeInstrument();
  return instrument ? instrument->Symbol : std::string();
}

std::optional<core::AccountRow> IbkrRow(const IbkrConnection& ibkr) {
  if (ibkr.State() != ibkr::TwsConnectionState::Connected) return std::nullopt;
  // Read once, so amount and currency come from the same reading.
  const AccountBalance balance = ibkr.Balance();
  return core::AccountRow{.ConnectionName = "IBKR",
                          .Account = ibkr.Account(),
                          .Balance = balance.Amount,
                          .Currency = balance.Currency,
                          .ClosedPnlDollars = ibkr.ClosedPnl(),
                          .OpenPnlDollars = ibkr.OpenPnl(),
                          .IsPaper = !ibkr.Settings().IsLivePort(),
                          .IsMarketDataProvider = true,
                          .PnlCurrency = ibkr.PnlCurrency()};
}

std::optional<core::AccountRow> RithmicRow(const RithmicConnection& rithmic,
                                           const core::ConnectionStore* connections) {
  if (rithmic.State() != RithmicConnectionState::Connected) return std::nullopt;
  // The shared pointer keeps the account alive to the end of this function, even if the connection
  // lets go of it meanwhile.
  const std::shared_ptr<rithmic::RithmicTradingAccount> account = rithmic.Account();
  if (!account) return std::nullopt;
  const std::shared_ptr<const rithmic::RithmicAccountIdentity> identity = account->Identity();
  const std::string name = rithmic.ConnectionName();
  std::optional<core::Connection> provider;
  // The provider is recognised by name, so without a connection store the row is never marked as
  // the data source.
  if (connections) provider = connections->MarketDataProvider();
  // Without an identity the account name is empty and IsPaper stays unknown, rather than claiming
  // a live account.
  core::AccountRow row{
      .ConnectionName = name,
      .Account = identity ? identity->AccountId : std::string(),
      .Currency = kDollars,
      .IsPaper = identity ? std::optional<bool>(identity->IsPaper()) : std::nullopt,
      .IsMarketDataProvider = provider && provider->Name == name,
      .PnlCurrency = kDollars};
  // Until a summary exists the amounts are not set and the currency is dollars. The summary then
  // replaces both currencies along with the figures.
  if (const std::optional<rithmic::RithmicAccountSummary> summary = rithmic.Summary()) {
    row.Balance = summary->Balance;
    row.Currency = summary->Currency;
    row.ClosedPnlDollars = summary->DayClosedPnl;
    row.OpenPnlDollars = summary->OpenPnl;
    row.PnlCurrency = summary->Currency;
  }
  return row;
}

core::AccountRow SimulatedRow(const core::ITradingSession& session,
                              const core::ChartSnapshot* chart) {
  const std::optional<core::TradingSnapshot> latest = session.Latest();
  // Before the first snapshot a default one stands in, so the simulated account still gets its
  // row.
  const core::TradingSnapshot snapshot = latest.value_or(core::TradingSnapshot{});
  const std::optional<double> point_value = PointValueOf(session.TradeInstrument());
  std::optional<double> closed;
  // A realized 12.5 points at 50 per point gives 625. Without a point value the result stays
  // empty, since points alone are not money.
  if (point_value) closed = snapshot.RealizedPoints * *point_value;
  // A flat position has an open PnL of exactly zero, which needs neither quote nor point value.
  // Otherwise the sum is done by the same call and inputs as in Positions, so both tables agree.
  std::optional<double> open = 0.0;
  if (snapshot.PositionQuantity != 0) {
    open = core::PanelRows::FromSession(SymbolOf(session),
                                        {snapshot.PositionQuantity, snapshot.AveragePrice},
                                        point_value, Bid(chart), Ask(chart))
               .OpenPnlDollars;
  }
  return core::AccountRow{.ConnectionName = "Simulado",
                          .Account = session.Account(),
                          .Currency = kDollars,
                          .ClosedPnlDollars = closed,
                          .OpenPnlDollars = open,
                          .IsPaper = true,
                          .IsMarketDataProvider = false,
                          .PnlCurrency = kDollars};
}

}  // namespace

// The order is fixed: IBKR, Rithmic, simulated. The simulated row is added to those of connected
// brokers and does not replace them.
std::vector<core::AccountRow> LeftPanelTradingRows::Accounts(
    const LeftPanelTradingSources& sources) {
  std::vector<core::AccountRow> rows;
  if (sources.Ibkr) {
    if (std::optional<core::AccountRow> row = IbkrRow(*sources.Ibkr)) rows.push_back(*row);
  }
  if (sources.Rithmic) {
    if (std::optional<core::AccountRow> row = RithmicRow(*sources.Rithmic, sources.Connections)) {
      rows.push_back(*row);
    }
  }
  if (sources.Session && sources.Session->IsSimulated()) {
    rows.push_back(SimulatedRow(*sources.Session, sources.Chart));
  }
  return rows;
}

std::vector<core::PositionRow> LeftPanelTradingRows::Positions(
    const LeftPanelTradingSources& sources) {
  std::vector<core::PositionRow> rows;
  const core::ITradingSession* session = sources.Session;
  // Such a session has at most one position, taken from its snapshot. The return below applies
  // even when it is flat, so gateway positions are not listed beside it.
  if (session && session->Kind() != core::SessionKind::Ibkr) {
    const std::optional<core::TradingSnapshot> latest = session->Latest();
    if (latest && latest->PositionQuantity != 0) {
      rows.push_back(core::PanelRows::FromSession(
          SymbolOf(*session), {latest->PositionQuantity, latest->AveragePrice},
          PointValueOf(session->TradeInstrument()), Bid(sources.Chart), Ask(sources.Chart)));
    }
    return rows;
  }
  if (!sources.Ibkr) return rows;
  const std::string account = sources.Ibkr->Account();
  // Without a session the symbol is empty and no row is marked as closable.
  const std::string traded = session ? SymbolOf(*session) : std::string();
  for (const ibkr::TwsPosition& position : sources.Ibkr->Positions()) {
    if (position.Quantity == 0) continue;
    // An empty account name turns the filter off, and positions of every account are listed.
    if (!account.empty() && position.Account != account) continue;
    // Only the traded instrument's position has a quote here, and only it can be closed.
    const bool traded_here = !traded.empty() && position.Symbol == traded;
    // The local symbol is only for display; matching the traded instrument and finding the point
    // value use Symbol.
    rows.push_back(core::PanelRows::FromGatewayPosition(
        position.LocalSymbol.empty() ? position.Symbol : position.LocalSymbol, position.Quantity,
        position.AverageCost, PointValueOf(core::Instruments::Find(position.Symbol)),
        traded_here ? Bid(sources.Chart) : std::nullopt,
        traded_here ? Ask(sources.Chart) : std::nullopt, traded_here));
  }
  return rows;
}

std::vector<core::OrderRow> LeftPanelTradingRows::Orders(const core::ITradingSession* session) {
  if (!session) return {};
  const std::optional<core::TradingSnapshot> latest = session->Latest();
  // No snapshot and a snapshot without an order list both give an empty result, the same as having
  // no orders.
  if (!latest || !latest->Orders) return {};
  return core::PanelRows::FromOrders(SymbolOf(*session), *latest->Orders);
}

}  // namespace vc::app
