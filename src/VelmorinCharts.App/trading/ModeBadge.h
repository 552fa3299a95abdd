#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "core/trading/TradingPanelDisplay.h"

namespace vc::app {

// The coloured box at the top of a trading panel that says where its orders go.
class ModeBadge : public KitPanel {
  Q_OBJECT

 public:
  explicit ModeBadge(QWidget* parent = nullptr);

  void Show(const core::PanelBadge& badge);

  QString Text() const { return label_->text(); }
  QColor Colour() const { return Background().color(); }

 private:
  QLabel* label_;
};

}  // namespace vc::app
