/*
 * Polls a chart engine on a timer and paints a short text about its latest snapshot, centred on a
 * dark bordered panel. Refresh rebuilds the text only when the snapshot's revision differs from
 * the one last shown, and painting merely draws the cached string. Polling starts with Attach.
 */
#include "VelmorinCharts.App/window/ChartAreaPlaceholder.h"

#include <QPainter>
#include <string>
#include <utility>

#include "core/util/NumberFormat.h"

namespace vc::app {

ChartAreaPlaceholder::ChartAreaPlaceholder(QWidget* parent) : QWidget(parent) {
  setMinimumSize(120, 80);
  timer_.setInterval(RefreshIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &ChartAreaPlaceholder::Refresh);
}

void ChartAreaPlaceholder::Attach(std::shared_ptr<core::ChartEngine> engine) {
  engine_ = std::move(engine);
  // Forgets the old engine's revision; otherwise a new engine that happens to be at the same
  // revision would leave the old text standing.
  shown_revision_ = -1;
  Refresh();
  timer_.start();
}

void ChartAreaPlaceholder::Refresh() {
  if (!engine_) return;
  const core::ChartSnapshotPtr snapshot = engine_->Latest();
  if (snapshot->Revision == shown_revision_) return;
  shown_revision_ = snapshot->Revision;
  text_ = Describe(*snapshot);
  update();
}

QString ChartAreaPlaceholder::Describe(const core::ChartSnapshot& snapshot) {
  std::string text;
  if (snapshot.Instrument) text += snapshot.Instrument->Symbol;
  if (snapshot.Timeframe) text += " · " + std::string(snapshot.Timeframe->Code);
  text += "\nVelas: " + std::to_string(snapshot.Candles.Count());
  // The price also needs the instrument, which gives its number of decimals.
  if (snapshot.LastPrice && snapshot.Instrument) {
    text += "\nÚltimo: " +
            core::NumberFormat::Fixed(*snapshot.LastPrice, snapshot.Instrument->PriceDecimals());
  }
  return QString::fromStdString(text);
}

void ChartAreaPlaceholder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(QRgb{0x14171c}));
  painter.setPen(QColor(QRgb{0x2c3440}));
  // One pixel less each way, because the outline drawRect draws would otherwise fall outside the
  // widget on the right and bottom.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(QColor(QRgb{0xc9d1d9}));
  painter.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace vc::app
