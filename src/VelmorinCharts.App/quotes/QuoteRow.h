#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

#include "VelmorinCharts.App/quotes/Sparkline.h"

namespace vc::app {

// One row of the watch list: symbol, day line, price and change, over an optional background
// with one edge line. It hands its pointer events to the list through the handler.
class QuoteRow : public QWidget {
  Q_OBJECT

 public:
  enum class Phase { Press, Move, Release };
  enum class EdgeSide { Top, Bottom };
  using PointerHandler = std::function<void(QuoteRow& row, Phase phase, const QPointF& position)>;

  static inline const QColor Separator = QColor::fromRgba(0x22ffffff);

  QuoteRow(int index, QLabel* symbol, Sparkline* day_line, QLabel* price, QLabel* change,
           PointerHandler handler);

  int Index() const { return index_; }
  QLabel* Symbol() const { return symbol_; }
  Sparkline* DayLine() const { return day_line_; }
  // The day line with its side margins, in row coordinates.
  QRect DayLineArea() const;
  QLabel* Price() const { return price_; }
  QLabel* Change() const { return change_; }

  const std::optional<QColor>& Background() const { return background_; }
  void SetBackground(std::optional<QColor> background);
  const QColor& EdgeColour() const { return edge_colour_; }
  int EdgeWidth() const { return edge_width_; }
  EdgeSide Edge() const { return edge_side_; }
  void SetEdge(const QColor& colour, int width, EdgeSide side);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int index_;
  QLabel* symbol_;
  Sparkline* day_line_;
  QWidget* day_line_box_;
  QLabel* price_;
  QLabel* change_;
  PointerHandler handler_;
  std::optional<QColor> background_;
  QColor edge_colour_ = Separator;
  int edge_width_ = 1;
  EdgeSide edge_side_ = EdgeSide::Bottom;
};

}  // namespace vc::app
