/*
 * Lays out text cells in a grid whose column widths come from weights. The constructor fixes the
 * columns; AddHeader and AddRow differ in size, weight and colours and both end in AddCells, which
 * fills the next grid row. Rows appear in call order, so the header has to be added first.
 */
#include "VelmorinCharts.App/options/GreeksTable.h"

#include <QGridLayout>
#include <QLabel>
#include <cmath>

#include "VelmorinCharts.App/dialogs/KitText.h"

namespace vc::app {

namespace {

constexpr double kHeaderSize = 12;
constexpr double kBodySize = 13;
// Weights become integer stretch factors with this resolution.
constexpr double kStretchPerWeight = 100;

}  // namespace

GreeksTable::GreeksTable(const std::vector<double>& weights, int left_columns, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)), left_columns_(left_columns) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(12);
  grid_->setVerticalSpacing(4);
  for (size_t column = 0; column < weights.size(); ++column) {
    // Layout stretch factors are integers: weights 0.6 and 1.2 become 60 and 120, which makes the
    // second column twice as wide.
    grid_->setColumnStretch(static_cast<int>(column),
                            static_cast<int>(std::lround(weights[column] * kStretchPerWeight)));
  }
}

void GreeksTable::AddHeader(const QStringList& cells) {
  AddCells(cells, std::vector<QColor>(static_cast<size_t>(cells.size()), HeaderColour), kHeaderSize,
           QFont::DemiBold);
}

void GreeksTable::AddRow(const QStringList& cells, const std::vector<QColor>& colours,
                         const QString& suffix) {
  QStringList texts = cells;
  // An empty list has no first cell to take the suffix.
  if (!texts.isEmpty()) texts.front() += suffix;
  AddCells(texts, colours, kBodySize, QFont::Normal);
}

void GreeksTable::AddCells(const QStringList& cells, const std::vector<QColor>& colours,
                           double size, int weight) {
  for (int column = 0; column < cells.size(); ++column) {
    // A colour list shorter than the cells is allowed; the cells past its end are white.
    const QColor colour = static_cast<size_t>(column) < colours.size()
                              ? colours[static_cast<size_t>(column)]
                              : QColor(Qt::white);
    QLabel* cell = KitLabel(cells[column], size, colour, weight);
    // The weights alone share the width out, whatever the texts.
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const Qt::Alignment side = column < left_columns_ ? Qt::AlignLeft : Qt::AlignRight;
    cell->setAlignment(side | Qt::AlignVCenter);
    // The grid hands the label to this widget, which then owns and deletes it.
    grid_->addWidget(cell, rows_, column);
  }
  ++rows_;
}

}  // namespace vc::app
