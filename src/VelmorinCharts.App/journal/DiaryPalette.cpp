/*
 * Picks a colour by sign; NaN fails both comparisons and ends as Muted.
 */
#include "VelmorinCharts.App/journal/DiaryPalette.h"

namespace vc::app {

const QColor& DiaryPalette::For(double amount) {
  if (amount > 0) return Gain;
  if (amount < 0) return Loss;
  return Muted;
}

}  // namespace vc::app
