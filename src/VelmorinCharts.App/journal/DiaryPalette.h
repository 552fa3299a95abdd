#pragma once

#include <QColor>

namespace vc::app {

// The colours of the trade diary, shared by its charts and by the windows drawn in its look.
class DiaryPalette {
 public:
  static inline const QColor Gain{QRgb{0x3fb950}};        // positive amounts
  static inline const QColor Loss{QRgb{0xf85149}};        // negative amounts, error text
  static inline const QColor Muted{QRgb{0x8b95a5}};       // zero amounts, secondary text, axes
  static inline const QColor Text{QRgb{0xe6edf3}};        // primary text, titles
  static inline const QColor Card{QRgb{0x1b2028}};        // card and section backgrounds
  static inline const QColor Border{QRgb{0x2d343f}};      // borders and grid lines
  static inline const QColor Background{QRgb{0x14171c}};  // window background

  // Gain above 0, Loss below 0, Muted for 0 and NaN.
  static const QColor& For(double amount);
};

}  // namespace vc::app
