/*
 * Turns a finished replay into what the results window shows. ShowResult is the entry point: it
 * writes the status line, replaces the cards, hands new points to the equity curve and rebuilds
 * the four tabs. PeriodTable and TradeList build the tab pages out of TableRow lines, and cards
 * and rows share ToneColour, so the sign of a figure picks the same colour in both. Widgets are
 * created without a parent and belong to the layout, scroll area or tab widget that takes them in.
 * Old cards and pages are deleted before new ones go in, so ShowResult can run again for each new
 * result.
 */
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/replay/EquityCurve.h"
#include "VelmorinCharts.App/replay/ReplayWindow.h"
#include "core/strategies/StrategyPreset.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::app {

namespace {

constexpr int kCardMinimumWidth = 120;
// Rows with at least this many cells use the wide layout. The trade list has eight cells and
// qualifies; the period tables have five and do not.
constexpr int kWideTableCells = 7;
constexpr int kWideFirstColumn = 170;
constexpr int kTableGap = 8;

QString Str(const std::string& text) { return QString::fromStdString(text); }

// "N0" in the current locale.
QString N0(double value) {
  return Str(core::LocaleNumber::Localize(core::NumberFormat::Number(value, 0)));
}

QString Pattern(double value, std::string_view pattern) {
  return Str(core::LocaleNumber::Custom(value, pattern));
}

// A missing tone, zero and NaN all end in Neutral, because neither comparison holds for them. It
// returns a reference to one of the window's shared colours, so nothing is copied.
const QColor& ToneColour(std::optional<double> tone) {
  if (tone && *tone > 0) return ReplayWindow::Gain;
  if (tone && *tone < 0) return ReplayWindow::Loss;
  return ReplayWindow::Neutral;
}

// The returned area owns the content through setWidget, and the caller must place the area in a
// parent. With the horizontal bar off, content has to fit the width it is given.
QScrollArea* Scrolling(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  // This has to follow setWidget, which switches the content's background filling on; done
  // earlier, it would be undone and the page would paint over the window's own background.
  content->setAutoFillBackground(false);
  return scroll;
}

// A column of lines 2 px apart, pushed to the top.
QWidget* Lines(const QList<QWidget*>& lines) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (QWidget* line : lines) layout->addWidget(line);
  layout->addStretch(1);
  return column;
}

// Any side other than Buy reads as a sale.
QString Side(core::Side side) {
  return side == core::Side::Buy ? QStringLiteral("Compra") : QStringLiteral("Venta");
}

// Any reason other than Target reads as a stop.
QString Reason(core::ExitReason reason) {
  return reason == core::ExitReason::Target ? QStringLiteral("Objetivo") : QStringLiteral("Stop");
}

