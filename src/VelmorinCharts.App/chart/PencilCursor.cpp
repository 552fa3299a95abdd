/*
 * Paints a small vector drawing into a transparent image and turns it into a mouse cursor.
 * Instance calls Create once with the default list from Parts and hands out that same object from
 * then on. A null image, an invalid colour, a null pixmap or a standard exception yields the
 * platform's cross cursor instead.
 */
#include "VelmorinCharts.App/chart/PencilCursor.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <exception>

#include "VelmorinCharts.App/dialogs/PathData.h"
#include "core/util/AppLog.h"

namespace vc::app {

// The result of the first call is kept whatever it is, so a fallback cross cursor stays for the
// whole run too.
const QCursor& PencilCursor::Instance() {
  // Never destroyed: a cursor outliving the application must not be released after it.
  static const QCursor* instance = new QCursor(Create());
  return *instance;
}

const std::vector<PencilCursor::Part>& PencilCursor::Parts() {
  // Later parts paint over earlier ones: the wood repeats the body's corner at 3,29 and the lead
  // covers the wood's tip.
  static const std::vector<Part> parts = {
      {QStringLiteral("#f2cc60"), QStringLiteral("M3,29 L7,19 L21,5 L27,11 L13,25 Z")},  // body
      {QStringLiteral("#e58a8a"), QStringLiteral("M21,5 L24,2 L30,8 L27,11 Z")},  // eraser end
      {QStringLiteral("#e8c9a0"), QStringLiteral("M3,29 L7,19 L13,25 Z")},        // wood
      {QStringLiteral("#30363d"), QStringLiteral("M3,29 L5,24 L8,27 Z")},         // lead tip
  };
  return parts;
}

QCursor PencilCursor::Create(const std::vector<Part>& parts) {
  try {
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return QCursor(Qt::CrossCursor);
    image.fill(Qt::transparent);
    {
      // The block ends the painter before the image is converted, so no painting is active on it
      // by then.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      QPen outline(QColor(QStringLiteral("#1c2128")), 1.5, Qt::SolidLine, Qt::FlatCap,
                   Qt::RoundJoin);
      outline.setMiterLimit(10);
      painter.setPen(outline);
      for (const Part& part : parts) {
        const QColor fill = QColor::fromString(part.Fill);
        if (!fill.isValid()) return QCursor(Qt::CrossCursor);
        painter.setBrush(fill);
        painter.drawPath(ParsePathData(part.Geometry));
      }
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.isNull()) return QCursor(Qt::CrossCursor);
    return QCursor(pixmap, HotSpotX, HotSpotY);
  } catch (const std::exception&) {
    core::AppLog::Warning("No se pudo crear el cursor de lápiz", std::current_exception());
    return QCursor(Qt::CrossCursor);
  }
}

}  // namespace vc::app
