/*
 * Builds the dock and keeps its tables current. A one-second timer and the trading panel's signal
 * call Refresh() directly; the connections and the journal reach it through PostRefresh(), which
 * merges bursts into one run. The alerts table stands apart and is refilled on the alert log's own
 * signal. The trades and alerts tables are cleared and built anew on each fill, except while one
 * of their columns is being dragged. Losing the parent widget ends the timer and the subscriptions
 * through Detach().
 */
#include "VelmorinCharts.App/panels/left/LeftPanel.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/panels/StackedSections.h"
#include "VelmorinCharts.App/panels/StillRows.h"
#include "VelmorinCharts.App/panels/left/LeftPanelPalette.h"
#include "VelmorinCharts.App/panels/left/LeftPanelTables.h"
#include "VelmorinCharts.App/quotes/QuotesTab.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/app/AlertLog.h"
#include "core/journal/TradeJournal.h"
#include "core/trading/PanelRows.h"

namespace vc::app {
namespace {

// Header and rows of a table are built from the same text, which has one entry per cell: six for a
// trade, three for an alert.
constexpr const char* kTradeColumns = "Auto,*,Auto,Auto,Auto,Auto";
constexpr const char* kAlertColumns = "Auto,Auto,*";

// Top alignment keeps a few rows together at the top instead of spreading them over the height.
// The box layout is also what StillRows::Merge() looks for; with another kind it would decline.
QWidget* TablePanel() {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setAlignment(Qt::AlignTop);
  return panel;
}

// The content follows the viewport's width, so tables fit their columns instead of scrolling
// sideways. A null content leaves the area empty until a widget is set later.
QScrollArea* Scrolled(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  if (content) scroll->setWidget(content);
  return scroll;
}

// Rounds to whole milliseconds first, because a double may lie just under the second it means:
// 59.9999999 becomes 60000 ms and reads as the next minute, where cutting off would show second
// 59.
QString LocalClock(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000)))
      .toLocalTime()
      .toString(QStringLiteral("HH:mm:ss"));
}

double SystemNow() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

}  // namespace

// Macro and Quotes are dereferenced unchecked and must be set; the other sources are tested for
// null before use. The tables must exist before FillAlerts() and Refresh() write to them, so
// BuildTabs() runs ahead of both.
LeftPanel::LeftPanel(LeftPanelInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), trading_(inputs_.Trading) {
  // Stored back into the inputs, so the macro section below also receives a callable clock.
  if (!inputs_.Now) inputs_.Now = SystemNow;
  // The cutoff for the trades tab: FillTrades() leaves out trades closed before this moment.
  opened_at_ = inputs_.Now();
  setObjectName(QStringLiteral("LeftPanel"));
  resize(DefaultWidth, height());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  macro_ = new LeftPanelMacroSection(*inputs_.Macro, inputs_.Now);
  quotes_ = new QuotesTab(*inputs_.Quotes);
  QScrollArea* quotes_area = Scrolled(quotes_);
  // The watch list's fixed columns need more than the narrowest panel: there it scrolls sideways.
  quotes_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* sections = new StackedSections(BuildTabs(), macro_, quotes_area);
  layout->addWidget(sections);

  connect(macro_, &LeftPanelMacroSection::HighImpactOnlyChanged, this,
          &LeftPanel::HighImpactOnlyChanged);
  connect(macro_, &LeftPanelMacroSection::UnitedStatesOnlyChanged, this,
          &LeftPanel::UnitedStatesOnlyChanged);
  connect(macro_, &LeftPanelMacroSection::ShowPastChanged, this, &LeftPanel::ShowPastChanged);
  // Tick() only counts up. This reset spaces the calendar refills; without it each tick from the
  // thirtieth on would ask for one.
  connect(macro_, &LeftPanelMacroSection::Filled, this, [this] { ticks_ = 0; });

  // Notifications may come from other threads: each is queued to this panel's thread.
  if (inputs_.Alerts) {
    connect(inputs_.Alerts, &core::AlertLog::Changed, this, &LeftPanel::FillAlerts,
            Qt::QueuedConnection);
  }
  // The signal reports later changes, so the entries already in the log are listed by hand.
  FillAlerts();
  inputs_.Macro->Start();
  macro_->FillCalendar();
  if (inputs_.Ibkr) {
    connect(inputs_.Ibkr, &IbkrConnection::Changed, this, &LeftPanel::PostRefresh,
            Qt::QueuedConnection);
  }
  if (inputs_.Rithmic) {
    connect(inputs_.Rithmic, &RithmicConnection::Changed, this, &LeftPanel::PostRefresh,
            Qt::QueuedConnection);
  }
  if (inputs_.Journal) {
    connect(inputs_.Journal, &core::TradeJournal::Changed, this, &LeftPanel::PostRefresh,
            Qt::QueuedConnection);
  }
  // The trading panel reports on this thread at the end of its own refresh.
  if (trading_) connect(trading_, &TradingPanel::StateChanged, this, &LeftPanel::Refresh);
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &LeftPanel::Tick);
  timer_.start();
  // Fills the tables at once; the first tick comes a second later.
  Refresh();
}

