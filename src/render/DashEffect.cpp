/*
 * Turns pixel dash lengths into pen widths, so the pen's width must be set first.
 */
#include "render/DashEffect.h"

#include <QList>
#include <algorithm>

namespace vc::render {

void ApplyDash(QPen& pen, const DashEffect& effect) {
  const double unit = std::max(1.0, pen.widthF());
  pen.setDashPattern(QList<qreal>{effect.On / unit, effect.Off / unit});
}

}  // namespace vc::render
