#pragma once

#include <QLineEdit>
#include <QValidator>
#include <optional>

#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"

namespace vc::app {

// A number box that clips what is typed into its range, whole numbers shown as "0" and
// decimal ones as "0.##" in the user's locale. A number beyond a bound is let through while
// typing and becomes that bound once editing finishes.
class ClippedNumberBox : public OptionalNumberBox {
  Q_OBJECT

 public:
  ClippedNumberBox(double minimum, double maximum, double step, int decimals,
                   QWidget* parent = nullptr);

  QLineEdit* Editor() const { return lineEdit(); }

  QString textFromValue(double value) const override;
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;

 private:
  std::optional<double> Typed(const QString& text) const;

  int decimals_;
};

}  // namespace vc::app
