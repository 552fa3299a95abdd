#include "VelmorinCharts.App/dialogs/KitText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace vc::app {

QFont KitFont(double pixel_size, int weight) {
  QFont font = QApplication::font();
  if (pixel_size > 0) font.setPointSizeF(pixel_size * 72.0 / 96.0);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

QString CssColour(const QColor& colour) {
  if (colour.alpha() == 255) return colour.name();
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alpha());
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  widget->setStyleSheet(QStringLiteral("color: %1;").arg(CssColour(colour)));
}

QLabel* KitLabel(const QString& text, double pixel_size, const QColor& colour, int weight,
                 bool wrap, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(KitFont(pixel_size, weight));
  label->setWordWrap(wrap);
  SetTextColour(label, colour);
  return label;
}

int CappedLabel::HintWidth() const {
  const QMargins margins = contentsMargins();
  // The exact advance rounded up: a width rounded down can wrap the last word of the line.
  const int one_line =
      static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) +
      margins.left() + margins.right() + 2 * margin();
  return std::min(maximumWidth(), std::max(one_line, minimumWidth()));
}

QSize CappedLabel::sizeHint() const {
  const int width = HintWidth();
  return {width, QLabel::heightForWidth(width)};
}

int CappedLabel::heightForWidth(int width) const {
  // Laid out with a horizontal alignment, the label takes no more than its hint's width, so its
  // lines are those of that width even in a wider column.
  return QLabel::heightForWidth(std::min(width, HintWidth()));
}

}  // namespace vc::app
