#pragma once

#include <QString>
#include <string>

class QWidget;

namespace vc::app {

// The symbol as the top row's selector lists it: "ES · E-mini S&P 500" for a registered
// instrument, the bare symbol otherwise (empty for none).
QString SymbolLabel(const std::string& symbol);

// A horizontal row of a vertically centred caption and the control, 8 pixels apart.
QWidget* Labeled(const QString& label, QWidget* control);

}  // namespace vc::app