LeftPanel::~LeftPanel() = default;

// Creates the table widgets that the Fill methods write to. The tables start empty, and the
// constructor fills them once the signals are connected.
QWidget* LeftPanel::BuildTabs() {
  tabs_ = new PanelTabs;
  accounts_ = TablePanel();
  positions_ = TablePanel();
  orders_ = TablePanel();
  // When the pointer leaves one of these tables, Refresh() runs soon after instead of at the next
  // tick. Each helper is a child of its table and is deleted with it.
  positions_still_ = new StillRows(positions_, [this] { Refresh(); });
  orders_still_ = new StillRows(orders_, [this] { Refresh(); });
  tabs_->AddTab(QStringLiteral("Cuentas"), Scrolled(accounts_));
  tabs_->AddTab(QStringLiteral("Posiciones"), Scrolled(positions_));
  tabs_->AddTab(QStringLiteral("Órdenes"), Scrolled(orders_));

  auto* trades_page = new QWidget;
  auto* trades_layout = new QVBoxLayout(trades_page);
  trades_layout->setContentsMargins(0, 0, 0, 0);
  trades_layout->setSpacing(0);
  trades_layout->setAlignment(Qt::AlignTop);
  // Kept outside the trades table so that FillTrades() can hide it on its own when there is
  // nothing to sum up.
  trades_summary_ = new QWidget;
  auto* summary = new QHBoxLayout(trades_summary_);
  summary->setContentsMargins(6, 6, 6, 8);
  summary->setSpacing(14);
  trades_ = TablePanel();
  trades_layout->addWidget(trades_summary_);
  trades_layout->addWidget(trades_);
  tabs_->AddTab(QStringLiteral("Trades"), Scrolled(trades_page));

  auto* alerts_page = new QWidget;
  auto* alerts_layout = new QVBoxLayout(alerts_page);
  alerts_layout->setContentsMargins(0, 6, 0, 0);
  alerts_layout->setSpacing(0);
  auto* clear = LeftPanelTables::ActionButton(QStringLiteral("Limpiar alertas"),
                                              LeftPanelTables::BinIcon, true, false, QString());
  // The click addresses the log alone; the table is rewritten by FillAlerts(), which the
  // constructor connects to the log's Changed signal.
  connect(clear, &QPushButton::clicked, this, [this] {
    if (inputs_.Alerts) inputs_.Alerts->Clear();
  });
  auto* clear_row = new QHBoxLayout;
  clear_row->setContentsMargins(0, 0, 0, 8);
  clear_row->addStretch(1);
  clear_row->addWidget(clear);
  alerts_layout->addLayout(clear_row);
  alerts_ = TablePanel();
  // Only the table scrolls, so the clear button above it stays in view; the stretch gives the
  // table the height left over.
  alerts_layout->addWidget(Scrolled(alerts_), 1);
  tabs_->AddTab(QStringLiteral("Alertas"), alerts_page);

  strategies_ = Scrolled(nullptr);
  groups_ = Scrolled(nullptr);
  tabs_->AddTab(QStringLiteral("Estrategias"), strategies_);
  tabs_->AddTab(QStringLiteral("Grupos"), groups_);
  tabs_->SetCurrentIndex(0);
  return tabs_;
}

