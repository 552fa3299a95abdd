#pragma once

#include <QWidget>

#include "VelmorinCharts.App/panels/SectionDivider.h"
#include "VelmorinCharts.App/panels/SectionHeights.h"

namespace vc::app {

// A column of three sections with a draggable divider between each two: the upper one takes
// whatever height is left (at least 120); the middle and lower ones size to their content, within
// 60 to 320 and 60 to 380, until the first press on a divider fixes them in pixels. From then on
// only a drag changes them, and they may grow past those maximums. Nothing is saved.
class StackedSections : public QWidget {
  Q_OBJECT

 public:
  static constexpr int DividerHeight = 5;

  StackedSections(QWidget* upper, QWidget* middle, QWidget* lower, QWidget* parent = nullptr);

  SectionDivider* UpperDivider() const { return upper_divider_; }
  SectionDivider* LowerDivider() const { return lower_divider_; }
  // The sections' present heights.
  SectionHeights Heights() const;

 private:
  void FreezeHeights();
  void MoveDivider(SectionDividerKind divider, double distance);

  QWidget* upper_;
  QWidget* middle_;
  QWidget* lower_;
  SectionDivider* upper_divider_;
  SectionDivider* lower_divider_;
  SectionHeights frozen_;
};

}  // namespace vc::app