// The zone is looked up once and reused for every row. Summer time is applied for the date in
// question, so 0 gives 1970-01-01 01:00:00, Madrid being one hour ahead of UTC at that moment.
QString MadridTime(int64_t unix_milliseconds) {
  static const QTimeZone madrid("Europe/Madrid");
  return QDateTime::fromMSecsSinceEpoch(unix_milliseconds, madrid)
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Takes items from the front until takeAt returns null, which also covers an empty layout. Taking
// an item out does not delete its widget, so both are deleted, the widget first because it is
// reached through the item. An item without a widget yields null, and deleting null does nothing.
void Clear(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

}  // namespace

// Fills a throwaway preset just to reuse its wording for the timeframe, then removes every plain
// space from it.
QString ReplayWindow::TimeframeName(int32_t seconds) {
  core::StrategyPreset preset;
  preset.TimeframeSeconds = seconds;
  QString text = Str(preset.TimeframeText());
  text.remove(u' ');
  return text;
}

// The sign is chosen from the value and the digits from its absolute value, so the formatter
// cannot add a second minus. 35 gives "+35 $", -35 gives "−35 $" with the typographic minus, and
// zero carries no sign.
QString ReplayWindow::Money(double value) {
  QString sign;
  if (value < 0) sign = QStringLiteral("\u2212");
  if (value > 0) sign = QStringLiteral("+");
  return sign + Str(core::NumberFormat::Number(std::abs(value), 0)) + QStringLiteral(" $");
}

// Only the sign of `tone` matters, and it colours the value, not the title. Callers can therefore
// pass a fixed 1 or -1 to force a colour, or no tone for a neutral figure.
QWidget* ReplayWindow::Card(const QString& title, const QString& value,
                            std::optional<double> tone) {
  auto* card = new KitPanel;
  card->setObjectName(QStringLiteral("Card"));
  card->SetBackground(CardBackground);
  card->SetCornerRadius(6);
  card->SetPadding(QMargins(12, 8, 12, 8));
  card->setMinimumWidth(kCardMinimumWidth);
  auto* layout = new QVBoxLayout(card);
  layout->setSpacing(2);
  QLabel* title_label = KitLabel(title, 11, Muted);
  title_label->setObjectName(QStringLiteral("CardTitle"));
  QLabel* value_label = KitLabel(value, 16, ToneColour(tone), QFont::DemiBold);
  value_label->setObjectName(QStringLiteral("CardValue"));
  layout->addWidget(title_label);
  layout->addWidget(value_label);
  return card;
}

// Each row is a grid of its own, so columns line up between rows only because every row with the
// same number of cells gets the same margins, stretches and minimum width. A change to these must
// apply to header and data rows alike.
QWidget* ReplayWindow::TableRow(bool header, std::optional<double> tone, const QStringList& cells) {
  auto* line = new QWidget;
  line->setObjectName(header ? QStringLiteral("HeaderRow") : QStringLiteral("TableRow"));
  auto* grid = new QGridLayout(line);
  grid->setContentsMargins(4, 2, 4, 2);
  const auto count = static_cast<int>(cells.size());
  const bool wide = count >= kWideTableCells;
  for (int k = 0; k < count; ++k) {
    QColor colour = Neutral;
    if (header) {
      colour = Muted;
    } else if (k >= count - 2) {
      colour = ToneColour(tone);
    }
    grid->addWidget(KitLabel(cells[k], 12, colour, header ? QFont::DemiBold : QFont::Normal), 0, k);
    // In a wide row the first column, which holds the date and time, keeps its minimum width and
    // does not stretch; the others share the remaining width equally.
    if (wide && k == 0) {
      grid->setColumnMinimumWidth(0, kWideFirstColumn);
      grid->setColumnStretch(0, 0);
    } else {
      grid->setColumnStretch(k, 1);
    }
  }
  return line;
}

// The header is one of the scrolled lines here, so it moves with the rows, unlike the one in
// TradeList.
QWidget* ReplayWindow::PeriodTable(const std::vector<core::PeriodStats>& periods) {
  QList<QWidget*> lines = {
      TableRow(true, std::nullopt,
               {QStringLiteral("Periodo"), QStringLiteral("Operaciones"), QStringLiteral("Acierto"),
                QStringLiteral("Neto"), QStringLiteral("Ticks/op")})};
  for (const core::PeriodStats& period : periods) {
    // A period without trades shows a dash, which also avoids dividing by zero. The cast keeps the
    // fraction: 3 wins in 4 trades give 0.75, where integer division would give 0.
    const QString hits =
        period.Trades <= 0
            ? QStringLiteral("\u2013")
            : Str(core::LocaleNumber::Percent(static_cast<double>(period.Wins) / period.Trades, 0));
    lines.push_back(TableRow(false, period.NetDollars,
                             {Str(period.Label), N0(period.Trades), hits, Money(period.NetDollars),
                              Pattern(period.MeanTicks, "+0.00;-0.00;0.00")}));
  }
  QWidget* table = Lines(lines);
  table->layout()->setContentsMargins(0, kTableGap, 0, 0);
  return Scrolling(table);
}

// Sorts pointers, so neither the trades nor the caller's order is touched; they point into
// `trades` and are used only within this call.
QWidget* ReplayWindow::TradeList(const std::vector<core::ReplayTrade>& trades) {
  std::vector<const core::ReplayTrade*> sorted;
  for (const core::ReplayTrade& trade : trades) sorted.push_back(&trade);
  // Trades entered at the same millisecond keep the order in which the replay delivered them.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto* a, const auto* b) { return a->EntryTime < b->EntryTime; });
  QList<QWidget*> lines;
  for (const core::ReplayTrade* trade : sorted) {
    lines.push_back(
        TableRow(false, trade->NetDollars,
                 {MadridTime(trade->EntryTime), Side(trade->Side), Pattern(trade->Entry, "0.00"),
                  Pattern(trade->Stop, "0.00"), Pattern(trade->Target, "0.00"),
                  Pattern(trade->Exit, "0.00"), Reason(trade->Reason), Money(trade->NetDollars)}));
  }
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, kTableGap, 0, 0);
  layout->setSpacing(0);
  // The header sits outside the scroll area, so it stays in view while the trades scroll beneath
  // it.
  layout->addWidget(
      TableRow(true, std::nullopt,
               {QStringLiteral("Entrada (Madrid)"), QStringLiteral("Lado"),
                QStringLiteral("Entrada"), QStringLiteral("Stop"), QStringLiteral("Objetivo"),
                QStringLiteral("Salida"), QStringLiteral("Resultado"), QStringLiteral("Neto")}));
  layout->addWidget(Scrolling(Lines(lines)), 1);
  return block;
}

