#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/chart/ChartTradeMarks.h"
#include "VelmorinCharts.App/chart/ChartTradingState.h"
#include "VelmorinCharts.App/chart/ClickCounter.h"
#include "VelmorinCharts.App/chart/CrosshairPoint.h"
#include "VelmorinCharts.App/chart/CrtBacktestRunner.h"
#include "VelmorinCharts.App/chart/DrawingDrag.h"
#include "VelmorinCharts.App/chart/DrawingPlacement.h"
#include "VelmorinCharts.App/chart/FootprintDrawOperation.h"
#include "VelmorinCharts.App/chart/FrameCache.h"
#include "VelmorinCharts.App/chart/MeasureDrag.h"
#include "VelmorinCharts.App/chart/ProfileRangeMarker.h"
#include "VelmorinCharts.App/chart/PublicationGate.h"
#include "VelmorinCharts.App/chart/TradingLineDrag.h"
#include "VelmorinCharts.App/chart/ViewGestures.h"
#include "core/chart/ChartView.h"
#include "core/chart/CrtStatsHud.h"
#include "core/chart/FootprintLayout.h"
#include "core/chart/TradingLineHits.h"
#include "core/chart/TradingOverlay.h"
#include "core/drawings/Drawing.h"
#include "core/drawings/DrawingKind.h"
#include "core/drawings/DrawingPoint.h"
#include "core/drawings/DrawingStyle.h"
#include "core/drawings/DrawingsOverlay.h"
#include "core/indicators/BarTimerSettings.h"
#include "core/indicators/RangeProfile.h"
#include "core/market/MacroEvent.h"
#include "core/marketdata/ChartEngine.h"
#include "core/options/GammaOverlay.h"
#include "core/settings/WindowLayout.h"
#include "core/structure/CrtSettings.h"
#include "core/trading/Order.h"
#include "core/trading/SideAndKind.h"
#include "core/trading/TradingSnapshot.h"
#include "storage/TickStore.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace vc::render {
class FootprintRenderer;
}

namespace vc::app {

class RenderStats;

// The widget that shows one chart: the latest snapshot of one chart engine, drawn with the
// chart's own renderer. It owns the chart's view state (zoom, scroll, vertical scale), the
// drawings and profile ranges as shown on this chart, the tools and the crosshair, and never
// calls a service: every user intention leaves it as a signal with plain arguments, raised on
// the UI thread, for its owner to act on.
//
// Engine publications reach it on the engine's thread, where they only set a flag and post at
// most one repaint request to the UI thread; the shared RepaintBatcher then repaints every chart
// with news at most four times a second. User input and the owner's changes repaint at once. A
// chart that is hidden or whose window is minimised only notes that it missed a publication and
// repaints once when it is back on screen. Everything but the engine's publication handler runs
// on the UI thread.
class FootprintChartControl : public QWidget {
  Q_OBJECT

 public:
  // Tags of the repaint requests in the render-load counters, one per reason.
  enum RepaintTag : int32_t {
    RepaintAttach = 501,
    RepaintMissed = 502,
    RepaintInput = 503,
    RepaintDrawings = 504,
    RepaintTool = 505,
    RepaintProfileRanges = 506,
    RepaintView = 507,
    RepaintTrading = 508,
    RepaintSyncedCrosshair = 509,
    RepaintPointer = 510,
    RepaintSpace = 511,
    RepaintMeasure = 512,
    RepaintAmounts = 513,
    RepaintCrtStatistics = 514,
    RepaintGamma = 515,
  };
  // The colour the chart shows where there is nothing to draw.
  static constexpr const char* EmptyBackground = "#14171c";
  static constexpr std::chrono::milliseconds BarTimerInterval{1000};
  static constexpr std::chrono::milliseconds SyncedCrosshairDelay{50};
  // How long after marking a range the chart says that its candles have no volume by price.
  static constexpr std::chrono::milliseconds RangeHintDelay{1500};
  static constexpr const char* NoSwingHint =
      "No hay un swing cerrado desde esa vela: marca el final con otro doble clic";
  static constexpr const char* NoProfileHint =
      "Perfil de volumen marcado, pero esas velas no tienen volumen por precio: aparecera cuando "
      "lleguen los datos";

