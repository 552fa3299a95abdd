/*
 * Shows the service's watch list as a column of rows and turns pointer gestures on them into
 * clicks or reorders. Each Changed signal posts one queued refresh, which throws the rows away and
 * builds new ones from the service's current data. Row pointer events arrive in OnPointer, which
 * records the press, decides when it has become a drag and hands the end of the gesture to
 * Release. While drag_row_ is set, posted refreshes are put off, because a row's index must keep
 * matching its place in rows_ and instruments_ until the release has used it.
 */
#include "VelmorinCharts.App/quotes/QuotesTab.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>

#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/panels/PanelHeaderStyle.h"
#include "VelmorinCharts.App/quotes/DayChartWindow.h"
#include "core/market/QuoteFormat.h"

namespace vc::app {

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

QWidget* HeaderRow() {
  auto* grid_widget = new QWidget;
  auto* grid = new QGridLayout(grid_widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnStretch(1, 1);
  QLabel* asset = PanelHeaderStyle::Title(QStringLiteral("Activo"), Qt::AlignLeft);
  // Equals the symbol column's fixed width in QuoteRow.cpp; the two must change together or the
  // titles drift off their columns.
  asset->setFixedWidth(100);
  QLabel* day = PanelHeaderStyle::Title(QStringLiteral("Día"), Qt::AlignHCenter);
  // Over the day lines, which start 6 px into their column.
  day->setFixedWidth(Sparkline::Width + 12);
  grid->addWidget(asset, 0, 0);
  grid->addWidget(day, 0, 1, Qt::AlignLeft);
  grid->addWidget(PanelHeaderStyle::Title(QStringLiteral("Precio"), Qt::AlignRight), 0, 2);
  grid->addWidget(PanelHeaderStyle::Title(QStringLiteral("Cambio %"), Qt::AlignRight), 0, 3);
  return PanelHeaderStyle::Bar(grid_widget);
}

QColor ChangeColour(core::ChangeSign sign) {
  switch (sign) {
    case core::ChangeSign::Positive:
      return QuotesTab::ChangeUp;
    case core::ChangeSign::Negative:
      return QuotesTab::ChangeDown;
    default:
      return QuotesTab::ChangeNeutral;
  }
}

}  // namespace

QuotesTab::QuotesTab(QuotesService& service, QWidget* parent)
    : QWidget(parent),
      service_(&service),
      rows_panel_(new QWidget),
      rows_layout_(new QVBoxLayout(rows_panel_)),
      status_(new QLabel) {
  rows_layout_->setContentsMargins(0, 0, 0, 0);
  rows_layout_->setSpacing(0);
  status_->setWordWrap(true);
  status_->setTextFormat(Qt::PlainText);
  status_->setContentsMargins(6, 8, 6, 8);
  SetTextColour(status_, StatusText);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(HeaderRow());
  layout->addWidget(rows_panel_);
  layout->addWidget(status_);
  layout->addStretch(1);

  // Raised after each publication: only posted, so one refresh serves any number of notices.
  connect(&service, &QuotesService::Changed, this, &QuotesTab::PostRefresh);
  // Shows what the service already holds, without waiting for its next signal.
  Refresh();
}

void QuotesTab::PostRefresh() {
  if (refresh_posted_) return;
  refresh_posted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the drag check, so a later notice can post again even when this refresh
        // is put off.
        refresh_posted_ = false;
        if (drag_row_ >= 0) {
          refresh_deferred_ = true;
          return;
        }
        Refresh();
      },
      Qt::QueuedConnection);
}

void QuotesTab::Refresh() {
  // Any rebuild, whoever asked for it, also serves the one that was put off.
  refresh_deferred_ = false;
  for (QuoteRow* row : rows_) {
    rows_layout_->removeWidget(row);
    // Until its deferred deletion the row is still a child of the panel, so it would stay visible
    // outside the layout.
    row->hide();
    // A row may be refreshed away from inside its own pointer handler.
    row->deleteLater();
  }
  rows_.clear();
  instruments_.clear();
  // With the service gone the list stays empty and the status line keeps its last text.
  if (!service_) return;

  // Held in locals so that the maps stay valid through the loop and every row is built from the
  // same ones.
  const auto quotes = service_->Quotes();
  const auto prices = service_->DayPrices();
  const auto open = service_->MarketOpen();
  const auto zones = service_->SessionZones();
  instruments_ = service_->Watchlist();
  for (size_t i = 0; i < instruments_.size(); ++i) {
    QuoteRow* row =
        BuildRow(static_cast<int>(i), *instruments_[i], *quotes, *prices, *open, *zones);
    rows_layout_->addWidget(row);
    rows_.push_back(row);
  }
  const std::string& status = service_->Status();
  status_->setText(Utf8(status));
  status_->setVisible(!status.empty());
}

