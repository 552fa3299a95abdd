/*
 * Lays out and paints one row of the watch list and passes its pointer events on. The constructor
 * sets the given cells side by side in a grid whose outer margin equals the edge line's width, so
 * no cell covers the line. Painting fills the background first and draws the edge over it. The
 * handler gets positions in row coordinates, and the row itself keeps no gesture state.
 */
#include "VelmorinCharts.App/quotes/QuoteRow.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vc::app {

namespace {

constexpr int kSymbolColumnWidth = 100;

}  // namespace

QuoteRow::QuoteRow(int index, QLabel* symbol, Sparkline* day_line, QLabel* price, QLabel* change,
                   PointerHandler handler)
    : index_(index),
      symbol_(symbol),
      day_line_(day_line),
      day_line_box_(new QWidget),
      price_(price),
      change_(change),
      handler_(std::move(handler)) {
  auto* box_layout = new QVBoxLayout(day_line_box_);
  box_layout->setContentsMargins(6, 3, 6, 3);
  box_layout->addWidget(day_line_);
  // The fixed size is the sparkline plus the box margins: 6 + 6 across, 3 + 3 down.
  day_line_box_->setFixedSize(Sparkline::Width + 12, Sparkline::Height + 6);
  // Presses on the day line fall through to the row, which tells them apart by DayLineArea.
  day_line_box_->setAttribute(Qt::WA_TransparentForMouseEvents);

  for (QLabel* cell : {symbol_, price_, change_}) {
    cell->setTextFormat(Qt::PlainText);
    cell->setContentsMargins(6, 6, 6, 6);
  }
  symbol_->setFixedWidth(kSymbolColumnWidth);
  symbol_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  price_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  change_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* grid = new QGridLayout(this);
  grid->setSpacing(0);
  grid->setContentsMargins(0, 0, 0, edge_width_);
  grid->setColumnMinimumWidth(0, kSymbolColumnWidth);
  grid->setColumnStretch(1, 1);
  grid->addWidget(symbol_, 0, 0);
  grid->addWidget(day_line_box_, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(price_, 0, 2);
  grid->addWidget(change_, 0, 3);
  setCursor(Qt::PointingHandCursor);
}

QRect QuoteRow::DayLineArea() const { return day_line_box_->geometry(); }

void QuoteRow::SetBackground(std::optional<QColor> background) {
  background_ = std::move(background);
  update();
}

void QuoteRow::SetEdge(const QColor& colour, int width, EdgeSide side) {
  edge_colour_ = colour;
  edge_width_ = width;
  edge_side_ = side;
  // The margin follows the line to its new side, keeping the cells clear of it.
  layout()->setContentsMargins(0, side == EdgeSide::Top ? width : 0, 0,
                               side == EdgeSide::Bottom ? width : 0);
  update();
}

void QuoteRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Transparent where there is no background, yet every point of the row takes the pointer.
  if (background_) painter.fillRect(rect(), *background_);
  // A 2 px bottom edge on a 30 px high row starts at y = 28.
  const int y = edge_side_ == EdgeSide::Top ? 0 : height() - edge_width_;
  painter.fillRect(QRect(0, y, width(), edge_width_), edge_colour_);
}

void QuoteRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // Passes other buttons on to the parent widget.
    event->ignore();
    return;
  }
  handler_(*this, Phase::Press, event->position());
}

void QuoteRow::mouseMoveEvent(QMouseEvent* event) {
  // Qt keeps sending moves to the pressed row, so the position may lie outside it, even above
  // zero.
  handler_(*this, Phase::Move, event->position());
}

void QuoteRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  handler_(*this, Phase::Release, event->position());
}

}  // namespace vc::app
