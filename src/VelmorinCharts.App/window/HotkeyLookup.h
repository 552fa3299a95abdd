#pragma once

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "core/settings/HotkeyStore.h"

namespace vc::app {

// The key resolver every chart of a window shares: the action the hot-key store binds to the
// pressed combination, none for a key without a name or without a binding. Reads the store at
// each key, so a changed binding applies at once; the store must outlive the charts.
FootprintChartControl::KeyAction HotkeyLookup(const core::HotkeyStore& hotkeys);

}  // namespace vc::app
