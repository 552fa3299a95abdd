#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace vc::app {

class LeftPanelColumnWidths;

// How one column of a table sizes: "*" takes the remaining width, "Auto" sizes to its widest
// cell, a number is a width in pixels.
struct GridColumn {
  enum class Kind { Star, Auto, Pixels };
  Kind Length = Kind::Star;
  int Pixels = 0;

  bool operator==(const GridColumn&) const = default;
};

// Parses a comma-separated column list such as "*,Auto,120".
std::vector<GridColumn> ParseGridColumns(const QString& text);

// One line of a left-panel table: cells placed side by side in columns that every row of the table
// shares. A column given a width in pixels keeps it; an automatic one takes its widest cell here.
class AlignedGrid : public QWidget {
  Q_OBJECT

 public:
  // Registers the grid with the widths, which also give it the user's column widths.
  AlignedGrid(const QString& text, LeftPanelColumnWidths& widths, QWidget* parent = nullptr);

  int ColumnCount() const { return static_cast<int>(specified_.size()); }
  // The column as specified, whatever width it was given since.
  const GridColumn& SpecifiedColumn(int column) const { return specified_[column]; }
  // The width in pixels the column was given, if any.
  std::optional<int> ColumnPixels(int column) const;
  void SetColumnPixels(int column, int pixels);
  // The width the column got at the last layout.
  int RenderedWidth(int column) const;

  void AddCell(QWidget* cell, int column);
  std::vector<QWidget*> CellsIn(int column) const;
  // A widget laid over the right edge of the column, over the whole height (a resize grip).
  void AddEdgeWidget(QWidget* widget, int column);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Placed {
    QWidget* Widget;
    int Column;
  };

  std::vector<int> Widths(int total_width) const;
  int HeightFor(const std::vector<int>& widths) const;
  void Arrange();
  void Relayout();

  std::vector<GridColumn> specified_;
  std::vector<std::optional<int>> pixels_;
  std::vector<Placed> cells_;
  std::vector<Placed> edges_;
  std::vector<int> rendered_;
};

}  // namespace vc::app
