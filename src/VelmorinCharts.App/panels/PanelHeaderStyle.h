#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>

namespace vc::app {

// The shared look of the side panels' header bars, column titles and tab strips.
class PanelHeaderStyle {
 public:
  static inline const QColor HeaderBackground{QRgb{0x30363d}};
  static inline const QColor HeaderLine{QRgb{0x484f58}};

  // The content on the header background above a 1-pixel header line.
  static QWidget* Bar(QWidget* content);
  // A bold white column title, 6 px from the sides and 4 from top and bottom.
  static QLabel* Title(const QString& text, Qt::Alignment alignment);
  // A header-coloured strip that lays its widgets out left to right and wraps them to further
  // lines instead of scrolling them; add the widgets to its layout.
  static QWidget* TabStrip();
  // The content below a 1-pixel header line that separates it from a tab strip.
  static QWidget* BelowTabStrip(QWidget* content);
};

// A widget that fills its background (when it has one) and draws a 1-pixel line along its top or
// bottom edge, around one child that keeps clear of the line.
class HeaderFrame : public QWidget {
  Q_OBJECT

 public:
  enum class LineEdge { Top, Bottom };

  HeaderFrame(QWidget* content, std::optional<QColor> background, LineEdge line_edge);

  const std::optional<QColor>& Background() const { return background_; }
  LineEdge Edge() const { return line_edge_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> background_;
  LineEdge line_edge_;
};

}  // namespace vc::app
