/*
 * Builds the label from the setup's status and direction, then appends the ratio of the target
 * distance to the stop distance, both measured from the entry.
 */
#include "render/CrtLabel.h"

#include <cmath>

#include "core/util/NumberFormat.h"

namespace vc::render {

QString CrtLabel(const core::CrtBox& box) {
  const bool up = box.Direction > 0;
  QString label;
  switch (box.Status) {
    case core::CrtStatus::Pending:
      label = up ? QStringLiteral("CRT ▲ pend.") : QStringLiteral("CRT ▼ pend.");
      break;
    case core::CrtStatus::Invalidated:
      return QStringLiteral("CRT invalidado");
    default:
      label = up ? QStringLiteral("CRT ▲") : QStringLiteral("CRT ▼");
      break;
  }
  const double risk = std::abs(box.StopY - box.EntryY);
  // Avoids a division by zero. Entry 200, stop 220 and target 150 give 50 / 20, shown as 2.5.
  if (risk > 0) {
    const double ratio = std::abs(box.TargetY - box.EntryY) / risk;
    label += QStringLiteral(" · R:B ") +
             QString::fromStdString(core::NumberFormat::Custom(ratio, "0.0#"));
  }
  return label;
}

}  // namespace vc::render