  explicit FootprintChartControl(QWidget* parent = nullptr);
  ~FootprintChartControl() override;

  // The chart key of this control in the render-load counters.
  int32_t ChartKey() const { return chart_key_; }
  // The chart's renderer, whose style switches the owner sets before it repaints.
  render::FootprintRenderer& Renderer() { return *renderer_; }

  // Shows this engine's snapshots from now on (the previous engine is left), hands it the
  // profile ranges and repaints. The control keeps the engine alive while attached.
  void Attach(std::shared_ptr<core::ChartEngine> engine);
  const std::shared_ptr<core::ChartEngine>& Engine() const { return engine_; }
  // Counts one repaint request under `tag` and repaints at once.
  void RequestRepaint(int32_t tag);

  // Inputs of the owner. Setters marked "repaints" repaint; for the others the owner repaints.
  void SetInitialZoom(double zoom);        // no repaint
  void SetNumbersMinZoom(double zoom);     // repaints
  void SetShowHud(bool show);              // repaints
  void SetShowVolumePanel(bool show);      // repaints
  void SetShowBarStats(bool show);         // repaints
  void SetShowContractNumbers(bool show);  // repaints
  void SetCrt(std::optional<core::CrtSettings> crt);
  const std::optional<core::CrtSettings>& Crt() const { return crt_; }
  // Economic events drawn on the chart; the owner repaints.
  void SetMacroEvents(core::MacroEventList events) { macro_events_ = std::move(events); }
  const core::MacroEventList& MacroEvents() const { return macro_events_; }
  // False hides the macro events; the owner repaints.
  void SetShowMacroEvents(bool show) { show_macro_events_ = show; }
  bool ShowMacroEvents() const { return show_macro_events_; }
  // The journal's closed trades marked on the chart; the owner repaints.
  void SetTrades(std::vector<core::ClosedTrade> trades) {
    trade_marks_.SetTrades(std::move(trades));
  }
  const std::vector<core::ClosedTrade>& Trades() const { return trade_marks_.Trades(); }
  // The settings of the chart's visible "trades_on_chart" instance; none hides the trade marks.
  // The owner repaints.
  void SetTradesSettings(std::optional<core::TradesOnChartSettings> settings) {
    trade_marks_.SetSettings(std::move(settings));
  }
  const std::optional<core::TradesOnChartSettings>& TradesSettings() const {
    return trade_marks_.Settings();
  }
  // The trade marks of a frame over this layout and snapshot; none when nothing is marked. While
  // its value is unchanged it is the object handed out last.
  std::shared_ptr<const core::TradesOverlay> CurrentTradesOverlay(
      const core::FootprintLayout& layout, const core::ChartSnapshot& snapshot) {
    return trade_marks_.Overlay(layout, snapshot);
  }
  // The recorded ticks the CRT statistics are back-tested on; none shows that they cannot be.
  // The owner repaints.
  void SetRecordedTicks(std::shared_ptr<const storage::TickStore> store) {
    recorded_ticks_ = std::move(store);
  }
  const std::shared_ptr<const storage::TickStore>& RecordedTicks() const { return recorded_ticks_; }
  // Replaces the back-test the CRT statistics run, before the first frame; for tests.
  void SetCrtBacktest(CrtBacktestRunner::Backtest backtest);
  // The CRT statistics box of a frame of this snapshot, asking for a back-test of it when the
  // chart has recorded ticks; none unless the CRT settings show statistics. While its value is
  // unchanged it is the object handed out last.
  std::shared_ptr<const core::CrtStatsHud> CurrentCrtStats(const core::ChartSnapshotPtr& snapshot);
  // The tooltip shown now: the macro event or else the trade mark under the pointer.
  const std::optional<std::string>& MacroTooltip() const { return macro_tooltip_; }
  // The bar timer is shown with these settings; while set, the chart repaints every second.
  void SetTimerSettings(const std::optional<core::BarTimerSettings>& settings);
  const std::shared_ptr<const core::BarTimerSettings>& TimerSettings() const {
    return timer_settings_;
  }
  // False from the function marks the frame as not live; none counts as live.
  void SetIsLiveData(std::function<bool()> is_live_data);
  // What the predicate says now; live without one.
  bool IsLiveData() const { return !is_live_data_ || is_live_data_(); }
  void SetRenderStats(std::shared_ptr<RenderStats> stats);
  // Resolves a key event to a hot-key action id; none for a key bound to nothing.
  using KeyAction = std::function<std::optional<std::string>(const QKeyEvent&)>;
  // Without one, Escape, Delete and Ctrl+Z act on the drawings.
  void SetKeyAction(KeyAction key_action);
  // Above 0, every frame fits exactly this many candles.
  void SetFixedCandlesToFit(int32_t count);
  // Upper bound of the candles auto zoom fits; 0 or less means no bound.
  void SetMaxCandlesToFit(int32_t count);
  int32_t MaxCandlesToFit() const { return max_candles_to_fit_; }
  void SetHasStrategies(bool has_strategies);
  bool HasStrategies() const { return has_strategies_; }
  // The gamma levels the chart draws; none draws none. An equal value changes nothing, any other
  // repaints. While its value is unchanged, frames get the object handed out last.
  void SetGamma(std::optional<core::GammaOverlay> gamma);
  const std::shared_ptr<const core::GammaOverlay>& Gamma() const { return gamma_; }

