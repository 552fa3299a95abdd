#pragma once

#include <string_view>

#include "core/indicators/IndicatorSettings.h"

namespace vc::test {

// One settings record type as the indicator settings JSON must write and read it.
struct SettingsJsonCase {
  core::IndicatorSettings Defaults;  // the record as a new value holds it
  std::string_view DefaultJson;      // the defaults written without white space
  core::IndicatorSettings Changed;   // a value differing from the defaults
};

// Checks, through IndicatorSettingsJson, that the defaults are written as DefaultJson with one
// key per member, read back equal (directly, and through the laying over the defaults from {}),
// and that the changed value round-trips and differs from the defaults.
void ExpectSettingsJsonCase(const SettingsJsonCase& c);

}  // namespace vc::test
