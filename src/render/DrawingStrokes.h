#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

#include "render/DashEffect.h"
#include "render/GlyphFont.h"

// Strokes and texts of the drawing tools, each leaving the painter's pen, brush and
// anti-aliasing as it found them. Solid aliased strokes along an axis are filled as the pixels
// they cover (PixelShapes); dashed ones and slanted ones go through a pen with flat caps.
namespace vc::render::DrawingStrokes {

// A line without anti-aliasing.
void Aliased(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width,
             const std::optional<DashEffect>& effect);
// A line with anti-aliasing.
void Smooth(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width,
            const std::optional<DashEffect>& effect);
// The outline of a rectangle without anti-aliasing, the stroke centred on its edges.
void AliasedRect(QPainter& painter, const QRectF& rect, const QColor& color, double width,
                 const std::optional<DashEffect>& effect);

// A text with its baseline at y: starting at x, or ending at x for TextAlign::Right.
void Text(QPainter& painter, const QFont& font, double x, double y, const QString& text,
          const QColor& color, TextAlign align = TextAlign::Left);
// The advance width of a text in the font.
double TextWidth(const QFont& font, const QString& text);

}  // namespace vc::render::DrawingStrokes