  // The view.
  const core::ChartView& View() const { return view_; }
  // The layout of the last prepared frame; none before the first or when nothing was drawn.
  const std::optional<core::FootprintLayout>& Layout() const { return layout_; }
  core::ChartZoomState CaptureZoom() const;
  // Zoom clamped to [0.01, 3]; repaints.
  void RestoreZoom(const core::ChartZoomState& state);
  void ToggleAutoZoom();
  // Turns auto zoom off when it is on; no repaint of its own.
  void DisableAutoZoom();
  // Back to the newest candles with the vertical scale fitted; keeps zoom and display switches.
  void ResetView();
  // The candles auto zoom fits for a chart of `count` candles.
  int32_t CandlesToFit(int32_t count) const;

  // Drawings of this chart's symbol.
  const core::DrawingList& Drawings() const { return drawings_; }
  const core::DrawingPtr& SelectedDrawing() const { return selected_drawing_; }
  // Replaces the drawings without an event; clears the selection and the tool.
  void SetDrawings(std::vector<core::DrawingPtr> drawings);
  // Replaces the drawings as a user edit: raises DrawingsChanged, also for the same list.
  void ChangeDrawings(core::DrawingList drawings);
  // Selects one of the drawings (by identity), or none.
  void SelectDrawing(core::DrawingPtr drawing);
  void UndoLastDrawing();
  void DeleteSelectedDrawing();
  // Keeps only the locked drawings.
  void ClearDrawings();
  void ToggleLock(const core::DrawingPtr& drawing);
  // Opens the style dialog of the drawing over the window: each change shows at once, and an
  // accepted edit is kept (DrawingsChanged) and becomes the style of new drawings.
  void EditDrawing(const core::DrawingPtr& drawing);
  // The drawing under a point of the plot; null elsewhere or without a frame.
  core::DrawingPtr DrawingAt(QPointF point) const;
  // The chart point (candle time, row price) under a pixel; none without a frame.
  std::optional<core::DrawingPoint> ChartPointAt(QPointF point) const;
  // The drag of a drawing in progress; none while no drawing is dragged.
  const std::optional<DrawingDrag>& DrawingDragState() const { return drawing_drag_; }
  // The right-click menu for that point, opened at it.
  void ShowContextMenu(QPointF point);
  // Marks the alarms of these drawings (by identity) as fired.
  void MarkAlarmsFired(const std::vector<core::DrawingPtr>& fired);

