#pragma once

#include <string>
#include <vector>

#include "VelmorinCharts.App/journal/DiaryChart.h"

namespace vc::app {

// One bar of a diary bar chart: the text under it, its money amount and its tooltip (empty for a
// bar without trades).
struct ChartBar {
  std::string Label;
  double Value = 0;
  std::string Tip;

  bool operator==(const ChartBar& other) const;
};

std::string ToString(const ChartBar& bar);

// Money bars over a zero line, green above and red below, with a label under every bar the width
// allows and each bar's tip as the tooltip under the pointer. Bars without value and tip draw
// the empty state. UI thread only.
class DiaryBarChart : public DiaryChart {
  Q_OBJECT

 public:
  explicit DiaryBarChart(QWidget* parent = nullptr);

  const std::vector<ChartBar>& Bars() const { return bars_; }
  // Takes the bars and redraws.
  void SetBars(std::vector<ChartBar> bars);
  // No bars, or every bar with value 0 and no tip.
  bool ShowsEmptyState() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::vector<ChartBar> bars_;
};

}  // namespace vc::app
