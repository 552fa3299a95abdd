/*
 * Turns a gamma regime status into a styled label. Show hides the label for Hidden; for other
 * values it takes text, colour and tooltip line from LookOf and applies them before the label
 * becomes visible.
 */
#include "VelmorinCharts.App/options/GammaRegimeBadge.h"

namespace vc::app {

namespace {

// Holds only pointers to string literals, which live as long as the program, so returning it by
// value is cheap and leaves nothing dangling.
struct Look {
  const char16_t* Text;
  const char* Color;
  const char16_t* FirstLine;
};

constexpr const char* kMuted = "#7d8590";
constexpr char16_t kTooltipTail[] =
    u"Estimacion con datos de CBOE (interes abierto del dia anterior, precios retrasados) y la "
    u"convencion calls positivas / puts negativas.";

// Hidden does not get here, as Show returns first. Undetermined and unknown numbers share the
// default case.
Look LookOf(GammaRegimeStatus status) {
  switch (status) {
    case GammaRegimeStatus::Loading:
      return {u"Gamma \u2026", kMuted, u"Descargando datos de opciones de CBOE"};
    case GammaRegimeStatus::Unavailable:
      return {u"Gamma n/d", kMuted,
              u"No se pudo descargar la cadena de opciones; se reintenta cada minuto"};
    case GammaRegimeStatus::Positive:
      return {u"Gamma + \u00B7 sticky", "#2ea67a",
              u"Gamma positiva: los dealers estan largos de gamma y frenan el movimiento "
              u"(rangos, vuelve al nivel)."};
    case GammaRegimeStatus::Negative:
      return {u"Gamma \u2212 \u00B7 vol\u00E1til", "#ef5350",
              u"Gamma negativa: los dealers estan cortos de gamma y amplifican el movimiento "
              u"(tendencia, mas volatilidad)."};
    default:
      return {u"Gamma ?", kMuted, u"Regimen de gamma sin determinar"};
  }
}

}  // namespace

GammaRegimeBadge::GammaRegimeBadge(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignVCenter);
  // An explicit hide keeps the label hidden when its parent is shown.
  hide();
}

void GammaRegimeBadge::Show(GammaRegimeStatus status) {
  if (status == GammaRegimeStatus::Hidden) {
    hide();
    return;
  }
  const Look look = LookOf(status);
  color_ = QString::fromLatin1(look.Color);
  setText(QString::fromUtf16(look.Text));
  setToolTip(QString::fromUtf16(look.FirstLine) + QLatin1Char('\n') +
             QString::fromUtf16(kTooltipTail));
  // arg replaces both occurrences of %1, so text and border share one colour.
  setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 6px; "
                               "padding: 3px 10px; background: transparent; font-size: 12px; "
                               "font-weight: 600; }")
                    .arg(color_));
  show();
}

}  // namespace vc::app
