#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

namespace vc::app {

class AlignedGrid;

// The column widths of one left-panel table: those the user dragged, kept for the panel's life,
// and the grids (header and rows) that show them. Rows are rebuilt on every refill, so the grids
// are held weakly and dropped once gone.
class LeftPanelColumnWidths {
 public:
  static constexpr int MinimumWidth = 30;

  // Gives the grid the user's widths and keeps a weak reference to it.
  void Register(AlignedGrid* grid);
  // The user's width for the column, at least MinimumWidth, for every live grid.
  void Set(int column, int width);
  // Gives every automatic column the user has not set the width of its widest cell across the
  // header and rows of the panel.
  void Align(QWidget* panel);

  const std::map<int, int>& Widths() const { return widths_; }
  // How many grids are referenced (live ones after every add or width change).
  size_t GridCount() const { return grids_.size(); }
  bool Dragging() const { return dragging_; }
  void SetDragging(bool dragging) { dragging_ = dragging; }

 private:
  void Prune();

  std::map<int, int> widths_;
  std::vector<QPointer<AlignedGrid>> grids_;
  bool dragging_ = false;
};

}  // namespace vc::app
