#pragma once

#include <QAbstractButton>
#include <QPointer>

#include "VelmorinCharts.App/dialogs/KitPanel.h"

namespace vc::app {

// A setting row that flips its toggle when pressed anywhere but on the toggle itself (which
// flips on its own). A disabled toggle is left alone.
class ToggleRow : public KitPanel {
  Q_OBJECT

 public:
  ToggleRow(QAbstractButton* toggle, QWidget* parent = nullptr);

  QAbstractButton* ToggleControl() const { return toggle_; }

  // Checked becomes unchecked; unchecked and partly checked become checked.
  static Qt::CheckState Flipped(Qt::CheckState state);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPointer<QAbstractButton> toggle_;
};

}  // namespace vc::app
