#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "core/marketdata/ChartEngine.h"

namespace vc::app {

// Stands in for the footprint chart control until it exists: shows what the attached engine
// last published (instrument, timeframe, candle count, last price), read from Latest every
// 250 ms, so a window can be seen running on its feed.
class ChartAreaPlaceholder : public QWidget {
  Q_OBJECT

 public:
  static constexpr int RefreshIntervalMs = 250;

  explicit ChartAreaPlaceholder(QWidget* parent = nullptr);

  // Shows this engine from now on; the widget keeps it alive while it shows it.
  void Attach(std::shared_ptr<core::ChartEngine> engine);

  // The text shown for the snapshot last read.
  QString Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Refresh();
  static QString Describe(const core::ChartSnapshot& snapshot);

  std::shared_ptr<core::ChartEngine> engine_;
  int64_t shown_revision_ = -1;
  QString text_;
  QTimer timer_;
};

}  // namespace vc::app