// Everything shown is copied into texts and widgets here. The containers cards_, curve_ and tabs_
// must exist already, and cards_ must have its layout.
void ReplayWindow::ShowResult(const core::ReplayResult& result,
                              const core::ReplaySettings& settings) {
  const core::ReplayStats& s = result.Stats;
  const core::ReplayCounters& c = result.Counters;
  // Converting to seconds as a double keeps the fraction, so 1500 ms becomes 1.5.
  const double seconds = std::chrono::duration<double>(result.Elapsed).count();
  SetStatus(N0(result.Candles) + QStringLiteral(" velas · ") + N0(result.Days) +
            QStringLiteral(" días · ") + N0(c.OrdersPlaced) +
            QStringLiteral(" órdenes colocadas, ") + N0(c.OrdersFilled) +
            QStringLiteral(" ejecutadas · calculado en ") + Pattern(seconds, "0.0") +
            QStringLiteral(" s"));

  Clear(cards_->layout());
  const std::optional<double> none;
  // An infinite factor gets its own symbol instead of going through the number pattern.
  const QString profit_factor =
      std::isinf(s.ProfitFactor) ? QStringLiteral("∞") : Pattern(s.ProfitFactor, "0.00");
  // Cards appear in the order of this list. Drawdown and commissions are negated for display, so
  // 500 shows as "−500 $". The profit factor is toned by its distance from 1: 1.4 counts as a
  // gain, 0.8 as a loss, exactly 1 is neutral, and infinity stays a gain.
  const QList<QWidget*> cards = {
      Card(QStringLiteral("Operaciones"), N0(s.Trades), none),
      Card(QStringLiteral("Acierto"), Str(core::LocaleNumber::Percent(s.WinRate, 1)), none),
      Card(QStringLiteral("Neto"), Money(s.NetDollars), s.NetDollars),
      Card(QStringLiteral("Esperanza"),
           Pattern(s.MeanTicksPerTrade, "+0.00;-0.00") + QStringLiteral(" ticks"),
           s.MeanTicksPerTrade),
      Card(QStringLiteral("IC95 de la media"),
           QStringLiteral("± ") + Pattern(s.TicksConfidence95, "0.00") + QStringLiteral(" ticks"),
           none),
      Card(QStringLiteral("Profit factor"), profit_factor, s.ProfitFactor - 1),
      Card(QStringLiteral("Drawdown máx."), Money(-s.MaxDrawdownDollars), -1),
      Card(QStringLiteral("Racha perdedora"), QString::number(s.MaxLosingStreak), none),
      Card(QStringLiteral("Ganancia media"), Money(s.AverageWinDollars), 1),
      Card(QStringLiteral("Pérdida media"), Money(s.AverageLossDollars), -1),
      Card(QStringLiteral("Comisiones"), Money(-s.CommissionsDollars), none),
      Card(QStringLiteral("Mejor / peor día"),
           Money(s.BestDayDollars) + QStringLiteral(" / ") + Money(s.WorstDayDollars), none),
      Card(QStringLiteral("Recorrido a favor / en contra"),
           Pattern(s.AverageFavorableTicks, "0.0") + QStringLiteral(" / ") +
               Pattern(s.AverageAdverseTicks, "0.0") + QStringLiteral(" ticks"),
           none),
      Card(QStringLiteral("Capital final"), Money(settings.StartingCapital + s.NetDollars),
           s.NetDollars),
      Card(QStringLiteral("Cancel. fin de sesión"), N0(c.CancelledAtSessionEnd), none),
      Card(QStringLiteral("Caducadas"), N0(c.Expired), none),
      Card(QStringLiteral("Hueco / pérdida diaria"),
           N0(c.CancelledForRoom) + QStringLiteral(" / ") + N0(c.CancelledByHardStop), none),
  };
  for (QWidget* card : cards) cards_->layout()->addWidget(card);

  curve_->SetPoints(s.Equity);
  curve_->update();

  // removeTab only detaches a page, so each one is deleted by hand. The pointer is fetched first,
  // because after the removal index 0 already means the next page.
  while (tabs_->count() > 0) {
    QWidget* page = tabs_->widget(0);
    tabs_->removeTab(0);
    delete page;
  }
  tabs_->addTab(PeriodTable(s.ByMonth), QStringLiteral("Por mes"));
  tabs_->addTab(PeriodTable(s.ByHour), QStringLiteral("Por hora (Madrid)"));
  tabs_->addTab(PeriodTable(s.BySide), QStringLiteral("Compra / venta"));
  tabs_->addTab(TradeList(result.Trades),
                QStringLiteral("Operaciones (") + N0(s.Trades) + QStringLiteral(")"));
  // Each new result opens on the monthly table, whichever tab was selected before.
  tabs_->setCurrentIndex(0);
}

}  // namespace vc::app
