#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QGridLayout;

namespace vc::app {

// A table of the greeks window: one text per cell, columns as wide as their weights share out,
// the first columns read from the left and the others from the right, a muted header row and
// body rows coloured cell by cell.
class GreeksTable : public QWidget {
  Q_OBJECT

 public:
  static inline const QColor HeaderColour{QRgb{0x8b95a5}};

  GreeksTable(const std::vector<double>& weights, int left_columns, QWidget* parent = nullptr);

  void AddHeader(const QStringList& cells);
  // One colour per cell; the suffix goes after the first cell's text.
  void AddRow(const QStringList& cells, const std::vector<QColor>& colours,
              const QString& suffix = {});

 private:
  void AddCells(const QStringList& cells, const std::vector<QColor>& colours, double size,
                int weight);

  QGridLayout* grid_;
  int left_columns_;
  int rows_ = 0;
};

}  // namespace vc::app
