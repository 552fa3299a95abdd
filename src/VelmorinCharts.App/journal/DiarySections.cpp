/*
 * Turns journal statistics into the widgets and bar lists that DiaryWindow stacks in its column.
 * Box is the panel under both cards and sections, and captions with their values travel as Figure
 * rows into Card or StatsColumn. Amounts get their text from Signed or Plain. The widget builders
 * keep no state: each returns a new widget without a parent, which the caller has to put into a
 * layout or delete. DailyBars and BucketBars return plain data for DiaryBarChart instead.
 */
#include "VelmorinCharts.App/journal/DiarySections.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/journal/DiaryPalette.h"
#include "VelmorinCharts.App/journal/DiaryTexts.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"
#include "core/marketdata/Money.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::app::DiarySections {
namespace {

const std::string kUsd(core::Money::DollarCode);

// The default colour lets rows without a gain or loss, such as counts and ratios, be written with
// two values.
struct Figure {
  QString Caption;
  QString Value;
  QColor Colour = DiaryPalette::Text;
};

KitPanel* Box(double radius, QMargins padding) {
  auto* box = new KitPanel;
  box->SetBackground(DiaryPalette::Card);
  box->SetBorder(DiaryPalette::Border, QMargins(1, 1, 1, 1));
  box->SetCornerRadius(radius);
  box->SetPadding(padding);
  return box;
}

// Returns the holder, not the panel, so the outer gap moves with the card when the row wraps.
QWidget* Card(const Figure& figure) {
  // The card's room to its right and below belongs to it, as in a wrapping row of margins.
  auto* holder = new QWidget;
  auto* around = new QHBoxLayout(holder);
  around->setContentsMargins(0, 0, 12, 12);
  KitPanel* card = Box(8, QMargins(16, 12, 16, 12));
  card->setObjectName(QStringLiteral("SummaryCard"));
  card->setMinimumWidth(150);
  auto* column = new QVBoxLayout(card);
  column->setSpacing(2);
  column->addWidget(KitLabel(figure.Caption, 12, DiaryPalette::Muted));
  QLabel* value = KitLabel(figure.Value, 22, figure.Colour, QFont::DemiBold);
  value->setObjectName(QStringLiteral("Value"));
  column->addWidget(value);
  around->addWidget(card);
  return holder;
}

QWidget* StatsColumn(const std::vector<Figure>& rows, const QString& name) {
  auto* column = new QWidget;
  column->setObjectName(name);
  auto* grid = new QGridLayout(column);
  // The 24 on the right keeps the left column's values off the right column's captions, because
  // AdvancedStatistics joins the two with spacing 0.
  grid->setContentsMargins(0, 0, 24, 0);
  grid->setVerticalSpacing(6);
  // Just the caption column stretches, which pushes the values to the right edge.
  grid->setColumnStretch(0, 1);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    grid->addWidget(KitLabel(rows[i].Caption, 0, DiaryPalette::Muted), i, 0, Qt::AlignLeft);
    grid->addWidget(KitLabel(rows[i].Value, 0, rows[i].Colour, QFont::DemiBold), i, 1,
                    Qt::AlignRight);
  }
  return column;
}

// Expects the drawdown as a positive size, before callers negate it for display: 300 gives Loss, 0
// keeps the neutral text colour.
QColor LossWhenDrawdown(double drawdown) {
  return drawdown > 0 ? DiaryPalette::Loss : DiaryPalette::Text;
}

QString Count(int value) { return QString::number(value); }

}  // namespace

QString Signed(double amount) {
  return QString::fromStdString(core::Money::Signed(amount, kUsd, 2));
}

QString Plain(double amount) { return QString::fromStdString(core::Money::Plain(amount, kUsd, 2)); }

// Content and control become children of the section through its layouts, so deleting the section
// deletes them too. A caller that reuses one, as DiaryWindow does with its charts, must take it
// out first.
QWidget* Section(const QString& title, QWidget* content, const QString& name,
                 QWidget* header_control) {
  KitPanel* section = Box(8, QMargins(16, 16, 16, 16));
  section->setObjectName(name);
  auto* column = new QVBoxLayout(section);
  column->setSpacing(10);
  auto* header = new QHBoxLayout;
  // The stretch of 1 gives the title the spare width and so pushes the control to the right end.
  header->addWidget(KitLabel(title, 15, DiaryPalette::Text, QFont::DemiBold), 1);
  if (header_control) header->addWidget(header_control, 0, Qt::AlignRight | Qt::AlignVCenter);
  column->addLayout(header);
  column->addWidget(content);
  return section;
}

