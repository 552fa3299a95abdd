/*
 * Picks the icon of a menu entry by searching its text for known Spanish fragments. PathFor scans
 * a constant table from the top and returns the SVG path data of the first match; For parses that
 * data with ParsePathData and hands the painter path to a PathIconEngine inside a QIcon. An entry
 * that matches nothing gets a null icon. Nothing is cached, so a call to For searches and parses
 * afresh.
 */
#include "VelmorinCharts.App/dialogs/MenuIcons.h"

#include <QPointer>
#include <array>
#include <utility>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/dialogs/PathIconEngine.h"

namespace vc::app {

namespace {

// Both views point at string literals, which live as long as the program, so the table owns no
// text.
struct MenuIcon {
  std::u16string_view Fragment;
  std::u16string_view Path;
};

// Order matters: the first fragment found in a text wins.
constexpr std::array<MenuIcon, 30> kIcons{{
    {u"Nueva ventana", u"M2.5,3.5 H13.5 V12.5 H2.5 Z M2.5,6.5 H13.5 M8,8 V11 M6.5,9.5 H9.5"},
    {u"Guardar",
     u"M3,2.5 H11.5 L13.5,4.5 V13.5 H3 Z M5.5,2.5 V6 H10.5 V2.5 M5.5,13.5 V9.5 H10.5 V13.5"},
    {u"Exportar", u"M8,10 V2.5 M5,5.5 L8,2.5 L11,5.5 M3,10 V13.5 H13 V10"},
    {u"Importar", u"M8,2.5 V10 M5,7 L8,10 L11,7 M3,10 V13.5 H13 V10"},
    {u"Buscar", u"M13,8 A5,5 0 1 1 8,3 M7,1 L9.5,3 L7,5"},
    {u"Cerrar todo",
     u"M2,8 A6,6 0 1 0 14,8 A6,6 0 1 0 2,8 Z M5.5,5.5 L10.5,10.5 M10.5,5.5 L5.5,10.5"},
    {u"Cerrar ventana", u"M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5"},
    {u"Panel izquierdo", u"M2.5,3 H13.5 V13 H2.5 Z M6.5,3 V13"},
    {u"Panel de operativa", u"M2.5,3 H13.5 V13 H2.5 Z M9.5,3 V13"},
    {u"Eventos macro", u"M2.5,4 H13.5 V13.5 H2.5 Z M2.5,7 H13.5 M5,2 V5 M11,2 V5"},
    {u"meros de contrato", u"M6,2.5 L5,13.5 M11,2.5 L10,13.5 M3,6 H13.5 M2.5,10 H13"},
    {u"Footprint", u"M2.5,2.5 H13.5 V13.5 H2.5 Z M8,2.5 V13.5 M2.5,8 H13.5"},
    {u"Diario de trades", u"M3.5,2.5 H12 V13.5 H3.5 Z M6,2.5 V13.5 M8,5.5 H10.5 M8,8 H10.5"},
    {u"Replay en el gráfico", u"M5,3 L12.5,8 L5,13 Z"},
    {u"Replay de estrategias", u"M5,4 L2.5,6.5 L5,9 M2.5,6.5 H10 A3.5,3.5 0 0 1 10,13.5 H7"},
    {u"Comparación gamma", u"M2.5,13.5 V9 M6,13.5 V5 M9.5,13.5 V8 M13,13.5 V3"},
    {u"Griegas", u"M8,2.5 L13.5,13 H2.5 Z"},
    {u"Cadena de opciones", u"M6,2 V14 M2.5,8.5 H6 M7.5,12 L14,4.5"},
    {u"Estilo: velas", u"M5,2 V14 M3,5 H7 V11 H3 Z M11.5,3.5 V12.5 M9.5,6 H13.5 V10 H9.5 Z"},
    {u"Estilo: línea", u"M2,12 L5.5,7.5 L8.5,10 L14,3.5"},
    {u"Estilo: Heikin Ashi",
     u"M5,3 V13 M3,6 H7 V10 H3 Z M11.5,2.5 V12 M9.5,4 H13.5 V8 H9.5 Z M2.5,14 H13.5"},
    {u"POC en las velas", u"M8,2 V14 M5.5,4.5 H10.5 V11.5 H5.5 Z M2.5,8 H13.5"},
    {u"Restablecer vista", u"M2.5,8 L8,3 L13.5,8 M4,7 V13.5 H12 V7"},
    {u"Pantalla completa", u"M2.5,6 V2.5 H6 M10,2.5 H13.5 V6 M13.5,10 V13.5 H10 M6,13.5 H2.5 V10"},
    {u"Conexiones", u"M5.5,2 V5.5 M10.5,2 V5.5 M3.5,5.5 H12.5 V8.5 A4.5,4.5 0 0 1 3.5,8.5 Z"},
    {u"Activos favoritos",
     u"M8,2 L9.9,6 L14.2,6.5 L11,9.4 L11.9,13.7 L8,11.5 L4.1,13.7 L5,9.4 L1.8,6.5 L6.1,6 Z"},
    {u"indicadores", u"M2.5,2.5 V13.5 H13.5 M4.5,10.5 L7.5,7 L9.5,9 L13,4.5"},
    {u"Preferencias", u"M2.5,5 H13.5 M2.5,11 H13.5 M10,3 V7 M6,9 V13"},
    {u"Acerca de", u"M8,1.5 A6.5,6.5 0 1 0 8,14.5 A6.5,6.5 0 1 0 8,1.5 Z M8,7.5 V11.5 M8,4.6 V4.8"},
    {u"Atajos", u"M1.5,4.5 H14.5 V11.5 H1.5 Z M4,7 H4.5 M7,7 H7.5 M10,7 H10.5 M4.5,9.5 H11.5"},
}};

QStringView View(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<QString> MenuIcons::PathFor(QStringView text) {
  // The check mark is removed wherever it stands, so a ticked "Footprint" entry is searched as
  // plain "Footprint".
  const QString cleaned = text.toString().remove(QChar(0x2713)).trimmed();
  for (const MenuIcon& icon : kIcons) {
    // Case counts and a match may start inside a word: "indicadores" is found in "Mis indicadores"
    // but not in "Indicadores".
    if (cleaned.contains(View(icon.Fragment), Qt::CaseSensitive)) return View(icon.Path).toString();
  }
  return std::nullopt;
}

QIcon MenuIcons::For(QStringView text) {
  const auto path = PathFor(text);
  if (!path) return {};
  // With a fixed colour the engine never consults a widget, hence the null pointer, and a disabled
  // entry keeps the same colour. The 1.4 is in units of the 16 x 16 box, so a 32-pixel icon gets a
  // stroke of 2.8 pixels. QIcon takes ownership of the engine.
  return QIcon(new PathIconEngine(ParsePathData(*path), DialogKit::MenuIconStroke,
                                  QPointer<QWidget>(), 1.4));
}

}  // namespace vc::app
