#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "VelmorinCharts.App/panels/PanelTabs.h"
#include "VelmorinCharts.App/panels/left/LeftPanelColumnWidths.h"
#include "VelmorinCharts.App/panels/left/LeftPanelMacroSection.h"
#include "VelmorinCharts.App/panels/left/LeftPanelTradingRows.h"
#include "core/marketdata/ChartSnapshot.h"

namespace vc::core {
class AlertLog;
class TradeJournal;
class TradingDestinations;
}  // namespace vc::core

namespace vc::app {

class IbkrConnection;
class RithmicConnection;
class MacroCalendarService;
class QuotesService;
class QuotesTab;
class StillRows;
class TradingPanel;

// What the left panel shows and follows; kept for the panel's life.
struct LeftPanelInputs {
  IbkrConnection* Ibkr = nullptr;
  RithmicConnection* Rithmic = nullptr;  // may be absent
  core::AlertLog* Alerts = nullptr;
  QuotesService* Quotes = nullptr;
  core::TradeJournal* Journal = nullptr;  // may be absent
  MacroCalendarService* Macro = nullptr;
  // The window's main trading panel: the session whose positions and orders are listed, and
  // where "Cerrar" and "Cancelar" go; may be absent.
  TradingPanel* Trading = nullptr;
  // The window's latest main chart snapshot: its bid and ask value open positions.
  std::function<core::ChartSnapshotPtr()> ChartSnapshot;
  // The saved connections name the market-data provider; may be absent.
  core::TradingDestinations* Destinations = nullptr;
  // The present time in Unix seconds.
  std::function<double()> Now;
};

// The dock on the left of the main chart window: accounts, positions, orders, the trades closed
// since it opened, the alert history, the strategy and group tabs, the week's macro events and
// the watch list, refreshed every second.
class LeftPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int DefaultWidth = 460;
  static constexpr int MacroRefillTicks = 30;
  static constexpr int MaximumTradeRows = 200;

  explicit LeftPanel(LeftPanelInputs inputs, QWidget* parent = nullptr);
  ~LeftPanel() override;

  // Refills the accounts, positions, orders and trades tables.
  void Refresh();
  void SetHighImpactOnly(bool value) { macro_->SetHighImpactOnly(value); }
  void SetUnitedStatesOnly(bool value) { macro_->SetUnitedStatesOnly(value); }
  void SetShowPast(bool value) { macro_->SetShowPast(value); }
  // The content of the "Estrategias" and "Grupos" tabs.
  void SetStrategiesContent(QWidget* content);
  void SetGroupsContent(QWidget* content);
  // One tick of the refresh clock.
  void Tick();

  PanelTabs* Tabs() const { return tabs_; }
  LeftPanelMacroSection* Macro() const { return macro_; }
  QuotesTab* Quotes() const { return quotes_; }
  QWidget* AccountsTable() const { return accounts_; }
  QWidget* PositionsTable() const { return positions_; }
  QWidget* OrdersTable() const { return orders_; }
  QWidget* TradesSummary() const { return trades_summary_; }
  QWidget* TradesTable() const { return trades_; }
  QWidget* AlertsTable() const { return alerts_; }
  QScrollArea* StrategiesArea() const { return strategies_; }
  QScrollArea* GroupsArea() const { return groups_; }
  const QTimer& Timer() const { return timer_; }
  int TickCount() const { return ticks_; }

 signals:
  void HighImpactOnlyChanged(bool value);
  void UnitedStatesOnlyChanged(bool value);
  void ShowPastChanged(bool value);

 protected:
  // Leaving the window stops the clock and every subscription.
  bool event(QEvent* event) override;

 private:
  QWidget* BuildTabs();
  void PostRefresh();
  // LeftPanelTrading.cpp
  LeftPanelTradingSources TradingSources(const core::ITradingSession* session,
                                         const core::ChartSnapshot* chart) const;
  void FillAccounts(const LeftPanelTradingSources& sources);
  void FillPositions(const LeftPanelTradingSources& sources);
  void FillOrders(const core::ITradingSession* session);
  void FillTrades();
  void FillAlerts();
  void Detach();

  LeftPanelInputs inputs_;
  // The window may drop its trading panel first while it closes.
  QPointer<TradingPanel> trading_;
  double opened_at_;
  PanelTabs* tabs_ = nullptr;
  LeftPanelMacroSection* macro_ = nullptr;
  QuotesTab* quotes_ = nullptr;
  QWidget* accounts_ = nullptr;
  QWidget* positions_ = nullptr;
  QWidget* orders_ = nullptr;
  // The rows of the positions and orders tables stay put while the pointer is over them.
  StillRows* positions_still_ = nullptr;
  StillRows* orders_still_ = nullptr;
  QWidget* trades_summary_ = nullptr;
  QWidget* trades_ = nullptr;
  QWidget* alerts_ = nullptr;
  QScrollArea* strategies_ = nullptr;
  QScrollArea* groups_ = nullptr;
  LeftPanelColumnWidths accounts_widths_;
  LeftPanelColumnWidths positions_widths_;
  LeftPanelColumnWidths orders_widths_;
  LeftPanelColumnWidths trades_widths_;
  LeftPanelColumnWidths alerts_widths_;
  QTimer timer_;
  int ticks_ = 0;
  bool refresh_posted_ = false;
  bool attached_ = true;
};

}  // namespace vc::app