// The order of the list is the order on screen. MaxDrawdown is a positive size and is negated for
// its text: 300 goes to Plain as -300 and is shown in Loss.
QWidget* SummaryCards(const core::JournalSummary& s) {
  const std::vector<Figure> figures = {
      {QStringLiteral("P&L neto"), Signed(s.NetPnl), DiaryPalette::For(s.NetPnl)},
      {QStringLiteral("Trades"), Count(s.Trades)},
      {QStringLiteral("% ganadores"),
       QString::fromStdString(core::NumberFormat::Percent(s.WinRate, 1))},
      {QStringLiteral("Profit factor"), DiaryTexts::Ratio(s.ProfitFactor)},
      {QStringLiteral("Ganancia / pérdida media"), DiaryTexts::Ratio(s.WinLossRatio)},
      {QStringLiteral("Drawdown máximo"), Plain(-s.MaxDrawdown), LossWhenDrawdown(s.MaxDrawdown)},
      {QStringLiteral("Mejor día"), Signed(s.BestDay), DiaryPalette::For(s.BestDay)},
      {QStringLiteral("Peor día"), Signed(s.WorstDay), DiaryPalette::For(s.WorstDay)}};
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("SummaryCards"));
  auto* flow = new FlowLayout(row);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const Figure& figure : figures) flow->addWidget(Card(figure));
  return row;
}

// GrossLoss and AverageLoss are handled as positive sizes and negated here, whereas LargestLoss
// goes through with its own sign. The win and loss counts keep their fixed colours even at zero.
QWidget* AdvancedStatistics(const core::JournalSummary& s) {
  const std::vector<Figure> left = {
      {QStringLiteral("Trades"), Count(s.Trades)},
      {QStringLiteral("Ganadores"), Count(s.Wins), DiaryPalette::Gain},
      {QStringLiteral("Perdedores"), Count(s.Losses), DiaryPalette::Loss},
      {QStringLiteral("Sin ganancia ni pérdida"), Count(s.BreakEven)},
      {QStringLiteral("Ganancia bruta"), Plain(s.GrossProfit), DiaryPalette::Gain},
      {QStringLiteral("Pérdida bruta"), Plain(-s.GrossLoss), DiaryPalette::Loss},
      {QStringLiteral("Ganancia media"), Plain(s.AverageWin), DiaryPalette::Gain},
      {QStringLiteral("Pérdida media"), Plain(-s.AverageLoss), DiaryPalette::Loss},
      {QStringLiteral("Resultado medio por trade"), Signed(s.AverageTrade),
       DiaryPalette::For(s.AverageTrade)},
      {QStringLiteral("Mayor ganancia"), Signed(s.LargestWin), DiaryPalette::For(s.LargestWin)},
      {QStringLiteral("Mayor pérdida"), Signed(s.LargestLoss), DiaryPalette::For(s.LargestLoss)}};
  // The long and short rows join a count and a result in one value, coloured by the result: 12
  // trades and 340 dollars read "12 · +$340.00" in Gain.
  const std::vector<Figure> right = {
      {QStringLiteral("Racha ganadora máxima"), Count(s.MaxConsecutiveWins)},
      {QStringLiteral("Racha perdedora máxima"), Count(s.MaxConsecutiveLosses)},
      {QStringLiteral("Largos"), Count(s.LongTrades) + QStringLiteral(" · ") + Signed(s.LongPnl),
       DiaryPalette::For(s.LongPnl)},
      {QStringLiteral("Cortos"), Count(s.ShortTrades) + QStringLiteral(" · ") + Signed(s.ShortPnl),
       DiaryPalette::For(s.ShortPnl)},
      {QStringLiteral("Duración media"), DiaryTexts::Duration(s.AverageHold)},
      {QStringLiteral("Contratos operados"), Count(s.Contracts)},
      {QStringLiteral("Días operados"), Count(s.TradingDays)},
      {QStringLiteral("Días ganadores"), Count(s.WinningDays), DiaryPalette::Gain},
      {QStringLiteral("Días perdedores"), Count(s.LosingDays), DiaryPalette::Loss},
      {QStringLiteral("Drawdown máximo"), Plain(-s.MaxDrawdown), LossWhenDrawdown(s.MaxDrawdown)}};
  auto* columns = new QWidget;
  auto* layout = new QHBoxLayout(columns);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Equal stretch halves the width. The left column has eleven rows and the right one ten, so top
  // alignment keeps the shorter one from being spread over the height.
  layout->addWidget(StatsColumn(left, QStringLiteral("StatsLeft")), 1, Qt::AlignTop);
  layout->addWidget(StatsColumn(right, QStringLiteral("StatsRight")), 1, Qt::AlignTop);
  return columns;
}

