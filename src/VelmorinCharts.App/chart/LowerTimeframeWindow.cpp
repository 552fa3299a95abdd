/*
 * Builds a small, display-only chart on an engine of its own, with the extra panels switched off
 * and a fixed number of candles fitted. The chart sits in a clip panel inside the painted border,
 * and SetSize keeps window, panel and chart in step.
 */
#include "VelmorinCharts.App/chart/LowerTimeframeWindow.h"

#include <QPainter>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "core/chart/ChartGeometry.h"

namespace vc::app {
namespace {

constexpr QRgb kBackground = 0xFF14171C;
constexpr QRgb kBorder = 0xFF484F58;
constexpr int kBorderWidth = 1;
constexpr double kCornerRadius = 3;

}  // namespace

LowerTimeframeWindow::LowerTimeframeWindow(core::InstrumentPtr instrument,
                                           const core::Timeframe& timeframe,
                                           int publish_interval_ms, QWidget* parent)
    : QWidget(parent),
      engine_(std::make_shared<core::ChartEngine>(std::move(instrument), timeframe,
                                                  publish_interval_ms)) {
  // Also keeps the pointer off its chart: everything reaches the main chart below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Children are clipped to their parent: the chart's price axis lies outside the clip panel.
  clip_ = new QWidget(this);
  chart_ = new FootprintChartControl(clip_);
  // Keeps the keyboard focus from moving to this chart by click or tab.
  chart_->setFocusPolicy(Qt::NoFocus);
  chart_->SetShowContractNumbers(false);
  chart_->SetShowBarStats(false);
  chart_->SetShowVolumePanel(false);
  chart_->SetShowHud(false);
  chart_->SetFixedCandlesToFit(CandlesShown);
  chart_->Attach(engine_);
  SetSize(DefaultWidth, DefaultHeight);
  hide();
}

void LowerTimeframeWindow::SetSize(int width, int height) {
  setFixedSize(width, height);
  const int inner_width = width - 2 * kBorderWidth;
  const int inner_height = height - 2 * kBorderWidth;
  clip_->setGeometry(kBorderWidth, kBorderWidth, inner_width, inner_height);
  // At the default width of 360 the panel is 358 wide and the chart 358 plus the axis width, so
  // exactly the axis falls outside the panel.
  chart_->setGeometry(0, 0, inner_width + static_cast<int>(core::ChartGeometry::PriceAxisWidth),
                      inner_height);
}

void LowerTimeframeWindow::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(kBorder), kBorderWidth));
  painter.setBrush(QColor::fromRgba(kBackground));
  // Half a pixel inwards, the centre of the one-pixel border runs through pixel centres and its
  // outer half is not cut off.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                          kCornerRadius);
}

}  // namespace vc::app