// The scroll area takes ownership of the content and deletes the widget it held before, so a
// replaced content must not be used again. The same holds for the groups.
void LeftPanel::SetStrategiesContent(QWidget* content) { strategies_->setWidget(content); }
void LeftPanel::SetGroupsContent(QWidget* content) { groups_->setWidget(content); }

// The tables are refilled on each tick, the calendar on the 30th since its last reported fill,
// about every 30 seconds.
void LeftPanel::Tick() {
  Refresh();
  if (++ticks_ >= MacroRefillTicks) macro_->FillCalendar();
}

// A connection reports every figure it receives, hundreds at once after connecting: the tables
// are rebuilt once for all the reports that are waiting.
void LeftPanel::PostRefresh() {
  // A plain flag is enough: the sources are connected with queued connections, so this runs on the
  // panel's thread.
  if (refresh_posted_) return;
  refresh_posted_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the work, so that a report arriving during Refresh() posts another run
    // instead of being dropped.
    refresh_posted_ = false;
    Refresh();
  });
}

// The two shared pointers keep the session and the snapshot alive until the end of the call, since
// the Fill methods receive raw pointers. Either may be null: the trading panel can be absent or
// already deleted, and the snapshot function may be unset.
void LeftPanel::Refresh() {
  const std::shared_ptr<core::ITradingSession> session =
      trading_ ? trading_->Session() : std::shared_ptr<core::ITradingSession>();
  const core::ChartSnapshotPtr chart =
      inputs_.ChartSnapshot ? inputs_.ChartSnapshot() : core::ChartSnapshotPtr();
  const LeftPanelTradingSources sources = TradingSources(session.get(), chart.get());
  FillAccounts(sources);
  FillPositions(sources);
  FillOrders(session.get());
  FillTrades();
}

void LeftPanel::FillTrades() {
  // A rebuild would replace the header and rows under the user's drag. The next refresh after it
  // catches up.
  if (trades_widths_.Dragging()) return;
  LeftPanelTables::Clear(trades_);
  LeftPanelTables::Clear(trades_summary_);
  std::vector<const core::ClosedTrade*> trades;
  if (inputs_.Journal) {
    for (const core::ClosedTrade& trade : inputs_.Journal->Trades()) {
      // The exit time decides, so a trade entered before the panel opened but closed since is
      // listed.
      if (trade.ExitTime >= opened_at_) trades.push_back(&trade);
    }
  }
  // Newest first; trades with the same exit time keep the journal's order.
  std::stable_sort(trades.begin(), trades.end(),
                   [](const auto* a, const auto* b) { return a->ExitTime > b->ExitTime; });
  trades_summary_->setVisible(!trades.empty());
  if (trades.empty()) {
    trades_->layout()->addWidget(LeftPanelTables::Hint(
        QStringLiteral("Sin trades cerrados desde que se abrió VelmorinCharts")));
    return;
  }
  // The summary covers all the trades found, also those beyond the row limit. A trade at exactly
  // zero is no winner but counts in the divisor: results of +50, 0 and -20 give 1 of 3, shown as
  // 33 %. The return above keeps the divisor from being zero.
  double total = 0;
  int winners = 0;
  for (const core::ClosedTrade* trade : trades) {
    total += trade->Dollars();
    if (trade->Dollars() > 0) ++winners;
  }
  const long long share = std::llround(100.0 * winners / static_cast<double>(trades.size()));
  QLayout* summary = trades_summary_->layout();
  summary->addWidget(new QLabel(QString::number(trades.size()) + QStringLiteral(" trades")));
  summary->addWidget(
      KitLabel(QStringLiteral("Acierto %1 %").arg(share), 0, LeftPanelPalette::Muted));
  summary->addWidget(KitLabel(QString::fromStdString(core::PanelRows::SignedMoney(total)), 0,
                              LeftPanelTables::SignBrush(total), QFont::DemiBold));

  QLayout* rows = trades_->layout();
  // Columns 3, 4 and 5 hold the prices and the result, the same ones whose cells are built with
  // true below.
  rows->addWidget(LeftPanelTables::Header(
      kTradeColumns, {"Hora", "Instrumento", "Lado", "Entrada", "Salida", "Resultado"},
      trades_widths_, {3, 4, 5}));
  // As the newest come first, the limit drops the oldest: of 250 trades the latest 200 get a row,
  // while the summary still says 250.
  const size_t shown = std::min<size_t>(trades.size(), MaximumTradeRows);
  for (size_t i = 0; i < shown; ++i) {
    const core::ClosedTrade& trade = *trades[i];
    const QString side = (trade.IsBuy ? QStringLiteral("Largo ") : QStringLiteral("Corto ")) +
                         QString::number(trade.Quantity);
    LeftPanelRowFrame* row = LeftPanelTables::Row(
        kTradeColumns, trades_widths_,
        {LeftPanelTables::Cell(LocalClock(trade.ExitTime)),
         LeftPanelTables::Cell(QString::fromStdString(trade.TradedSymbol)),
         LeftPanelTables::Cell(
             side, trade.IsBuy ? LeftPanelPalette::Positive : LeftPanelPalette::Negative),
         LeftPanelTables::Cell(LeftPanelTables::PriceText(trade.EntryPrice), std::nullopt, true),
         LeftPanelTables::Cell(LeftPanelTables::PriceText(trade.ExitPrice), std::nullopt, true),
         LeftPanelTables::Cell(
             QString::fromStdString(core::PanelRows::SignedMoney(trade.Dollars())),
             LeftPanelTables::SignBrush(trade.Dollars()), true)});
    row->setToolTip(QString::fromStdString(trade.ResultText() + " · " + trade.AccountName()));
    rows->addWidget(row);
  }
  LeftPanelTables::StripeRows(trades_, trades_widths_);
}

