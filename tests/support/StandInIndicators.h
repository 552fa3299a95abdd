#pragma once

#include <memory>

#include "core/indicators/IndicatorMap.h"

namespace vc::test {

// The program's 32 indicators as stand-ins that compute nothing: the real keys, titles, settings
// types, and instance rules in catalog order. "ema" and "sma" describe their settings as
// "(period)" and give every further instance its own period (50, 200, 100, 10, then again).
std::shared_ptr<const core::IndicatorMap> StandInCatalog();

}  // namespace vc::test
