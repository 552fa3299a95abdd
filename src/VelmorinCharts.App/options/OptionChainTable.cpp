/*
 * Paints an option chain as one grid and turns mouse positions back into quote cells. SetState
 * formats a published state into row texts, and a paint runs from Render through DrawQuoteCell to
 * DrawCached without touching the state again. Painting and hit testing both take their geometry
 * from CellRect and RowTop, so a press lands on the cell that is drawn there. MeasureRows has to
 * run before this geometry is used, which is why the constructor calls it. The selection is not
 * stored here: IsSelected asks the leg sign callback during painting.
 */
#include "VelmorinCharts.App/options/OptionChainTable.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/options/OptionChainPalette.h"
#include "core/util/LocaleNumber.h"

namespace vc::app {

namespace {

namespace Palette = OptionChainPalette;

constexpr double kMiddleWeight = 1.2;
// Twelve quote columns of weight 1 plus the strike column give 13.2 units. At a width of 1320 a
// quote column is 100 wide and the strike column 120.
constexpr double kTotalWeight = OptionChainTable::Columns - 1 + kMiddleWeight;
constexpr double kCellMarginX = 10;
constexpr double kCellMarginY = 5;
constexpr double kCornerRadius = 6;
// The limit holds for the plain and the bold cache separately.
constexpr qsizetype kMaxCachedTexts = 4096;

double TextHeight(const QFont& font) { return QFontMetricsF(font).height() + 2 * kCellMarginY; }

QRectF Inside(const QRectF& cell) {
  return cell.adjusted(kCellMarginX, kCellMarginY, -kCellMarginX, -kCellMarginY);
}

}  // namespace

OptionChainTable::OptionChainTable(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ChainTable"));
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  MeasureRows();
}

// The callback runs while the table paints, so whatever it reads must outlive the table or the
// callback must be replaced first. An empty function selects nothing.
void OptionChainTable::SetLegSign(LegSign leg_sign) {
  leg_sign_ = std::move(leg_sign);
  update();
}

void OptionChainTable::SetState(const core::OptionChainState& state) {
  symbol_ = state.Underlying ? QString::fromStdString(state.Underlying->Symbol) : QString();
  const std::optional<double> price = state.UnderlyingPrice;
  std::vector<RowView> rows;
  rows.reserve(state.Rows.size());
  for (const core::ChainRow& row : state.Rows) {
    // With a price of 100, the call at 95 and the put at 105 are in the money. A strike equal to
    // the price marks neither side, and without a price both flags stay false.
    rows.push_back(RowView{
        .Strike = row.Strike,
        .StrikeText = QString::fromStdString(core::LocaleNumber::Custom(row.Strike, "0.##")),
        .Call = OptionChainCells::Cells(row.Call),
        .Put = OptionChainCells::Cells(row.Put),
        .CallInTheMoney = price && row.Strike < *price,
        .PutInTheMoney = price && row.Strike > *price,
        .AtTheMoney = state.AtTheMoney && *state.AtTheMoney == row.Strike,
    });
  }
  // Compared before the move replaces the old rows. The height depends on the number of rows and
  // not on their contents, so the layout is told only when that number changes.
  const bool resized = rows.size() != rows_.size();
  rows_ = std::move(rows);
  // The hover is tied to a strike and not to a row index, so it stays with its strike when the
  // rows shift and is dropped once that strike has left the chain.
  if (hover_ && std::none_of(rows_.begin(), rows_.end(),
                             [&](const RowView& row) { return row.Strike == hover_->Strike; })) {
    hover_.reset();
  }
  if (resized) updateGeometry();
  update();
}

bool OptionChainTable::IsSelected(double strike, bool is_call, int column) const {
  if (!leg_sign_) return false;
  if (column == OptionChainCells::BidColumn) return leg_sign_(strike, is_call) < 0;
  if (column == OptionChainCells::AskColumn) return leg_sign_(strike, is_call) > 0;
  return false;
}

// Sets the fonts and derives the three row heights from them. Quote rows are measured with the
// bold font of selected cells, so selecting a cell never needs a taller row. Cached layouts depend
// on these fonts and must be emptied when this runs again.
void OptionChainTable::MeasureRows() {
  title_font_ = KitFont(14, QFont::DemiBold);
  header_font_ = KitFont(12, QFont::DemiBold);
  value_font_ = KitFont(13);
  selected_font_ = KitFont(13, QFont::Bold);
  strike_font_ = KitFont(14, QFont::DemiBold);
  symbol_font_ = KitFont(12);
  title_height_ = std::max(TextHeight(title_font_), TextHeight(symbol_font_));
  header_height_ = TextHeight(header_font_);
  row_height_ = std::max(TextHeight(selected_font_), TextHeight(strike_font_));
}

double OptionChainTable::RowHeight(int row) const {
  if (row == 0) return title_height_;
  if (row == 1) return header_height_;
  return row_height_;
}

// Row 5 starts below the title, the header and three strike rows. The index just past the last row
// is valid too and gives the bottom edge, which TotalHeight relies on.
double OptionChainTable::RowTop(int row) const {
  if (row <= 0) return 0;
  if (row == 1) return title_height_;
  return title_height_ + header_height_ + (row - HeaderRows) * row_height_;
}

int OptionChainTable::TotalHeight() const {
  if (rows_.empty()) return 0;
  // Rounded up so that a fractional height does not cut off the last row's lower edge.
  return static_cast<int>(std::ceil(RowTop(HeaderRows + static_cast<int>(rows_.size()))));
}

QSize OptionChainTable::sizeHint() const { return {620, TotalHeight()}; }

// A minimum width of 0 lets the columns shrink with the window, while the height always covers the
// rows.
QSize OptionChainTable::minimumSizeHint() const { return {0, TotalHeight()}; }

QRectF OptionChainTable::CellRect(int row, int grid_column) const {
  const double unit = width() / kTotalWeight;
  // Columns after the strike replace one plain unit by the wider one. At width 1320, column 7
  // starts at (7 - 1 + 1.2) * 100 = 720, which is where the strike column, 600 to 720, ends.
  const double left =
      grid_column <= StrikeColumn ? grid_column * unit : (grid_column - 1 + kMiddleWeight) * unit;
  const double span = grid_column == StrikeColumn ? kMiddleWeight * unit : unit;
  return {left, RowTop(row), span, RowHeight(row)};
}

std::optional<OptionChainTable::Cell> OptionChainTable::CellAt(QPointF point) const {
  if (point.x() < 0 || point.x() >= width() || point.y() < RowTop(HeaderRows)) return std::nullopt;
  // The check above keeps this difference from being negative, so the cast rounds down to the row
  // that holds the point. Points below the last row are caught by the index test.
  const int row = HeaderRows + static_cast<int>((point.y() - RowTop(HeaderRows)) / row_height_);
  const size_t index = static_cast<size_t>(row - HeaderRows);
  if (index >= rows_.size()) return std::nullopt;
  for (int grid_column = 0; grid_column < Columns; ++grid_column) {
    const QRectF cell = CellRect(row, grid_column);
    // Left edges are inclusive and right edges exclusive, so a point on a shared border belongs to
    // the cell on its right.
    if (point.x() < cell.left() || point.x() >= cell.right()) continue;
    if (grid_column == StrikeColumn) return std::nullopt;
    const bool is_call = grid_column < StrikeColumn;
    // The inverse of GridColumn: on the put side grid column 7 becomes side column 5, and 12
    // becomes 0.
    return Cell{rows_[index].Strike, is_call ? grid_column : 12 - grid_column, is_call};
  }
  return std::nullopt;
}

void OptionChainTable::Render(QPainter& painter, double width) const {
  if (rows_.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, width, TotalHeight()), kCornerRadius, kCornerRadius);
  // Rounds the outer corners of the bands, which are filled as plain rectangles. The save and
  // restore around the drawing keep the clip from leaking to the caller.
  painter.setClipPath(clip);
  painter.setPen(Qt::NoPen);