// Runs once from the constructor and then on the log's signal; Refresh() does not touch this
// table. Entries appear in the order the log returns them, without the sorting the trades get.
void LeftPanel::FillAlerts() {
  if (alerts_widths_.Dragging()) return;
  LeftPanelTables::Clear(alerts_);
  // A missing log reads as an empty one and leads to the same hint.
  const std::vector<core::AlertEntry> entries =
      inputs_.Alerts ? inputs_.Alerts->Entries() : std::vector<core::AlertEntry>{};
  QLayout* rows = alerts_->layout();
  if (entries.empty()) {
    rows->addWidget(LeftPanelTables::Hint(QStringLiteral("Sin alertas")));
    return;
  }
  rows->addWidget(
      LeftPanelTables::Header(kAlertColumns, {"Hora", "Activo", "Alerta"}, alerts_widths_));
  for (const core::AlertEntry& entry : entries) {
    auto* message = new QLabel(QString::fromStdString(entry.Message));
    // By default a label guesses the format, and a message containing tags would be rendered as
    // rich text instead of shown as written.
    message->setTextFormat(Qt::PlainText);
    // The message sits in the * column, so a long text wraps to the width left over and needs more
    // height as the panel narrows.
    message->setWordWrap(true);
    message->setContentsMargins(6, 6, 6, 6);
    rows->addWidget(LeftPanelTables::Row(
        kAlertColumns, alerts_widths_,
        {LeftPanelTables::Cell(entry.Time.toString(QStringLiteral("HH:mm:ss"))),
         LeftPanelTables::Cell(QString::fromStdString(entry.Symbol)), message}));
  }
  LeftPanelTables::StripeRows(alerts_, alerts_widths_);
}

bool LeftPanel::event(QEvent* event) {
  // Qt sends this event after the parent has changed, so a null parent means the panel was taken
  // out. Moving it straight to another parent does not detach it, and attached_ keeps the work
  // from running twice.
  if (event->type() == QEvent::ParentChange && !parentWidget() && attached_) Detach();
  return QWidget::event(event);
}

// One way: nothing sets attached_ again or restarts the timer, so a panel put back into a window
// does not resume by itself.
void LeftPanel::Detach() {
  attached_ = false;
  timer_.stop();
  macro_->Detach();
  for (QObject* source : std::initializer_list<QObject*>{
           inputs_.Ibkr, inputs_.Rithmic, inputs_.Journal, inputs_.Alerts, trading_.data()}) {
    // Drops the connections from this source to this panel and leaves the source's other receivers
    // connected. Absent sources, and a trading panel already deleted, are null here and skipped.
    if (source) disconnect(source, nullptr, this, nullptr);
  }
}

}  // namespace vc::app
