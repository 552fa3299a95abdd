/*
 * Composes two pieces of a window's top row: the text for a symbol, built from the instrument
 * registry when the symbol is found there, and a captioned row that wraps an existing control.
 */
#include "VelmorinCharts.App/window/TopRowLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "core/marketdata/Instrument.h"

namespace vc::app {

QString SymbolLabel(const std::string& symbol) {
  const core::InstrumentPtr instrument = core::Instruments::Find(symbol);
  if (!instrument) return QString::fromStdString(symbol);
  return QString::fromStdString(symbol + " · " + instrument->Description);
}

QWidget* Labeled(const QString& label, QWidget* control) {
  constexpr int kSpacing = 8;
  // The row starts without a parent, so the caller must give it one or delete it; its layout makes
  // the caption and the control its children.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kSpacing);
  layout->addWidget(new QLabel(label), 0, Qt::AlignVCenter);
  layout->addWidget(control, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace vc::app