// Goes over the buckets twice: first for the largest result and the trade total, then to build the
// rows measured against them. Rows keep the input's order.
QWidget* InstrumentTable(const std::vector<core::BucketResult>& buckets) {
  if (buckets.empty()) {
    QLabel* empty = KitLabel(DiaryChart::EmptyText, 0, DiaryPalette::Muted);
    // Same object name as the table, so a lookup by name finds the widget in both cases.
    empty->setObjectName(QStringLiteral("InstrumentTable"));
    return empty;
  }
  auto* table = new QWidget;
  table->setObjectName(QStringLiteral("InstrumentTable"));
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  // Minimum widths by column; 0 marks the bar column, which takes the spare width through its
  // stretch instead.
  const int widths[] = {110, 80, 100, 110, 0, 110};
  for (int column = 0; column < 6; ++column) {
    if (widths[column] > 0) grid->setColumnMinimumWidth(column, widths[column]);
  }
  grid->setColumnStretch(4, 1);
  const QStringList headers = {QStringLiteral("Instrumento"),
                               QStringLiteral("Trades"),
                               QStringLiteral("% ganadores"),
                               QStringLiteral("P&L"),
                               QString(),
                               QStringLiteral("% de los trades")};
  for (int column = 0; column < headers.size(); ++column) {
    QLabel* header = KitLabel(headers[column], 0, DiaryPalette::Muted);
    header->setContentsMargins(0, 0, 0, 6);
    grid->addWidget(header, 0, column, Qt::AlignLeft | Qt::AlignVCenter);
  }
  // Bars scale to the largest absolute result, so a big loss can set the scale as well as a big
  // gain.
  double largest = 0;
  int total = 0;
  for (const core::BucketResult& bucket : buckets) {
    largest = std::max(largest, std::fabs(bucket.Pnl));
    total += bucket.Trades;
  }
  int row = 1;
  for (const core::BucketResult& bucket : buckets) {
    const QColor colour = DiaryPalette::For(bucket.Pnl);
    // When all results are 0 there is nothing to divide by, and the ratio stays 0.
    const double ratio = largest > 0 ? std::fabs(bucket.Pnl) / largest : 0.0;
    auto* bar = new KitPanel;
    bar->setObjectName(QStringLiteral("InstrumentBar"));
    bar->SetBackground(colour);
    bar->SetCornerRadius(3);
    // The longest bar is 240 wide, and the floor of 2 keeps a zero result visible. With a largest
    // result of 400, a bucket at -100 has ratio 0.25 and a bar 60 wide.
    bar->setFixedSize(static_cast<int>(std::lround(std::max(2.0, ratio * 240))), 10);
    // The share counts trades, not money: 3 of 12 trades give 0.25.
    const double share = total > 0 ? static_cast<double>(bucket.Trades) / total : 0.0;
    const std::vector<std::pair<QWidget*, int>> cells = {
        {KitLabel(QString::fromStdString(bucket.Label), 0, DiaryPalette::Text), 0},
        {KitLabel(Count(bucket.Trades), 0, DiaryPalette::Text), 1},
        {KitLabel(QString::fromStdString(core::NumberFormat::Percent(bucket.WinRate(), 0)), 0,
                  DiaryPalette::Text),
         2},
        {KitLabel(Signed(bucket.Pnl), 0, colour), 3},
        {bar, 4},
        {KitLabel(QString::fromStdString(core::NumberFormat::Percent(share, 0)), 0,
                  DiaryPalette::Muted),
         5}};
    for (const auto& [cell, column] : cells) {
      cell->setContentsMargins(0, 4, 0, 4);
      grid->addWidget(cell, row, column, Qt::AlignLeft | Qt::AlignVCenter);
    }
    ++row;
  }
  return table;
}

// The label is the first five characters of the date text; the tip carries the whole text.
std::vector<ChartBar> DailyBars(const std::vector<core::DayResult>& days) {
  std::vector<ChartBar> bars;
  bars.reserve(days.size());
  for (const core::DayResult& day : days) {
    const std::string date = core::ShortDateText(day.Date);
    bars.push_back({date.substr(0, 5), day.Pnl,
                    date + ": " + Signed(day.Pnl).toStdString() + " · " +
                        std::to_string(day.Trades) + " trades"});
  }
  return bars;
}

// Buckets without trades stay in the list with their label, so an hour or weekday passed in keeps
// its place on the axis.
std::vector<ChartBar> BucketBars(const std::vector<core::BucketResult>& buckets) {
  std::vector<ChartBar> bars;
  bars.reserve(buckets.size());
  for (const core::BucketResult& bucket : buckets) {
    // Stays empty for a bucket without trades; one whose trades sum to 0 still gets a tip.
    std::string tip;
    if (bucket.Trades > 0) {
      tip = bucket.Label + ": " + Signed(bucket.Pnl).toStdString() + " · " +
            std::to_string(bucket.Trades) + " trades · " +
            core::LocaleNumber::Percent(bucket.WinRate(), 0) + " ganadores";
    }
    bars.push_back({bucket.Label, bucket.Pnl, std::move(tip)});
  }
  return bars;
}

}  // namespace vc::app::DiarySections
