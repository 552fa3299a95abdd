#pragma once

#include <QPointer>
#include <QWidget>

namespace vc::app {

class AlignedGrid;
class LeftPanelColumnWidths;

// The 7-pixel strip at the right edge of a column title: dragging it sets the column's width for
// the whole table, and the table is not rebuilt while the drag lasts.
class LeftPanelResizeGrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int Width = 7;

  // The grip places itself on the header grid.
  LeftPanelResizeGrip(AlignedGrid* header_grid, int column, LeftPanelColumnWidths& widths);

  int Column() const { return column_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointer<AlignedGrid> grid_;
  int column_;
  LeftPanelColumnWidths& widths_;
  bool pressed_ = false;
  double start_x_ = 0;
  int start_width_ = 0;
};

}  // namespace vc::app
