/*
 * Keeps the separate grids of one table lined up. A dragged width is stored by column index and
 * pushed to the registered grids, and a grid registered later receives the stored widths at once.
 * Align measures the remaining automatic columns afresh and stores nothing, so a later drag still
 * takes over.
 */
#include "VelmorinCharts.App/panels/left/LeftPanelColumnWidths.h"

#include <QLayout>
#include <algorithm>

#include "VelmorinCharts.App/panels/left/AlignedGrid.h"

namespace vc::app {

void LeftPanelColumnWidths::Register(AlignedGrid* grid) {
  Prune();
  for (const auto& [column, width] : widths_) {
    if (column < grid->ColumnCount()) grid->SetColumnPixels(column, width);
  }
  grids_.emplace_back(grid);
}

void LeftPanelColumnWidths::Set(int column, int width) {
  // Dragging far to the left can ask for a width of -5; 30 is stored and shown instead.
  const int kept = std::max(MinimumWidth, width);
  widths_[column] = kept;
  Prune();
  for (const auto& grid : grids_) {
    if (column < grid->ColumnCount()) grid->SetColumnPixels(column, kept);
  }
}

void LeftPanelColumnWidths::Prune() {
  std::erase_if(grids_, [](const QPointer<AlignedGrid>& grid) { return grid.isNull(); });
}

void LeftPanelColumnWidths::Align(QWidget* panel) {
  // Only widgets still in the layout are searched, so cleared rows awaiting deletion are not
  // measured.
  std::vector<AlignedGrid*> grids;
  if (QLayout* layout = panel->layout()) {
    for (int i = 0; i < layout->count(); ++i) {
      QWidget* child = layout->itemAt(i)->widget();
      if (!child) continue;
      for (AlignedGrid* grid : child->findChildren<AlignedGrid*>()) grids.push_back(grid);
    }
  }
  if (grids.empty()) return;
  for (int column = 0; column < grids.front()->ColumnCount(); ++column) {
    if (widths_.contains(column) ||
        grids.front()->SpecifiedColumn(column).Length != GridColumn::Kind::Auto) {
      continue;
    }
    // Cells hinting 40, 72 and 55 pixels give 72 in every grid.
    int widest = 0;
    for (const AlignedGrid* grid : grids) {
      for (const QWidget* cell : grid->CellsIn(column)) {
        widest = std::max(widest, cell->sizeHint().width());
      }
    }
    for (AlignedGrid* grid : grids) {
      if (column < grid->ColumnCount()) grid->SetColumnPixels(column, widest);
    }
  }
}

}  // namespace vc::app