QuoteRow* QuotesTab::BuildRow(int index, const core::Instrument& instrument,
                              const QuotesService::QuoteMap& quotes,
                              const QuotesService::PriceMap& prices,
                              const QuotesService::OpenMap& open,
                              const QuotesService::ZoneMap& zones) {
  // A symbol without a quote still gets its row: the change and the price are then formatted from
  // an empty optional.
  const auto found_quote = quotes.find(instrument.Symbol);
  const std::optional<core::Quote> quote =
      found_quote == quotes.end() ? std::nullopt : found_quote->second;
  const core::ChangeText change =
      core::QuoteFormat::Change(quote ? quote->ChangePercent() : std::nullopt);
  const QColor change_colour = ChangeColour(change.Sign);

  auto* symbol = new QLabel(Utf8(instrument.Symbol));
  std::string state;
  // A symbol missing from the open map keeps the label's default colour, and its tooltip names
  // neither state nor hours. With an open market and zone "Z" the state reads " (mercado abierto,
  // horario Z)".
  if (const auto found_open = open.find(instrument.Symbol); found_open != open.end()) {
    SetTextColour(symbol, found_open->second ? OpenMarket : ClosedMarket);
    state = found_open->second ? " (mercado abierto" : " (mercado cerrado";
    if (const auto zone = zones.find(instrument.Symbol); zone != zones.end()) {
      state += ", horario " + zone->second;
    }
    state += ")";
  }
  symbol->setToolTip(Utf8(instrument.Description + state + ": pulsa para verlo en el gráfico"));

  const auto found_prices = prices.find(instrument.Symbol);
  auto* day_line = new Sparkline(
      found_prices == prices.end() ? std::vector<double>{} : found_prices->second, change_colour,
      quote ? std::optional<double>(quote->PreviousClose) : std::nullopt);
  auto* price = new QLabel(Utf8(core::QuoteFormat::PriceWithCurrency(quote, instrument)));
  auto* change_label = new QLabel(Utf8(change.Text));
  SetTextColour(change_label, change_colour);

  auto* row =
      new QuoteRow(index, symbol, day_line, price, change_label,
                   [this](QuoteRow& pointer_row, QuoteRow::Phase phase, const QPointF& position) {
                     OnPointer(pointer_row, phase, position);
                   });
  // Shows over the cells that have no tooltip of their own; the symbol label has one.
  row->setToolTip(QString::fromUtf8(RowHint));
  if (index % 2 == 1) row->SetBackground(StripeBackground);
  return row;
}

void QuotesTab::OnPointer(QuoteRow& row, QuoteRow::Phase phase, const QPointF& position) {
  // In the rows panel's coordinates, the same as RowSpans, so it stays comparable as the pointer
  // leaves the row.
  const double y = row.mapToParent(position).y();
  switch (phase) {
    case QuoteRow::Phase::Press:
      drag_row_ = row.Index();
      pressed_y_ = y;
      dragging_ = false;
      return;
    case QuoteRow::Phase::Move:
      if (drag_row_ != row.Index()) return;
      // Pressed at y = 50, the drag starts at 56 or 44. Once started it stays a drag, even if the
      // pointer returns to 50.
      if (!dragging_ && RowDrag::IsDrag(pressed_y_, y)) {
        dragging_ = true;
        auto* faded = new QGraphicsOpacityEffect(&row);
        faded->setOpacity(0.5);
        // The row takes ownership of the effect. Nothing here resets the fade or the cursor; they
        // go with the row in the rebuild that follows a drag.
        row.setGraphicsEffect(faded);
        row.setCursor(Qt::SizeAllCursor);
      }
      if (dragging_) ShowDropTarget(row.Index(), y);
      return;
    case QuoteRow::Phase::Release:
      if (drag_row_ != row.Index()) return;
      Release(row, position, y);
      return;
  }
}

void QuotesTab::Release(QuoteRow& row, const QPointF& position_in_row, double y) {
  const int index = row.Index();
  // Copied first, since the gesture state is cleared before anything below can lead to a refresh,
  // which a set drag_row_ would put off.
  const bool dragged = dragging_;
  drag_row_ = -1;
  dragging_ = false;
  if (dragged) {
    const int target = RowDrag::IndexAt(y, RowSpans());
    if (target >= 0 && target != index && service_) {
      // Its Changed rebuilds the rows.
      service_->Move(index, target);
    } else {
      // Dropped on its own row or without a service: the order stands, and the rebuild removes the
      // fade and any drop mark.
      Refresh();
    }
    return;
  }
  const QRect day_line = row.DayLineArea();
  const double x = position_in_row.x();
  // Looked up before the deferred refresh below, which replaces instruments_.
  const core::InstrumentPtr instrument = instruments_.at(static_cast<size_t>(index));
  // Only x counts, so the full height of the row over the day line opens the day chart. The box
  // starts at x = 100: a click at 99 asks for the symbol, one at 100 opens the chart.
  if (x >= day_line.left() && x <= day_line.left() + day_line.width()) {
    if (service_) DayChartWindow::ShowFor(*service_, instrument, window());
  } else {
    emit SymbolRequested(Utf8(instrument->Symbol));
  }
  // Comes last, because it retires the row and its instrument. The drag path needs no such step,
  // as it ends in a rebuild anyway.
  if (refresh_deferred_) Refresh();
}

void QuotesTab::ShowDropTarget(int dragged, double y) {
  const int target = RowDrag::IndexAt(y, RowSpans());
  for (QuoteRow* row : rows_) {
    const int k = row->Index();
    if (k == target && target != dragged) {
      // The mark lies on the side where the row will land: dragging 1 onto 3 marks the bottom of
      // 3, dragging 3 onto 1 the top of 1. The other rows get the plain separator back, which
      // wipes the previous mark.
      row->SetEdge(DropTarget, 2,
                   dragged < target ? QuoteRow::EdgeSide::Bottom : QuoteRow::EdgeSide::Top);
    } else {
      row->SetEdge(QuoteRow::Separator, 1, QuoteRow::EdgeSide::Bottom);
    }
  }
}

std::vector<RowSpan> QuotesTab::RowSpans() const {
  std::vector<RowSpan> spans;
  spans.reserve(rows_.size());
  for (const QuoteRow* row : rows_) {
    const QRect g = row->geometry();
    // QRect::bottom() would be one pixel short. With top + height, 30 px rows give 0–30 and 30–60,
    // so neighbours meet without a gap and y = 30 falls on the second.
    spans.push_back({static_cast<double>(g.top()), static_cast<double>(g.top() + g.height())});
  }
  return spans;
}

}  // namespace vc::app
