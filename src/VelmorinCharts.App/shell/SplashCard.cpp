/*
 * Paints the splash card with QPainter and keeps its loading bar moving. A timer that runs only
 * while the widget is shown asks for updates; each paint reads the seconds since construction and
 * passes them to a static drawing function, so the bar depends on the time given and not on
 * earlier frames. The clock starts in the constructor and goes on while the card is hidden. The
 * card is laid out in fixed coordinates, while the logo uses fractions of its square and can be
 * drawn at other sizes.
 */
#include "VelmorinCharts.App/shell/SplashCard.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>

#include "VelmorinCharts.App/shell/LoadingBar.h"
#include "core/app/AppVersion.h"

namespace vc::app {

namespace {

// A QColor built from a QRgb ignores the alpha bits, so these six-digit values are opaque.
const QColor kTitle{QRgb{0xe6edf3}};
const QColor kBorder{QRgb{0x30363d}};
const QColor kRing{QRgb{0x4a5a78}};
const QColor kArrow{QRgb{0xe6edf3}};

constexpr double kTextLeft = 228;
constexpr double kVersionRight = 528;
constexpr double kBarTop = 244;
constexpr double kSquareSize = 8;
// The last square ends at 228 + 12 * 15 + 8 = 416, which leaves 112 pixels up to the right edge of
// the version text at 528.
constexpr double kSquareStep = 12;
constexpr double kSquareRadius = 2;

// The size is in pixels, not points, so the text fits the fixed layout whatever the screen's DPI.
QFont CardFont(int pixel_size, bool bold) {
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(pixel_size);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  font.setStretch(QFont::Unstretched);
  return font;
}

// The point is the left end of the baseline, not the top corner of the text.
void DrawText(QPainter& painter, const QFont& font, const QColor& colour, QPointF baseline,
              const QString& text) {
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(baseline, text);
}

void DrawBar(QPainter& painter, double seconds) {
  const LoadingBar::State state = LoadingBar::At(seconds);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < LoadingBar::Squares; ++i) {
    // With the head at square 5 moving right, squares 5, 4, 3 and 2 take the accent at alpha 255,
    // 207, 159 and 112; the others keep this idle colour. A lit square is blended with the card's
    // background, as no idle square is drawn below it.
    QColor colour = SplashCard::IdleSquare;
    if (const std::optional<int> alpha = LoadingBar::Alpha(state, i)) {
      colour = SplashCard::Accent;
      colour.setAlpha(*alpha);
    }
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(kTextLeft + kSquareStep * i, kBarTop, kSquareSize, kSquareSize),
                            kSquareRadius, kSquareRadius);
  }
}

}  // namespace

SplashCard::SplashCard(QWidget* parent) : QWidget(parent) {
  setFixedSize(Width, Height);
  setAttribute(Qt::WA_TranslucentBackground);
  clock_.start();
  repaint_.setInterval(RepaintMs);
  // A coarse timer may fire a little early or late. The motion does not suffer, since each paint
  // reads the clock instead of counting ticks.
  repaint_.setTimerType(Qt::CoarseTimer);
  connect(&repaint_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void SplashCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  repaint_.start();
}

void SplashCard::hideEvent(QHideEvent* event) {
  repaint_.stop();
  QWidget::hideEvent(event);
}

void SplashCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter, ElapsedSeconds());
}

void SplashCard::Render(QPainter& painter, double seconds) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setLayoutDirection(Qt::LeftToRight);

  QLinearGradient background(0, 0, Width, Height);
  background.setColorAt(0, QColor(QRgb{0x161b22}));
  background.setColorAt(1, QColor(QRgb{0x0d1117}));
  painter.setBrush(background);
  painter.setPen(QPen(kBorder, 1.5));
  // The pen is centred on the outline and reaches 0.75 pixels outwards, so the inset of 1 keeps
  // the border from being cut off.
  painter.drawRoundedRect(QRectF(1, 1, Width - 2, Height - 2), 18, 18);

  RenderLogo(painter, QRectF(48, 70, 150, 150));

  const QFont name_font = CardFont(34, true);
  const QString first = QStringLiteral("Velmorin");
  DrawText(painter, name_font, kTitle, {kTextLeft, 138}, first);
  // The second half of the name starts where the first one ends, so the width must be measured
  // with the font that draws it.
  const double first_width = QFontMetricsF(name_font).horizontalAdvance(first);
  DrawText(painter, name_font, Accent, {kTextLeft + first_width, 138}, QStringLiteral("Charts"));
  DrawText(painter, CardFont(15, false), Muted, {kTextLeft, 168},
           QStringLiteral("Todos los datos para dar en la diana"));

  const QFont version_font = CardFont(12, false);
  const QString version = QStringLiteral("v") + QString::fromStdString(core::AppVersion::Current());
  const double version_width = QFontMetricsF(version_font).horizontalAdvance(version);
  // Right-aligned: a longer version grows to the left, towards the bar.
  DrawText(painter, version_font, Muted, {kVersionRight - version_width, 252}, version);

  DrawBar(painter, seconds);
  painter.restore();
}

void SplashCard::RenderLogo(QPainter& painter, const QRectF& square) {
  const double w = square.width();
  // Maps fractions of the square to painter coordinates: in the card's square at (48, 70) with
  // side 150, (0.5, 0.5) becomes (123, 145).
  const auto at = [&](double fx, double fy) {
    return QPointF(square.x() + fx * w, square.y() + fy * square.height());
  };
  // Line widths scale with the square but stay at 1 or more: 0.034 gives 5.1 at side 150, and the
  // minimum of 1 below a side of about 29.
  const auto pen = [&](const QColor& colour, double factor, Qt::PenCapStyle cap) {
    return QPen(colour, std::max(1.0, factor * w), Qt::SolidLine, cap, Qt::MiterJoin);
  };

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient tile(square.topLeft(), square.bottomRight());
  tile.setColorAt(0, QColor(QRgb{0x1f2630}));
  tile.setColorAt(1, QColor(QRgb{0x0d1117}));
  painter.setBrush(tile);
  painter.setPen(QPen(kBorder, std::max(1.0, w / 64), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawRoundedRect(square, 0.22 * w, 0.22 * w);

  const QPointF centre = at(0.4667, 0.5333);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(pen(kRing, 0.034, Qt::FlatCap));
  for (const double radius : {0.3 * w, 0.175 * w}) painter.drawEllipse(centre, radius, radius);

  painter.setPen(pen(kArrow, 0.034, Qt::RoundCap));
  painter.drawLine(at(0.825, 0.175), at(0.5, 0.5));
  painter.setPen(pen(kArrow, 0.025, Qt::RoundCap));
  // Both points lie on the shaft, where the two fractions add up to 1. From each, one stroke goes
  // up and one to the right.
  for (const QPointF fletch : {QPointF(0.758, 0.242), QPointF(0.7, 0.3)}) {
    painter.drawLine(at(fletch.x(), fletch.y()), at(fletch.x(), fletch.y() - 0.067));
    painter.drawLine(at(fletch.x(), fletch.y()), at(fletch.x() + 0.067, fletch.y()));
  }

  // Drawn last to cover the arrow's tip: (0.5, 0.5) is about 0.047 of the side from the centre,
  // within the dot's radius of 0.05.
  painter.setPen(Qt::NoPen);
  painter.setBrush(Accent);
  painter.drawEllipse(centre, 0.05 * w, 0.05 * w);
  painter.restore();
}

}  // namespace vc::app
