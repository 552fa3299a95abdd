/*
 * Stacks three sections with a draggable divider above the middle and the lower one. A press
 * freezes the current heights, and each move then computes new ones from that snapshot through
 * DraggedHeights and fixes the middle and lower sections to them.
 */
#include "VelmorinCharts.App/panels/StackedSections.h"

#include <QVBoxLayout>
#include <cmath>

namespace vc::app {

StackedSections::StackedSections(QWidget* upper, QWidget* middle, QWidget* lower, QWidget* parent)
    : QWidget(parent),
      upper_(upper),
      middle_(middle),
      lower_(lower),
      upper_divider_(new SectionDivider(
          DividerHeight, [this] { FreezeHeights(); },
          [this](double distance) { MoveDivider(SectionDividerKind::Upper, distance); })),
      lower_divider_(new SectionDivider(
          DividerHeight, [this] { FreezeHeights(); },
          [this](double distance) { MoveDivider(SectionDividerKind::Lower, distance); })) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  upper_->setMinimumHeight(static_cast<int>(SectionHeights::UpperMinimum));
  middle_->setMinimumHeight(static_cast<int>(SectionHeights::SectionMinimum));
  middle_->setMaximumHeight(static_cast<int>(SectionHeights::MiddleMaximum));
  lower_->setMinimumHeight(static_cast<int>(SectionHeights::SectionMinimum));
  lower_->setMaximumHeight(static_cast<int>(SectionHeights::LowerMaximum));
  // Only the upper section stretches; the others keep the height their content asks for.
  layout->addWidget(upper_, 1);
  layout->addWidget(upper_divider_);
  layout->addWidget(middle_);
  layout->addWidget(lower_divider_);
  layout->addWidget(lower_);
}

SectionHeights StackedSections::Heights() const {
  return {static_cast<double>(upper_->height()), static_cast<double>(middle_->height()),
          static_cast<double>(lower_->height())};
}

// Runs at each press, before any move, since MoveDivider measures from frozen_. Fixing a height
// replaces both its minimum and maximum, so from the first press the content no longer sizes these
// two sections, even if no drag follows.
void StackedSections::FreezeHeights() {
  frozen_ = Heights();
  middle_->setFixedHeight(static_cast<int>(frozen_.Middle));
  lower_->setFixedHeight(static_cast<int>(frozen_.Lower));
}

void StackedSections::MoveDivider(SectionDividerKind divider, double distance) {
  // The computed Upper is not applied: the upper section is the only one that stretches, so the
  // layout gives it what remains.
  const SectionHeights heights = DraggedHeights(frozen_, divider, distance);
  middle_->setFixedHeight(static_cast<int>(std::lround(heights.Middle)));
  lower_->setFixedHeight(static_cast<int>(std::lround(heights.Lower)));
}

}  // namespace vc::app
