/*
 * Switches the hidden flag kept in core::Money and signals real changes.
 */
#include "app/AmountPrivacy.h"

#include "core/marketdata/Money.h"

namespace vc::app {

AmountPrivacy& AmountPrivacy::Instance() {
  static AmountPrivacy instance;
  return instance;
}

// The flag is set before the signal, so slots reading it get the new value.
void AmountPrivacy::Set(bool hidden) {
  if (core::Money::Hidden() == hidden) return;
  core::Money::SetHidden(hidden);
  emit Instance().Changed(hidden);
}

}  // namespace vc::app
