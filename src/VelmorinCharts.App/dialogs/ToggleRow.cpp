/*
 * Widens the clickable area of a toggle to its whole row: a press on the row flips the toggle from
 * code, while a press on the toggle or one of its children is left to the toggle.
 */
#include "VelmorinCharts.App/dialogs/ToggleRow.h"

#include <QCheckBox>
#include <QMouseEvent>

namespace vc::app {

ToggleRow::ToggleRow(QAbstractButton* toggle, QWidget* parent) : KitPanel(parent), toggle_(toggle) {
  setCursor(Qt::PointingHandCursor);
}

Qt::CheckState ToggleRow::Flipped(Qt::CheckState state) {
  return state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
}

void ToggleRow::mousePressEvent(QMouseEvent* event) {
  if (toggle_ == nullptr || !toggle_->isEnabled()) return;
  QWidget* pressed = childAt(event->position().toPoint());
  if (pressed != nullptr && (pressed == toggle_ || toggle_->isAncestorOf(pressed))) return;
  // A partly checked box reports isChecked() as true, so the two-state branch would uncheck it;
  // going by checkState() checks it instead.
  if (auto* box = qobject_cast<QCheckBox*>(toggle_.data()); box && box->isTristate()) {
    box->setCheckState(Flipped(box->checkState()));
  } else {
    toggle_->setChecked(Flipped(toggle_->isChecked() ? Qt::Checked : Qt::Unchecked) == Qt::Checked);
  }
  event->accept();
}

}  // namespace vc::app
