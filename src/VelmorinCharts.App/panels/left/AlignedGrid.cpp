/*
 * Lays out one table line by hand, without a Qt layout. A column text becomes sizing rules;
 * Widths() turns these, the cells' size hints and any pixel overrides into column widths. The size
 * hints, heightForWidth() and the placement in Arrange() all go through Widths(), so the height
 * asked for fits the columns drawn. Changes to cells or overrides run Relayout(), which announces
 * new hints and places at once, while a resize just places.
 */
#include "VelmorinCharts.App/panels/left/AlignedGrid.h"

#include <QEvent>
#include <algorithm>

#include "VelmorinCharts.App/panels/left/LeftPanelColumnWidths.h"

namespace vc::app {

// Case and spaces do not matter, and whatever is neither "Auto" nor a number from 0 up becomes a
// star. " auto ,*,62.5" gives Auto, Star and 63 pixels. An empty text still splits into one empty
// part, so the result has at least one column.
std::vector<GridColumn> ParseGridColumns(const QString& text) {
  std::vector<GridColumn> columns;
  for (const QString& part : text.split(QLatin1Char(','))) {
    const QString length = part.trimmed();
    if (length.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0) {
      columns.push_back({GridColumn::Kind::Auto, 0});
      continue;
    }
    bool is_number = false;
    const double pixels = length.toDouble(&is_number);
    if (is_number && pixels >= 0) {
      columns.push_back({GridColumn::Kind::Pixels, static_cast<int>(pixels + 0.5)});
    } else {
      columns.push_back({GridColumn::Kind::Star, 0});
    }
  }
  return columns;
}

AlignedGrid::AlignedGrid(const QString& text, LeftPanelColumnWidths& widths, QWidget* parent)
    : QWidget(parent), specified_(ParseGridColumns(text)) {
  // An empty entry means the column still sizes by its rule. Specified pixel widths are copied in,
  // so Widths() treats them like widths given later.
  pixels_.resize(specified_.size());
  rendered_.assign(specified_.size(), 0);
  for (size_t c = 0; c < specified_.size(); ++c) {
    if (specified_[c].Length == GridColumn::Kind::Pixels) pixels_[c] = specified_[c].Pixels;
  }
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Comes last, when the column vectors have their final size and can take widths through
  // SetColumnPixels().
  widths.Register(this);
}

std::optional<int> AlignedGrid::ColumnPixels(int column) const {
  if (column < 0 || column >= ColumnCount()) return std::nullopt;
  return pixels_[column];
}

// An empty entry equals no number, so a first width is stored even if it matches the drawn one.
// Repeating a width costs no layout.
void AlignedGrid::SetColumnPixels(int column, int pixels) {
  if (column < 0 || column >= ColumnCount() || pixels_[column] == pixels) return;
  pixels_[column] = pixels;
  Relayout();
}

int AlignedGrid::RenderedWidth(int column) const {
  return column >= 0 && column < ColumnCount() ? rendered_[column] : 0;
}

// The column is clamped because HeightFor() and Arrange() index with it unchecked: with six
// columns, 9 becomes 5 and -1 becomes 0. Setting a parent hides a widget, hence the show().
void AlignedGrid::AddCell(QWidget* cell, int column) {
  cell->setParent(this);
  cells_.push_back({cell, std::clamp(column, 0, std::max(0, ColumnCount() - 1))});
  cell->show();
  Relayout();
}

std::vector<QWidget*> AlignedGrid::CellsIn(int column) const {
  std::vector<QWidget*> cells;
  for (const Placed& placed : cells_) {
    if (placed.Column == column) cells.push_back(placed.Widget);
  }
  return cells;
}

// Edge widgets count in no size hint, so placing them is enough. The column is kept as given;
// Arrange() skips one out of range.
void AlignedGrid::AddEdgeWidget(QWidget* widget, int column) {
  widget->setParent(this);
  edges_.push_back({widget, column});
  widget->show();
  Arrange();
}

// Overrides win over the rule, then Auto columns take their widest cell, then stars share the
// rest. For "Auto,*,100,*" with a 60 pixel cell and 361 in total, 201 remain and the stars get 100
// and 101. If the fixed columns exceed the total, stars get 0 and nothing else shrinks.
std::vector<int> AlignedGrid::Widths(int total_width) const {
  std::vector<int> widths(specified_.size(), 0);
  int fixed = 0;
  int stars = 0;
  for (size_t c = 0; c < specified_.size(); ++c) {
    if (pixels_[c]) {
      widths[c] = *pixels_[c];
    } else if (specified_[c].Length == GridColumn::Kind::Auto) {
      for (const Placed& placed : cells_) {
        // isHidden() rather than isVisible(): cells of a grid not yet on screen are not visible,
        // but must be measured.
        if (placed.Column == static_cast<int>(c) && !placed.Widget->isHidden()) {
          widths[c] = std::max(widths[c], placed.Widget->sizeHint().width());
        }
      }
    } else {
      ++stars;
      continue;
    }
    fixed += widths[c];
  }
  if (stars > 0) {
    const int remaining = std::max(0, total_width - fixed);
    int given = 0;
    int seen = 0;
    for (size_t c = 0; c < specified_.size(); ++c) {
      if (pixels_[c] || specified_[c].Length != GridColumn::Kind::Star) continue;
      ++seen;
      // The last star column takes the rounding rest.
      widths[c] = seen == stars ? remaining - given : remaining / stars;
      given += widths[c];
    }
  }
  return widths;
}

int AlignedGrid::HeightFor(const std::vector<int>& widths) const {
  int height = 0;
  for (const Placed& placed : cells_) {
    if (placed.Widget->isHidden()) continue;
    const QWidget* cell = placed.Widget;
    const int cell_height = cell->hasHeightForWidth() ? cell->heightForWidth(widths[placed.Column])
                                                      : cell->sizeHint().height();
    height = std::max(height, cell_height);
  }
  return height;
}

// Widths(0) leaves stars at 0, so the first unhidden cell of a star column stands in for its
// width. With an Auto cell of 40 and a star cell of 90 the hint is 130 wide, and its height is
// measured at that width.
QSize AlignedGrid::sizeHint() const {
  const std::vector<int> widths = Widths(0);
  int width = 0;
  for (size_t c = 0; c < widths.size(); ++c) {
    if (specified_[c].Length == GridColumn::Kind::Star && !pixels_[c]) {
      for (const Placed& placed : cells_) {
        if (placed.Column == static_cast<int>(c) && !placed.Widget->isHidden()) {
          width += placed.Widget->sizeHint().width();
          break;
        }
      }
    } else {
      width += widths[c];
    }
  }
  return {width, HeightFor(Widths(width))};
}

// Star columns count as 0 here, so the line may be squeezed until they vanish.
QSize AlignedGrid::minimumSizeHint() const {
  int width = 0;
  for (int w : Widths(0)) width += w;
  return {width, HeightFor(Widths(width))};
}

int AlignedGrid::heightForWidth(int width) const { return HeightFor(Widths(width)); }

void AlignedGrid::resizeEvent(QResizeEvent*) { Arrange(); }

bool AlignedGrid::event(QEvent* event) {
  // A cell whose text or font changed asks for another layout.
  if (event->type() == QEvent::LayoutRequest) Relayout();
  return QWidget::event(event);
}

// updateGeometry() just notifies the parent layout. If the outer size stays the same no resize
// follows, so the cells are placed here as well.
void AlignedGrid::Relayout() {
  updateGeometry();
  Arrange();
}

void AlignedGrid::Arrange() {
  rendered_ = Widths(width());
  std::vector<int> lefts(rendered_.size(), 0);
  for (size_t c = 1; c < rendered_.size(); ++c) lefts[c] = lefts[c - 1] + rendered_[c - 1];
  for (const Placed& placed : cells_) {
    placed.Widget->setGeometry(lefts[placed.Column], 0, rendered_[placed.Column], height());
  }
  // Drawn inside the column's right end: a 6 pixel grip on a column from 60 to 160 starts at 154.
  // Raised on each pass, since cells added later would otherwise cover it.
  for (const Placed& edge : edges_) {
    if (edge.Column < 0 || edge.Column >= ColumnCount()) continue;
    const int edge_width = edge.Widget->width();
    edge.Widget->setGeometry(lefts[edge.Column] + rendered_[edge.Column] - edge_width, 0,
                             edge_width, height());
    edge.Widget->raise();
  }
}

}  // namespace vc::app
