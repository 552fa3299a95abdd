// The chart's layers that come from outside its engine: the CRT statistics back-tested on the
// recorded ticks, and the tooltips of the macro events and the trade marks.
#include <QCoreApplication>
#include <QPointer>
#include <QTimeZone>
#include <QToolTip>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "core/chart/OverlayProjection.h"
#include "core/journal/TradeMarks.h"
#include "core/market/MacroEventLines.h"

namespace vc::app {

std::shared_ptr<CrtBacktestRunner> FootprintChartControl::NewCrtRunner(
    CrtBacktestRunner::Backtest backtest) {
  // Called on the worker, which may finish after this control is gone: the repaint is posted
  // to the application object and only reaches a control that still exists.
  auto completed = [control = QPointer<FootprintChartControl>(this)] {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(
        application,
        [control] {
          if (control) control->RequestRepaint(RepaintCrtStatistics);
        },
        Qt::QueuedConnection);
  };
  return CrtBacktestRunner::Create(std::move(completed), std::move(backtest));
}

void FootprintChartControl::SetCrtBacktest(CrtBacktestRunner::Backtest backtest) {
  crt_runner_ = NewCrtRunner(std::move(backtest));
  last_crt_stats_.reset();
}

std::shared_ptr<const core::CrtStatsHud> FootprintChartControl::CurrentCrtStats(
    const core::ChartSnapshotPtr& snapshot) {
  if (!crt_ || !crt_->ShowStats) {
    last_crt_stats_.reset();
    return nullptr;
  }
  core::CrtStatsHud stats;
  if (recorded_ticks_) {
    crt_runner_->Request(snapshot, *crt_, recorded_ticks_);
    if (const std::optional<core::CrtBacktestResult> result = crt_runner_->Result()) {
      stats.Lines = result->Lines();
      stats.Positive = result->NetR >= 0;
    } else {
      stats.Lines = {"CRT por ticks", "Calculando con los ticks grabados…"};
    }
  } else {
    stats.Lines = {"CRT por ticks", "Sin ticks grabados: no se puede simular"};
  }
  // Frames compare the box by identity: an equal one keeps the frame cache serving.
  if (!last_crt_stats_ || !(*last_crt_stats_ == stats)) {
    last_crt_stats_ = std::make_shared<const core::CrtStatsHud>(std::move(stats));
  }
  return last_crt_stats_;
}

std::optional<std::string> FootprintChartControl::TooltipAt(QPointF point) {
  if (!layout_ || !engine_) return std::nullopt;
  const core::ChartSnapshotPtr snapshot = engine_->Latest();
  if (!snapshot) return std::nullopt;
  const QTimeZone zone = QTimeZone::systemTimeZone();
  if (show_macro_events_ && macro_events_ && !macro_events_->empty() &&
      snapshot->Candles.Count() > 0) {
    const double bar_seconds = snapshot->Timeframe ? snapshot->Timeframe->Seconds : 0;
    const core::OverlayProjection projection(snapshot->Candles, *layout_, bar_seconds);
    const std::vector<core::MacroLine> lines =
        core::MacroEventLines::Layout(*macro_events_, projection, layout_->AxisLeft, zone);
    if (const auto event = core::MacroEventLines::EventAt(lines, point.x(), point.y())) {
      return core::MacroEventLines::TooltipOf(*event, zone);
    }
  }
  const std::shared_ptr<const core::TradesOverlay> trades =
      CurrentTradesOverlay(*layout_, *snapshot);
  if (!trades) return std::nullopt;
  const auto mark = core::TradeMarks::MarkAt(trades->Marks, trades->Settings, point.x(), point.y());
  if (!mark) return std::nullopt;
  return core::TradeMarks::TooltipOf(mark->Trade, zone);
}

void FootprintChartControl::UpdateMacroTooltip(QPointF point) {
  std::optional<std::string> text = TooltipAt(point);
  if (text == macro_tooltip_) return;
  macro_tooltip_ = std::move(text);
  const QString shown = macro_tooltip_ ? QString::fromStdString(*macro_tooltip_) : QString();
  setToolTip(shown);
  if (macro_tooltip_) {
    QToolTip::showText(mapToGlobal(point.toPoint()), shown, this);
  } else {
    QToolTip::hideText();
  }
}

}  // namespace vc::app
