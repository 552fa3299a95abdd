#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace vc::app {

// Sizes are device-independent pixels at 96 per inch; fonts take them as points so that
// fractional sizes such as 11.5 survive.
QFont KitFont(double pixel_size, int weight = QFont::Normal);

// A colour as a style-sheet value.
QString CssColour(const QColor& colour);

// Sets the text colour of a widget so that it wins over the application's style sheet.
void SetTextColour(QWidget* widget, const QColor& colour);

// A label in the kit's look. A pixel size of 0 keeps the theme's font size.
QLabel* KitLabel(const QString& text, double pixel_size, const QColor& colour,
                 int weight = QFont::Normal, bool wrap = false, QWidget* parent = nullptr);

// A wrapping label that asks for its one-line width up to its maximum width, so a maximum width
// caps the text instead of the whole column it sits in (lay it out with a horizontal alignment).
class CappedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;
  QSize sizeHint() const override;
  // Layouts ask at the width of their column, which may pass the width the label takes.
  int heightForWidth(int width) const override;

 private:
  int HintWidth() const;
};

}  // namespace vc::app