  // The three exclusive tools.
  const std::optional<core::DrawingKind>& Tool() const { return tool_; }
  void SetTool(std::optional<core::DrawingKind> kind);
  bool VolumeProfileTool() const { return volume_profile_tool_; }
  void SetVolumeProfileTool(bool on);
  bool MeasureTool() const { return measure_tool_; }
  void SetMeasureTool(bool on);
  const core::DrawingStyle& NewDrawingStyle() const { return new_drawing_style_; }

  // The measurement of a drag with the measuring tool or the middle button, in chart points;
  // each call repaints.
  void StartMeasure(const core::DrawingPoint& origin);
  void MoveMeasure(const core::DrawingPoint& current);
  void EndMeasure();
  const MeasureDrag& Measure() const { return measure_; }

  // Profile ranges: Set is the owner's (no event), Change the user's (raises the event).
  const std::vector<core::ProfileRange>& ProfileRanges() const { return profile_ranges_; }
  const std::optional<double>& PendingRangeStart() const { return range_marker_.PendingStart(); }
  void SetProfileRanges(std::vector<core::ProfileRange> ranges);
  void ChangeProfileRanges(std::vector<core::ProfileRange> ranges);

  // The trading session's latest state, none when there is no session; the provisional prices
  // it confirms are dropped. Repaints.
  void SetTradingState(const std::optional<core::TradingSnapshot>& snapshot);
  int32_t PositionQuantity() const { return trading_.PositionQuantity; }
  double AveragePrice() const { return trading_.AveragePrice; }
  const core::OrderList& Orders() const { return trading_.Orders; }
  // The trading panel's bracket plans and the break-even watch armed for the position; the
  // owner then calls ClearConfirmedProvisionalPrices and repaints.
  void SetPlans(core::BracketPlans::PlanMap plans) { trading_.Plans = std::move(plans); }
  const core::BracketPlans::PlanMap& Plans() const { return trading_.Plans; }
  void SetBreakEvenWatch(std::optional<core::BreakEvenWatch> watch) {
    trading_.BreakEvenWatch = watch;
  }
  const std::optional<core::BreakEvenWatch>& BreakEvenWatch() const {
    return trading_.BreakEvenWatch;
  }

  // Trading lines (FootprintChartControlTrading.cpp). Prices dropped by a drag show until the
  // broker confirms them; the owner clears them all when an order sent from the chart was
  // rejected (not during a drag). Both repaint.
  const core::ProvisionalPrices& ProvisionalPrices() const { return line_drag_.Provisional(); }
  void ClearProvisionalPrices();
  void ClearConfirmedProvisionalPrices();
  // The lines of this frame; empty without a snapshot or with nothing to show.
  std::vector<core::TradingLine> CurrentTradingLines() const;
  // The lines handed to the renderer; null without a line.
  std::shared_ptr<const core::TradingOverlay> CurrentTradingOverlay() const;
  // The chip or line under a point of the price area; none without a layout.
  std::optional<core::TradingChip> TradingChipAt(QPointF point) const;
  std::optional<core::TradingLineHit> TradingLineAt(QPointF point) const;
  // A press on a chip or a line: a close box raises its request, a chip or a draggable line
  // starts a line drag. False when no chip or line is under the point.
  bool PressTradingLine(QPointF point);
  bool LineDragActive() const { return line_drag_.Active(); }
  // The dragged line follows the price of the chart point; repaints.
  void DragTradingLine(const core::DrawingPoint& point);
  // Drops the dragged line: raises the move it asks for, if any; repaints.
  void ReleaseTradingLine();