  // Uniting the two end cells covers the columns between them as well.
  const auto span = [&](int row, int first, int last) {
    return CellRect(row, first).united(CellRect(row, last));
  };
  const auto text = [&](const QRectF& rect, const QString& value, const QFont& font,
                        const QColor& colour, Qt::Alignment alignment) {
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, static_cast<int>(alignment | Qt::AlignVCenter), value);
  };

  // The title row.
  const QRectF calls = span(0, 0, 5);
  const QRectF puts = span(0, 7, 12);
  painter.fillRect(calls, Palette::CallsTitleBand);
  painter.fillRect(puts, Palette::PutsTitleBand);
  painter.fillRect(CellRect(0, StrikeColumn), Palette::StrikeBand);
  text(calls, QStringLiteral("CALLS"), title_font_, Palette::Call, Qt::AlignHCenter);
  text(puts, QStringLiteral("PUTS"), title_font_, Palette::Put, Qt::AlignHCenter);
  text(CellRect(0, StrikeColumn), symbol_, symbol_font_, Palette::Secondary, Qt::AlignHCenter);

  // The header row.
  painter.fillRect(span(1, 0, 12), Palette::HeaderBand);
  for (int column = 0; column < OptionChainCells::SideColumns; ++column) {
    const QString& header = OptionChainCells::Headers()[static_cast<size_t>(column)];
    const QColor colour = OptionChainCells::TitleColour(column);
    for (const bool is_call : {true, false}) {
      text(Inside(CellRect(1, GridColumn(column, is_call))), header, header_font_, colour,
           Qt::AlignRight);
    }
  }
  text(CellRect(1, StrikeColumn), QStringLiteral("STRIKE"), header_font_, Palette::Strike,
       Qt::AlignHCenter);

  for (size_t index = 0; index < rows_.size(); ++index) {
    const RowView& view = rows_[index];
    const int row = HeaderRows + static_cast<int>(index);
    painter.fillRect(span(row, 0, 5),
                     view.CallInTheMoney ? Palette::CallInTheMoneyBand : Palette::CallBand);
    painter.fillRect(span(row, 7, 12),
                     view.PutInTheMoney ? Palette::PutInTheMoneyBand : Palette::PutBand);
    painter.fillRect(CellRect(row, StrikeColumn), Palette::StrikeBand);
    for (int column = 0; column < OptionChainCells::SideColumns; ++column) {
      DrawQuoteCell(painter, row, view, column, true);
      DrawQuoteCell(painter, row, view, column, false);
    }
    text(CellRect(row, StrikeColumn), view.StrikeText, strike_font_, Palette::Strike,
         Qt::AlignHCenter);
    // Drawn after the row's cells so that hover and selection fills do not cover it. The inset of
    // 0.75 is half the pen width and keeps the stroke inside the row.
    if (view.AtTheMoney) {
      painter.setPen(QPen(Palette::Strike, 1.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(span(row, 0, 12).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
      painter.setPen(Qt::NoPen);
    }
  }
  painter.restore();
}

void OptionChainTable::DrawQuoteCell(QPainter& painter, int row, const RowView& view, int column,
                                     bool is_call) const {
  const QRectF cell = CellRect(row, GridColumn(column, is_call));
  const QString& value = (is_call ? view.Call : view.Put)[static_cast<size_t>(column)];
  const bool selected = IsSelected(view.Strike, is_call, column);
  // An empty hover equals no cell. Strike, side and column must all match, so the same strike's
  // cell on the other side stays plain.
  const bool hovered = hover_ == Cell{view.Strike, column, is_call};
  const QColor selection = is_call ? Palette::CallSelection : Palette::PutSelection;
  // Hover and selection share one fill; the frame and the bold text tell a selected cell apart.
  if (selected || hovered) painter.fillRect(cell, selection);
  if (selected) {
    painter.setPen(QPen(Palette::SelectionFrame, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.adjusted(1, 1, -1, -1));
  }
  painter.setPen(selected ? Palette::Value : OptionChainCells::ValueColour(column, value));
  DrawCached(painter, Inside(cell), value, selected);
  painter.setPen(Qt::NoPen);
}

void OptionChainTable::DrawCached(QPainter& painter, const QRectF& rect, const QString& text,
                                  bool bold) const {
  // A layout is prepared for one font, so the same text needs separate entries for plain and bold.
  QHash<QString, QStaticText>& cache = bold ? bold_texts_ : plain_texts_;
  // Quotes keep moving; a bound keeps the texts of old prices from piling up.
  if (cache.size() > kMaxCachedTexts) cache.clear();
  auto found = cache.find(text);
  if (found == cache.end()) {
    QStaticText layout(text);
    // Keeps Qt from guessing whether the text is rich text.
    layout.setTextFormat(Qt::PlainText);
    layout.prepare(QTransform(), bold ? selected_font_ : value_font_);
    found = cache.insert(text, layout);
  }
  // Must be the font the layout was prepared with, otherwise the cached layout would not fit and
  // would be computed again.
  painter.setFont(bold ? selected_font_ : value_font_);
  const QSizeF size = found->size();
  painter.drawStaticText(
      QPointF(rect.right() - size.width(), rect.center().y() - size.height() / 2), *found);
}

void OptionChainTable::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter, width());
}

void OptionChainTable::SetHover(std::optional<Cell> hover) {
  // Moves within one cell end here, so they cause no repaint.
  if (hover == hover_) return;
  hover_ = hover;
  setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void OptionChainTable::mouseMoveEvent(QMouseEvent* event) {
  SetHover(CellAt(event->position()));
  QWidget::mouseMoveEvent(event);
}

void OptionChainTable::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (const std::optional<Cell> cell = CellAt(event->position())) {
      emit CellPressed(cell->Strike, cell->IsCall, cell->Column);
      return;
    }
  }
  // Other buttons, and presses on the headers, the strikes or empty space, get the default
  // handling.
  QWidget::mousePressEvent(event);
}

void OptionChainTable::leaveEvent(QEvent* event) {
  SetHover(std::nullopt);
  QWidget::leaveEvent(event);
}

void OptionChainTable::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // The heights come first because updateGeometry makes the layout ask for the size hints again.
    // The caches go because their layouts were made with the old fonts.
    MeasureRows();
    plain_texts_.clear();
    bold_texts_.clear();
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

}  // namespace vc::app
