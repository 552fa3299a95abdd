#pragma once

#include <QString>
#include <string>

#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"

namespace vc::app {

// A number box that may be emptied, showing its number with a custom pattern ("0", "0.##",
// "0.00") in the current locale. Typed numbers may carry more decimals than the pattern shows.
class PatternNumberBox : public OptionalNumberBox {
  Q_OBJECT

 public:
  explicit PatternNumberBox(std::string pattern, QWidget* parent = nullptr);

  const std::string& Pattern() const { return pattern_; }
  // The number, or the given one while the box is empty.
  double ValueOr(double empty) const { return Value().value_or(empty); }

  QString textFromValue(double value) const override;

 private:
  std::string pattern_;
};

}  // namespace vc::app
