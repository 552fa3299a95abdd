#pragma once

#include <QPainterPath>
#include <QStringView>

namespace vc::app {

// Turns SVG path data ("M2,8 L14,8 A6,6 0 1 0 2,8 Z") into a painter path. Takes the move,
// line, horizontal, vertical, cubic, quadratic, arc and close commands, absolute or relative.
// Throws std::invalid_argument on malformed data.
QPainterPath ParsePathData(QStringView data);

}  // namespace vc::app
