/*
 * Routes the trading signals of a chart control to the matching calls on a trading panel. The
 * panel is the context object of each connection, so Qt drops the connection with the panel and
 * the captured pointer isn't used afterwards. Link a pair only once: Qt doesn't merge lambda
 * connections, and a second link would send each order twice.
 */
#include "VelmorinCharts.App/window/ChartTradingLink.h"

#include <QObject>
#include <QString>
#include <optional>

#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartControl.h"

namespace vc::app {

void LinkChartToTradingPanel(ChartControl* chart, TradingPanel* panel) {
  QObject::connect(chart, &ChartControl::OrderRequested, panel,
                   [panel](core::Side side, core::OrderKind kind, double price) {
                     panel->PlaceFromChartAsync(side, kind, price);
                   });
  QObject::connect(chart, &ChartControl::OrderCancelRequested, panel,
                   [panel](int order_id) { panel->CancelOrderAsync(order_id); });
  QObject::connect(
      chart, &ChartControl::OrderMoveRequested, panel,
      [panel](int order_id, double price) { panel->MoveOrderFromChartAsync(order_id, price); });
  // The chart's close box closes at once, without the "Cerrar todo" question.
  QObject::connect(chart, &ChartControl::ClosePositionRequested, panel,
                   [panel] { panel->CloseAllAsync(false); });
  QObject::connect(chart, &ChartControl::PlanLegMoveRequested, panel,
                   [panel](int plan, const QString& leg, double price) {
                     panel->SetPlanLeg(plan, leg.toStdString(), price);
                   });
  // Removal goes through the same call as a move, with no price in place of the new one.
  QObject::connect(chart, &ChartControl::PlanLegRemoveRequested, panel,
                   [panel](int plan, const QString& leg) {
                     panel->SetPlanLeg(plan, leg.toStdString(), std::nullopt);
                   });
}

}  // namespace vc::app
