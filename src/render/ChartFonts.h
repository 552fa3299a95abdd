#pragma once

#include <QFont>

namespace vc::render {

// The typefaces of the chart. The program names the fonts of its original platform: "Segoe UI"
// for labels and numbers, "Consolas" and "Cascadia Mono" for fixed-width texts. Here they map to
// Inter and DejaVu Sans Mono, so texts measure the same on every machine.
class ChartFonts {
 public:
  static constexpr auto UiFamily = "Segoe UI";
  static constexpr auto UiStandIn = "Inter";
  static constexpr auto MonoStandIn = "DejaVu Sans Mono";

  // Makes the stand-ins known (from the system's font folders when fontconfig does not list
  // them) and maps the original names onto them. Once per process; needs a QGuiApplication.
  static void Register();

  // "Segoe UI" regular or bold; the platform's default sans-serif when it cannot be found.
  // Kerning is off, as the chart measures a text as the sum of its glyph advances.
  static QFont Typeface(bool bold);
  // "Consolas" regular or bold, the fixed-width typeface of the bar timer; the platform's default
  // monospace when it cannot be found.
  static QFont MonoTypeface(bool bold);
  // The typeface at a whole pixel size.
  static QFont Sized(const QFont& typeface, int pixel_size);
};

}  // namespace vc::render
