#pragma once

#include <QLineEdit>
#include <QValidator>

#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"

namespace vc::app {

// A box of whole numbers without spin buttons that may be emptied. A number typed past the
// bounds is taken while typing and becomes the nearest bound once editing finishes, instead of
// being refused key by key.
class WholeNumberBox : public OptionalNumberBox {
  Q_OBJECT

 public:
  WholeNumberBox(int minimum, int maximum, QWidget* parent = nullptr);

  QLineEdit* Editor() const { return lineEdit(); }

  QValidator::State validate(QString& text, int& position) const override;
  void fixup(QString& text) const override;
};

}  // namespace vc::app
