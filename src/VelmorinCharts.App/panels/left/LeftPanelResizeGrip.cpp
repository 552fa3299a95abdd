/*
 * Turns a left-button drag into a column width: the press records a starting point, each move sets
 * a width relative to it, and the release ends the drag. Meanwhile the shared dragging flag holds
 * off refills.
 */
#include "VelmorinCharts.App/panels/left/LeftPanelResizeGrip.h"

#include <QMouseEvent>
#include <cmath>

#include "VelmorinCharts.App/panels/left/AlignedGrid.h"
#include "VelmorinCharts.App/panels/left/LeftPanelColumnWidths.h"

namespace vc::app {

LeftPanelResizeGrip::LeftPanelResizeGrip(AlignedGrid* header_grid, int column,
                                         LeftPanelColumnWidths& widths)
    : grid_(header_grid), column_(column), widths_(widths) {
  setFixedWidth(Width);
  setCursor(Qt::SizeHorCursor);
  // Transparent but still the target of the pointer.
  setAttribute(Qt::WA_NoSystemBackground);
  header_grid->AddEdgeWidget(this, column);
}

void LeftPanelResizeGrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !grid_) {
    QWidget::mousePressEvent(event);
    return;
  }
  widths_.SetDragging(true);
  pressed_ = true;
  // Measured on the grid, because the grip itself moves with the column's edge.
  start_x_ = mapTo(grid_, event->position()).x();
  start_width_ = grid_->RenderedWidth(column_);
  event->accept();
}

void LeftPanelResizeGrip::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !grid_) return;
  const double x = mapTo(grid_, event->position()).x();
  // Pressed at 120 with width 80, a move to 95.4 gives 80 - 25 = 55.
  widths_.Set(column_, start_width_ + static_cast<int>(std::lround(x - start_x_)));
  event->accept();
}

void LeftPanelResizeGrip::mouseReleaseEvent(QMouseEvent* event) {
  // grid_ is not tested: the flag must be cleared even if the grid has gone.
  if (!pressed_) return;
  pressed_ = false;
  widths_.SetDragging(false);
  event->accept();
}

}  // namespace vc::app
