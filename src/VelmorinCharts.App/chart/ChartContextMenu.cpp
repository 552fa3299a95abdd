/*
 * Builds the chart's right-click menu from what lies under the point. A drawing there gets a menu
 * of its own; otherwise order suggestions come first, then clearing of drawings and volume
 * profiles, then the chart-wide commands. Entries act later, when triggered, by calling the chart
 * or emitting its signals, so nothing but the selection of a drawing changes while the menu is
 * built.
 */
#include "VelmorinCharts.App/chart/ChartContextMenu.h"

#include <QLocale>
#include <QMenu>
#include <optional>
#include <vector>

#include "VelmorinCharts.App/chart/ChartHits.h"
#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "core/marketdata/PriceMath.h"
#include "core/trading/TradingLogic.h"

namespace vc::app {
namespace {

// The label and the enabled state reflect the lock at the moment the menu is built. The chart is
// the context of each connection, so the entries stop acting once it is gone.
void AddDrawingEntries(QMenu& menu, FootprintChartControl& chart, const core::DrawingPtr& drawing) {
  QObject::connect(menu.addAction(QStringLiteral("Propiedades…")), &QAction::triggered, &chart,
                   [&chart, drawing] { chart.EditDrawing(drawing); });
  QObject::connect(
      menu.addAction(drawing->Locked ? QStringLiteral("Desbloquear") : QStringLiteral("Bloquear")),
      &QAction::triggered, &chart, [&chart, drawing] { chart.ToggleLock(drawing); });
  QAction* erase = menu.addAction(QStringLiteral("Borrar"));
  erase->setEnabled(!drawing->Locked);
  // Deletes whatever is selected at that moment, which is why Build selects the drawing before
  // calling this.
  QObject::connect(erase, &QAction::triggered, &chart, [&chart] { chart.DeleteSelectedDrawing(); });
}

void AddOrderEntries(QMenu& menu, FootprintChartControl& chart, const core::ChartSnapshot& snapshot,
                     const core::FootprintLayout& layout, QPointF point) {
  const std::optional<ChartHits::OrderPrice> order =
      ChartHits::OrderPriceAt(snapshot, layout, point);
  // No order price at this point means no entries.
  if (!order) return;
  // Two decimals stand in when the snapshot has no instrument: 5003.5 then shows as "5003,50" in
  // Spanish.
  const int decimals =
      snapshot.Instrument ? core::PriceMath::DecimalsOf(snapshot.Instrument->TickSize) : 2;
  const double price = order->Price;
  // Fixed-point in the user's locale, without grouping: "5003,25" in Spanish.
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  const QString price_text = locale.toString(price, 'f', decimals);
  for (const core::SuggestedOrder& suggestion :
       core::OrderSuggestions::For(price, order->LastClose)) {
    const QString text = QString::fromUtf8(core::ToString(suggestion.Side)) + ' ' +
                         QString::fromUtf8(core::ToString(suggestion.Kind)) +
                         QStringLiteral(" en ") + price_text;
    QObject::connect(menu.addAction(text), &QAction::triggered, &chart,
                     [&chart, suggestion, price] {
                       // Sends the number itself; the rounded text is for display only.
                       emit chart.OrderRequested(suggestion.Side, suggestion.Kind, price);
                     });
  }
}

// Keeps a group that comes first from opening the menu with a separator.
void SeparateFromAbove(QMenu& menu) {
  if (!menu.actions().isEmpty()) menu.addSeparator();
}

}  // namespace

QMenu* ChartContextMenu::Build(FootprintChartControl& chart, QPointF point) {
  // The chart owns the menu, so it goes with the chart unless the caller deletes it earlier.
  auto* menu = new QMenu(&chart);
  // Either the snapshot or the layout may be absent; entries that depend on the point are then
  // left out.
  const core::ChartSnapshotPtr snapshot = chart.Engine() ? chart.Engine()->Latest() : nullptr;
  const std::optional<core::FootprintLayout>& layout = chart.Layout();

  // While a tool is active, neither the drawing under the point nor order prices are offered.
  if (!chart.Tool()) {
    if (const core::DrawingPtr drawing = chart.DrawingAt(point)) {
      // Must come before the entries can be used, as erasing works on the selection. The early
      // return leaves out all chart-wide entries.
      chart.SelectDrawing(drawing);
      AddDrawingEntries(*menu, chart, drawing);
      return menu;
    }
    if (snapshot && layout) AddOrderEntries(*menu, chart, *snapshot, *layout, point);
  }
  if (!chart.Drawings()->empty()) {
    SeparateFromAbove(*menu);
    QObject::connect(menu->addAction(QStringLiteral("Borrar todos los dibujos")),
                     &QAction::triggered, &chart, [&chart] { chart.ClearDrawings(); });
  }
  if (!chart.ProfileRanges().empty()) {
    SeparateFromAbove(*menu);
    if (snapshot && layout) {
      // Offered only when the point falls on a range; clearing all of them needs no hit.
      if (const std::optional<core::ProfileRange> range =
              ChartHits::RangeAt(*snapshot, *layout, point)) {
        QObject::connect(menu->addAction(QStringLiteral("Borrar este perfil de volumen")),
                         &QAction::triggered, &chart, [&chart, range = *range] {
                           // The range is copied, but the list is read again on the click, so
                           // ranges added meanwhile survive. Equal ranges go together: from A, B,
                           // A, erasing A leaves B.
                           std::vector<core::ProfileRange> kept;
                           for (const core::ProfileRange& each : chart.ProfileRanges()) {
                             if (!(each == range)) kept.push_back(each);
                           }
                           chart.ChangeProfileRanges(std::move(kept));
                         });
      }
    }
    QObject::connect(menu->addAction(QStringLiteral("Borrar todos los perfiles de volumen")),
                     &QAction::triggered, &chart, [&chart] { chart.ChangeProfileRanges({}); });
  }
  // The menu may still be empty here, for example on a chart without drawings, profiles or order
  // prices.
  SeparateFromAbove(*menu);
  if (chart.HasStrategies()) {
    QObject::connect(menu->addAction(QStringLiteral("Estrategias…")), &QAction::triggered, &chart,
                     [&chart] { emit chart.StrategiesRequested(); });
    menu->addSeparator();
  }
  QObject::connect(menu->addAction(QStringLiteral("Recargar velas")), &QAction::triggered, &chart,
                   [&chart] { emit chart.ReloadRequested(); });
  QObject::connect(menu->addAction(QStringLiteral("Refrescar velas visibles")), &QAction::triggered,
                   &chart, [&chart] { emit chart.RefreshRequested(); });
  menu->addSeparator();
  QObject::connect(menu->addAction(QStringLiteral("Preferencias")), &QAction::triggered, &chart,
                   [&chart] { emit chart.PreferencesRequested(); });
  // Returned without being shown; that is left to the caller.
  return menu;
}

}  // namespace vc::app
