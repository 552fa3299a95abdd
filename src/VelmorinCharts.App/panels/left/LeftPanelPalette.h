/*
 * Holds constant colours that the panel's drawing and text code reads directly.
 */
#pragma once

#include <QColor>

namespace vc::app {

// The left panel's colours, shared by every table.
struct LeftPanelPalette {
  static inline const QColor Stripe{QRgb{0x1c2331}};
  static inline const QColor Positive{QRgb{0x3fb950}};
  static inline const QColor Negative{QRgb{0xf85149}};
  static inline const QColor Neutral{QRgb{0x8b949e}};
  static inline const QColor Muted{QRgb{0x808080}};
  // The QRgb constructor ignores alpha, so fromRgba is used here: white at 0x22, 34 of 255.
  static inline const QColor RowSeparator = QColor::fromRgba(0x22ffffff);
  static inline const QColor SectionBackground{QRgb{0x1c2128}};
  static inline const QColor SectionText{QRgb{0xc9d1d9}};
};

}  // namespace vc::app