  // The crosshair of a linked chart of the same window; applied at most once per 50 ms.
  void SetSyncedCrosshair(std::optional<CrosshairPoint> crosshair);
  // The linked chart's crosshair this chart shows now.
  const std::optional<CrosshairPoint>& SyncedCrosshair() const { return synced_crosshair_; }
  // The space bar is down: clicks place orders.
  void SetSpaceHeld(bool held);
  bool SpaceHeld() const { return space_held_; }

  // Visible and in a window that is not minimised.
  bool IsOnScreen() const;

 signals:
  void OrderRequested(vc::core::Side side, vc::core::OrderKind kind, double price);
  void OrderMoveRequested(int order_id, double price);
  void OrderCancelRequested(int order_id);
  void ClosePositionRequested();
  void PlanLegMoveRequested(int plan_order_id, QString leg, double price);
  void PlanLegRemoveRequested(int plan_order_id, QString leg);
  void ProfileRangesChanged(std::vector<vc::core::ProfileRange> ranges);
  void ToolChanged(std::optional<vc::core::DrawingKind> kind);
  void DrawingsChanged(vc::core::DrawingList drawings);
  void VolumeProfileToolChanged(bool on);
  void MeasureToolChanged(bool on);
  void AutoZoomChanged(bool on);
  void MaximizeRequested();
  void ReloadRequested();
  void RefreshRequested();
  void PreferencesRequested();
  void StrategiesRequested();
  // A short message for the window's status area.
  void Hint(QString text);
  // Where the trading lines' labels and chips stand now, in the control's pixels; raised after a
  // frame in which they moved. Widgets over the chart, such as its legend, keep clear of them.
  void TradingLabelsMoved(QList<QRect> boxes);
  // Every pointer move and the pointer leaving; none when the pointer is not over a candle time.
  void CrosshairMoved(std::optional<vc::app::CrosshairPoint> crosshair);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Detach();
  // Hands the profile ranges to the attached engine.
  void PostProfileRanges();
  // Notes whether the control is on screen and repaints once when a publication was missed.
  void RepaintIfMissed();
  void RefreshBarTimer();
  void WatchWindow();

  // Where the control's own child widgets, such as its indicator legend, lie over the chart: the
  // HUD gives way to them.
  std::vector<core::ChartRect> CoveredAreas() const;
  // Raises TradingLabelsMoved, after the frame being prepared, when the labels moved.
  void ReportTradingLabels(const render::FrameInputs& inputs);
  // The frame to draw now; none when there is nothing to draw (no engine or no candles to show).
  std::shared_ptr<const FootprintDrawOperation> PrepareFrame(bool& fill_background);
  std::optional<core::DrawingsOverlay> CurrentDrawingsOverlay(const core::ChartSnapshot& snapshot);
  std::vector<core::TradingLine> TradingLinesOf(const core::ChartSnapshotPtr& snapshot) const;
  std::shared_ptr<const core::TradingOverlay> TradingOverlayOf(
      const core::ChartSnapshotPtr& snapshot) const;
  // The grid of the trading lines' prices: the tick of the instrument orders go to.
  static double TradingTickSize(const core::ChartSnapshotPtr& snapshot);
  void PublishCrosshair();
  void ApplySyncedCrosshair();
  // Shows the tooltip of the macro event, or else of the trade mark, under the point.
  void UpdateMacroTooltip(QPointF point);
  std::optional<std::string> TooltipAt(QPointF point);
  // A runner whose finished runs repaint this control while it exists.
  std::shared_ptr<CrtBacktestRunner> NewCrtRunner(CrtBacktestRunner::Backtest backtest);

