#pragma once

#include <QLabel>
#include <QString>

#include "VelmorinCharts.App/options/GammaRegimeStatus.h"

namespace vc::app {

// The small bordered box of a chart window that shows the gamma regime; hidden until the
// window's watcher shows a status other than Hidden.
class GammaRegimeBadge : public QLabel {
  Q_OBJECT

 public:
  explicit GammaRegimeBadge(QWidget* parent = nullptr);

  // Visible for every status but Hidden; any value outside the known ones reads "Gamma ?".
  void Show(GammaRegimeStatus status);
  // The colour of the text and the border, "#rrggbb".
  const QString& Color() const { return color_; }

 private:
  QString color_;
};

}  // namespace vc::app
