#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>
#include <optional>
#include <vector>

namespace vc::app {

// A small line of the day's prices, spaced by index (a gap in the samples does not show), with
// the previous close as a dashed reference. Takes no pointer input.
class Sparkline : public QWidget {
  Q_OBJECT

 public:
  static constexpr int Width = 72;
  static constexpr int Height = 22;
  static inline const QColor ReferenceColour{QRgb{0x8b949e}};

  Sparkline(std::vector<double> prices, const QColor& line, std::optional<double> previous_close,
            QWidget* parent = nullptr);

  const std::vector<double>& Prices() const { return prices_; }
  const QColor& LineColour() const { return line_; }
  // Kept only when above 0.
  const std::optional<double>& PreviousClose() const { return previous_close_; }

  // Draws the line in a Width x Height box at the painter's origin; nothing below two prices.
  static void Paint(QPainter& painter, const std::vector<double>& prices, const QColor& line,
                    const std::optional<double>& previous_close);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<double> prices_;
  QColor line_;
  std::optional<double> previous_close_;
};

}  // namespace vc::app