  // Pointer and keys (FootprintChartControlInput.cpp).
  core::ChartSnapshotPtr Latest() const;
  // True when the press was taken by one of the press rules before the plot's own.
  bool PressGesture(QMouseEvent& event, int32_t clicks,
                    const std::optional<core::DrawingPoint>& at);
  void PressOnPlot(QMouseEvent& event, int32_t clicks, const std::optional<core::DrawingPoint>& at);
  void HandlePointerMoved(QPointF point);
  void SetHoverCursor(QPointF point);
  bool OnPriceAxis(QPointF point) const;
  void ApplyView(const core::ChartView& view);
  void RequestOrderWhileSpaceHeld(QPointF point, core::OrderKind kind);
  // The first cancellation that applies; false when there was nothing to cancel.
  bool CancelDrawing();

  // Drawings and ranges of the gestures (FootprintChartControlGestures.cpp).
  void AddDrawingPoint(const core::DrawingPoint& point);
  void DragDrawingTo(const core::DrawingPoint& point);
  // Replaces a drawing by identity without an event; the selection follows.
  void ReplaceDrawing(const core::DrawingPtr& old, core::DrawingPtr replacement);
  // False when no range was completed (first point, or no candle under the point).
  bool MarkProfileRangePoint(QPointF point);
  void CompleteProfileRangeFromSwing();
  void AddProfileRange(const core::ProfileRange& range);
  void WarnIfRangeHasNoProfile(const core::ProfileRange& range);

  const int32_t chart_key_;
  const std::unique_ptr<render::FootprintRenderer> renderer_;
  const std::shared_ptr<PublicationGate> gate_ = std::make_shared<PublicationGate>();
  FrameCache frame_cache_;
  std::shared_ptr<const FootprintDrawOperation> last_operation_;
  QList<QRect> trading_labels_;  // as last reported by TradingLabelsMoved

  std::shared_ptr<core::ChartEngine> engine_;
  QMetaObject::Connection publication_;
  QPointer<QWidget> watched_window_;
  QTimer bar_timer_;

  core::ChartView view_;
  std::optional<core::FootprintLayout> layout_;
  std::optional<double> followed_price_;
  std::optional<QPointF> pointer_;

  core::DrawingList drawings_ = std::make_shared<const std::vector<core::DrawingPtr>>();
  core::DrawingPtr selected_drawing_;
  std::optional<core::DrawingKind> tool_;
  DrawingPlacement placement_;
  std::optional<DrawingDrag> drawing_drag_;
  core::DrawingStyle new_drawing_style_;
  bool volume_profile_tool_ = false;
  bool measure_tool_ = false;
  MeasureDrag measure_;

  std::vector<core::ProfileRange> profile_ranges_;
  ProfileRangeMarker range_marker_;
  bool space_held_ = false;
  ClickCounter clicks_;
  PanDrag pan_;
  ScaleDrag scale_drag_;

  ChartTradingState trading_;
  TradingLineDrag line_drag_;

  std::optional<CrosshairPoint> synced_crosshair_;
  std::optional<CrosshairPoint> pending_synced_crosshair_;
  bool sync_timer_pending_ = false;

  std::optional<core::CrtSettings> crt_;
  std::shared_ptr<const core::BarTimerSettings> timer_settings_;
  core::MacroEventList macro_events_;
  ChartTradeMarks trade_marks_;
  std::shared_ptr<const storage::TickStore> recorded_ticks_;
  std::shared_ptr<CrtBacktestRunner> crt_runner_;
  std::shared_ptr<const core::CrtStatsHud> last_crt_stats_;
  std::optional<std::string> macro_tooltip_;
  bool show_macro_events_ = true;
  std::function<bool()> is_live_data_;
  std::shared_ptr<RenderStats> render_stats_;
  KeyAction key_action_;
  int32_t fixed_candles_to_fit_ = 0;
  int32_t max_candles_to_fit_ = 300;
  bool has_strategies_ = false;
  std::shared_ptr<const core::GammaOverlay> gamma_;
};

}  // namespace vc::app
