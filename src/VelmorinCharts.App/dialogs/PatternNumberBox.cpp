/*
 * Writes the box's number with its pattern, then adapts that text to the box's locale; the base
 * class calls textFromValue to build what it shows.
 */
#include "VelmorinCharts.App/dialogs/PatternNumberBox.h"

#include <utility>

#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::app {

PatternNumberBox::PatternNumberBox(std::string pattern, QWidget* parent)
    : OptionalNumberBox(parent), pattern_(std::move(pattern)) {}

QString PatternNumberBox::textFromValue(double value) const {
  return QString::fromStdString(
      core::LocaleNumber::Localize(core::NumberFormat::Custom(value, pattern_), locale()));
}

}  // namespace vc::app
