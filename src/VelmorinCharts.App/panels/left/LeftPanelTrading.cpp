/*
 * Fills three tables from the row values that LeftPanelTradingRows works out of the broker
 * connections, the session and the chart's quotes. The accounts table is rebuilt on every fill.
 * Positions and orders build fresh keyed rows, offer them to their StillRows object and rebuild
 * the table only when Merge returns false. Each fill gives up while its own table's columns are
 * being dragged, and the buttons are enabled only while the session is armed.
 */
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <cstdlib>
#include <vector>

#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/panels/StillRows.h"
#include "VelmorinCharts.App/panels/left/LeftPanel.h"
#include "VelmorinCharts.App/panels/left/LeftPanelPalette.h"
#include "VelmorinCharts.App/panels/left/LeftPanelTables.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/marketdata/Money.h"
#include "core/trading/PanelRows.h"
#include "core/trading/TradingDestinations.h"

// The accounts, positions and orders tables of the left panel, with their close and cancel
// buttons.
namespace vc::app {
namespace {

constexpr const char* kAccountColumns = "*,Auto,Auto,Auto,Auto";
// The last column of positions and of orders holds the button; its title is empty, so it gets no
// resize grip.
constexpr const char* kPositionColumns = "*,Auto,Auto,Auto,Auto,Auto";
constexpr const char* kOrderColumns = "*,Auto,Auto,Auto,Auto,Auto";

QString Text(const std::string& text) { return QString::fromStdString(text); }
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

// Stands in the button column of an external order. Its margins of 4 pixels above and below and 6
// at the sides equal those in the action button's style.
QLabel* ExternalMark() {
  auto* mark = new QLabel(QStringLiteral("Externa"));
  mark->setTextFormat(Qt::PlainText);
  mark->setContentsMargins(6, 4, 6, 4);
  mark->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  SetTextColour(mark, LeftPanelPalette::Muted);
  return mark;
}

}  // namespace

// Gathers borrowed pointers for one fill. A null one means that source is absent, and
// LeftPanelTradingRows then leaves its rows or quotes out.
LeftPanelTradingSources LeftPanel::TradingSources(const core::ITradingSession* session,
                                                  const core::ChartSnapshot* chart) const {
  return {.Ibkr = inputs_.Ibkr,
          .Rithmic = inputs_.Rithmic,
          .Connections = inputs_.Destinations ? &inputs_.Destinations->Connections() : nullptr,
          .Session = session,
          .Chart = chart};
}

void LeftPanel::FillAccounts(const LeftPanelTradingSources& sources) {
  // Each table has its own widths and flag, so dragging here does not hold up the positions or
  // orders.
  if (accounts_widths_.Dragging()) return;
  LeftPanelTables::Clear(accounts_);
  QLayout* rows = accounts_->layout();
  const std::vector<core::AccountRow> accounts = LeftPanelTradingRows::Accounts(sources);
  if (accounts.empty()) {
    rows->addWidget(LeftPanelTables::Hint(QStringLiteral("Sin conexiones activas")));
    return;
  }
  rows->addWidget(LeftPanelTables::Header(
      kAccountColumns, {"Conexión", "Cuenta", "Balance", "PnL abierto", "PnL cerrado"},
      accounts_widths_, {2, 3, 4}));
  for (const core::AccountRow& account : accounts) {
    const QString name = Text(account.ConnectionName) +
                         (account.IsMarketDataProvider ? QStringLiteral("  · datos") : QString());
    // An unknown PnL currency is shown as dollars. The balance uses the account's own currency, so
    // a euro balance can stand beside a PnL in dollars.
    const std::optional<std::string> pnl_currency =
        account.PnlCurrency.value_or(std::string(core::Money::DollarCode));
    rows->addWidget(LeftPanelTables::Row(
        kAccountColumns, accounts_widths_,
        {LeftPanelTables::Cell(name),
         LeftPanelTables::Cell(
             Text(core::PanelRows::AccountText(account.Account, account.IsPaper))),
         LeftPanelTables::Cell(Text(core::PanelRows::MoneyText(account.Balance, account.Currency)),
                               LeftPanelTables::SignBrush(account.Balance), true),
         LeftPanelTables::Cell(
             Text(core::PanelRows::SignedMoney(account.OpenPnlDollars, pnl_currency)),
             LeftPanelTables::SignBrush(account.OpenPnlDollars), true),
         LeftPanelTables::Cell(
             Text(core::PanelRows::SignedMoney(account.ClosedPnlDollars, pnl_currency)),
             LeftPanelTables::SignBrush(account.ClosedPnlDollars), true)}));
  }
  LeftPanelTables::StripeRows(accounts_, accounts_widths_);
}

void LeftPanel::FillPositions(const LeftPanelTradingSources& sources) {
  if (positions_widths_.Dragging()) return;
  // Without a session nothing counts as armed, and the close buttons below are disabled.
  const bool armed = sources.Session && sources.Session->Armed();
  std::vector<QWidget*> fresh;
  for (const core::PositionRow& position : LeftPanelTradingRows::Positions(sources)) {
    // Two conditions enable the button: the row says its position can be closed, and the session
    // is armed.
    QPushButton* close = LeftPanelTables::ActionButton(
        QStringLiteral("Cerrar"), LeftPanelTables::CrossIcon, position.CanClose && armed, false,
        QStringLiteral("Cierra la posición a mercado y cancela las órdenes pendientes"));
    // Captures nothing about the row, as the call names no position. trading_ is tested at the
    // click, not when the row is built, and the connection ends with the panel or the button.
    connect(close, &QPushButton::clicked, this, [this] {
      if (trading_) trading_->CloseAllAsync(false);
    });
    // The quantity loses its sign because the side has a cell of its own: -3 is shown as 3, with
    // the side worked out from -3. A missing average price shows the NoValue text.
    LeftPanelRowFrame* row = LeftPanelTables::Row(
        kPositionColumns, positions_widths_,
        {LeftPanelTables::Cell(Text(position.Symbol)),
         LeftPanelTables::Cell(Text(core::PanelRows::PositionSide(position.Quantity))),
         LeftPanelTables::Cell(QString::number(std::abs(position.Quantity))),
         LeftPanelTables::Cell(position.AveragePrice
                                   ? LeftPanelTables::PriceText(*position.AveragePrice)
                                   : Text(core::PanelRows::NoValue)),
         LeftPanelTables::Cell(Text(core::PanelRows::SignedMoney(position.OpenPnlDollars)),
                               LeftPanelTables::SignBrush(position.OpenPnlDollars), true),
         close});
    // The key is the symbol because quantity, price and PnL may differ at the next fill while the
    // position is the same one.
    StillRows::SetKey(row, Text(position.Symbol));
    fresh.push_back(row);
  }
  // When Merge returns true the layout is left alone, so the header stays in place. When it
  // returns false the fresh rows are added below, so it must leave them usable in that case.
  if (!positions_still_->Merge(fresh)) {
    LeftPanelTables::Clear(positions_);
    QLayout* rows = positions_->layout();
    if (fresh.empty()) {
      rows->addWidget(LeftPanelTables::Hint(QStringLiteral("Sin posiciones abiertas")));
      return;
    }
    rows->addWidget(LeftPanelTables::Header(
        kPositionColumns, {"Instrumento", "Lado", "Cant.", "Entrada", "PnL abierto", ""},
        positions_widths_, {4}));
    for (QWidget* row : fresh) rows->addWidget(row);
  }
  // Needed after a merge as well as after a rebuild, since changed figures can change the width a
  // column needs.
  LeftPanelTables::StripeRows(positions_, positions_widths_);
}

void LeftPanel::FillOrders(const core::ITradingSession* session) {
  if (orders_widths_.Dragging()) return;
  const bool armed = session && session->Armed();
  std::vector<QWidget*> fresh;
  for (const core::OrderRow& order : LeftPanelTradingRows::Orders(session)) {
    QWidget* action = nullptr;
    // An external order gets a label where the others have a button, so it cannot be cancelled
    // from this table.
    if (order.IsExternal) {
      action = ExternalMark();
    } else {
      // Protective orders can be cancelled like the rest; only the tooltip tells them apart.
      QPushButton* cancel = LeftPanelTables::ActionButton(
          QStringLiteral("Cancelar"), LeftPanelTables::BinIcon, armed, true,
          order.IsProtective ? QStringLiteral("Orden de protección de la posición")
                             : QStringLiteral("Cancela la orden"));
      // The id is copied because order refers to an element of a list that is gone by the time of
      // a click.
      connect(cancel, &QPushButton::clicked, this, [this, id = order.OrderId] {
        if (trading_) trading_->CancelOrderAsync(id);
      });
      action = cancel;
    }
    const bool buy = order.Side == core::Side::Buy;
    LeftPanelRowFrame* row = LeftPanelTables::Row(
        kOrderColumns, orders_widths_,
        {LeftPanelTables::Cell(Text(order.Symbol)),
         LeftPanelTables::Cell(Text(core::PanelRows::OrderSide(order.Side)),
                               buy ? LeftPanelPalette::Positive : LeftPanelPalette::Negative),
         LeftPanelTables::Cell(Text(core::PanelRows::OrderKindText(order.Kind))),
         LeftPanelTables::Cell(QString::number(order.Quantity)),
         LeftPanelTables::Cell(LeftPanelTables::PriceText(order.Price), std::nullopt, true),
         action});
    // Several orders may share one symbol, so the order id is the key here.
    StillRows::SetKey(row, QString::number(order.OrderId));
    fresh.push_back(row);
  }
  // Same contract as for positions: only a false result empties the table and puts the fresh rows
  // in.
  if (!orders_still_->Merge(fresh)) {
    LeftPanelTables::Clear(orders_);
    QLayout* rows = orders_->layout();
    if (fresh.empty()) {
      rows->addWidget(LeftPanelTables::Hint(QStringLiteral("Sin órdenes activas")));
      return;
    }
    // Column 4 is the price, right-aligned in the title as in its cells.
    rows->addWidget(LeftPanelTables::Header(kOrderColumns,
                                            {"Instrumento", "Lado", "Tipo", "Cant.", "Precio", ""},
                                            orders_widths_, {4}));
    for (QWidget* row : fresh) rows->addWidget(row);
  }
  LeftPanelTables::StripeRows(orders_, orders_widths_);
}

}  // namespace vc::app
