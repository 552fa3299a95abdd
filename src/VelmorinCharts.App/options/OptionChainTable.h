#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "VelmorinCharts.App/options/OptionChainCells.h"
#include "core/options/OptionChainState.h"

class QPainter;

namespace vc::app {

// The calls and puts of a chain around the money, drawn as one widget: 13 columns (the call side
// Δ, IV, OI, Vol, Bid, Ask, then the strike, then the put side mirrored so that both sides' bids
// and asks sit next to the strike), a title row, a header row and one row per strike. A chain is
// redrawn twice a second, so the table keeps one widget and formats a state's texts once; hover
// and selection only repaint. Bands mark the in-the-money side of each row, a gold frame the
// at-the-money row, and the bid and ask cells of the strategy's legs are selected. UI thread
// only.
class OptionChainTable : public QWidget {
  Q_OBJECT

 public:
  static constexpr int Columns = 13;
  static constexpr int StrikeColumn = 6;
  static constexpr int HeaderRows = 2;

  // The sign of the quantity of the strategy's leg at a strike on one side, 0 without one.
  using LegSign = std::function<int(double strike, bool is_call)>;

  // A quote cell: its strike, its side and its column within the side (0 to 5).
  struct Cell {
    double Strike = 0;
    int Column = 0;
    bool IsCall = true;

    bool operator==(const Cell& other) const = default;
  };

  // One strike as it is drawn.
  struct RowView {
    double Strike = 0;
    QString StrikeText;
    OptionChainCells::SideTexts Call;
    OptionChainCells::SideTexts Put;
    bool CallInTheMoney = false;
    bool PutInTheMoney = false;
    bool AtTheMoney = false;
  };

  explicit OptionChainTable(QWidget* parent = nullptr);

  void SetLegSign(LegSign leg_sign);
  // Takes the state's rows and symbol and repaints.
  void SetState(const core::OptionChainState& state);

  const std::vector<RowView>& Rows() const { return rows_; }
  const QString& Symbol() const { return symbol_; }
  // Only bid and ask cells can be: the bid of a sold leg, the ask of a bought one.
  bool IsSelected(double strike, bool is_call, int column) const;
  const std::optional<Cell>& Hover() const { return hover_; }
  // The quote cell under a point, none elsewhere.
  std::optional<Cell> CellAt(QPointF point) const;
  // The place of a grid cell: row 0 is the title row, 1 the header row, 2 on the strikes.
  QRectF CellRect(int row, int grid_column) const;
  // The grid column of a side's column.
  static int GridColumn(int column, bool is_call) { return is_call ? column : 12 - column; }
  // Draws the whole table for a widget of this width.
  void Render(QPainter& painter, double width) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void CellPressed(double strike, bool is_call, int column);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void MeasureRows();
  int TotalHeight() const;
  double RowTop(int row) const;
  double RowHeight(int row) const;
  void SetHover(std::optional<Cell> hover);
  void DrawQuoteCell(QPainter& painter, int row, const RowView& view, int column,
                     bool is_call) const;
  // Draws a text right-aligned and centred vertically in the cell, its layout kept for the
  // next frames: most cells read the same from one publication to the next.
  void DrawCached(QPainter& painter, const QRectF& rect, const QString& text, bool bold) const;

  LegSign leg_sign_;
  std::vector<RowView> rows_;
  QString symbol_;
  std::optional<Cell> hover_;

  QFont title_font_;
  QFont header_font_;
  QFont value_font_;
  QFont selected_font_;
  QFont strike_font_;
  QFont symbol_font_;
  mutable QHash<QString, QStaticText> plain_texts_;
  mutable QHash<QString, QStaticText> bold_texts_;
  double title_height_ = 0;
  double header_height_ = 0;
  double row_height_ = 0;
};

}  // namespace vc::app
