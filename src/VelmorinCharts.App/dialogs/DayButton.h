#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDate>

#include "VelmorinCharts.App/dialogs/DateRangeSelection.h"

namespace vc::app {

// One day of the range calendar.
class DayButton : public QAbstractButton {
  Q_OBJECT

 public:
  struct Style {
    QColor Background;  // transparent when neither marked nor inside the range
    QColor Text;
    bool Bold = false;
    bool Struck = false;  // outside the selectable bounds
    int CornerRadius = 0;
    bool operator==(const Style&) const = default;
  };

  DayButton(QDate day, const DateRangeSelection::DayLook& look, QWidget* parent = nullptr);

  static Style StyleFor(QDate day, const DateRangeSelection::DayLook& look);

  QDate Day() const { return day_; }
  const Style& Look() const { return style_; }

  QSize sizeHint() const override { return {32, 32}; }
  QSize minimumSizeHint() const override { return {20, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QDate day_;
  Style style_;
};

}  // namespace vc::app
