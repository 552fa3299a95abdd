/*
 * Supplies DialogKit's colour parsing and mixing, background fill, icon creation and dialog height
 * limit. Brush relies on Color for validation, and MaxDialogHeight gathers the screen's figures
 * and leaves the arithmetic to MaxDialogHeightFor.
 */
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/dialogs/PathIcon.h"

namespace vc::app {

namespace {

bool IsHexDigits(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  });
}

int MixChannel(int a, int b, double t) {
  // The cast drops the fraction: 47 over 27 at 0.28 is 32.6 and gives 32. The clamp matters when t
  // lies outside 0 to 1.
  return std::clamp(static_cast<int>(b + (a - b) * t), 0, 255);
}

}  // namespace

QColor DialogKit::Color(QStringView text) {
  // The lengths include the hash, so the short form #fff is refused although Qt itself would parse
  // it.
  const bool hex = text.startsWith(u'#') && (text.size() == 7 || text.size() == 9) &&
                   IsHexDigits(text.sliced(1));
  const bool named = !text.startsWith(u'#') && QColor::isValidColorName(text);
  if (!hex && !named) {
    throw std::invalid_argument("Color no válido: \"" + text.toString().toStdString() + "\"");
  }
  return QColor::fromString(text);
}

QBrush DialogKit::Brush(QStringView text) { return QBrush(Color(text), Qt::SolidPattern); }

QColor DialogKit::Mix(const QColor& a, const QColor& b, double t) {
  return QColor(MixChannel(a.red(), b.red(), t), MixChannel(a.green(), b.green(), t),
                MixChannel(a.blue(), b.blue(), t), 255);
}

void DialogKit::FillBackground(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
  // Without auto-fill a child widget would not paint its Window colour.
  widget->setAutoFillBackground(true);
}

QWidget* DialogKit::Icon(const QString& path_data, const QBrush& stroke, double size,
                         double stroke_width) {
  const int side = static_cast<int>(std::lround(size));
  return new PathIcon(ParsePathData(path_data), stroke, stroke_width, QSize(side, side),
                      PathIcon::Fit::Box16);
}

double DialogKit::MaxDialogHeightFor(std::optional<double> working_height_pixels, double scaling) {
  constexpr double floor_height = 900;
  if (!working_height_pixels || scaling <= 0) return floor_height;
  // A height of 1080 at scaling 1 gives 986; 768 would give about 690, so the floor of 900
  // applies.
  return std::max(floor_height, *working_height_pixels / scaling * 0.95 - 40);
}

int DialogKit::MaxDialogHeight() {
  std::optional<double> working;
  double scaling = 1;
  if (qGuiApp != nullptr) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      scaling = screen->devicePixelRatio();
      // Qt reports device-independent units, so this converts to the physical pixels that
      // MaxDialogHeightFor expects and divides again.
      working = screen->availableGeometry().height() * scaling;
    }
  }
  return static_cast<int>(std::floor(MaxDialogHeightFor(working, scaling)));
}

}  // namespace vc::app
