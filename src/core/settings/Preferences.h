#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/app/SoundSettings.h"
#include "core/app/UpdateChannels.h"

namespace vc::core {

// The kinds of push notice a user can switch on or off.
enum class NtfyCategory { Orders = 0, LineAlarms = 1, RectangleAlarms = 2, IndicatorAlerts = 3 };

// The two side panes of a chart window; the main chart has its own properties.
enum class SidePaneSide { Top = 0, Bottom = 1 };

// The user's application-wide preferences. A value: every change is a copy with some members
// replaced, not normalised until it is saved or `Normalized` is called.
struct Preferences {
  static constexpr int32_t MaxAlarmDistanceTicks = 50;
  static constexpr int32_t MaxDefaultExitTicks = 2000;
  static constexpr int32_t MaxBreakEvenOffsetTicks = 100;
  static constexpr int32_t DefaultAutoZoomCandles = 300;
  static constexpr int32_t MaxAutoZoomCandles = 5000;
  static constexpr int32_t DefaultRepaintIntervalMs = 33;
  static constexpr int32_t MinRepaintIntervalMs = 16;
  static constexpr int32_t MaxRepaintIntervalMs = 2000;
  static constexpr int32_t DefaultLatencyWarningMs = 1000;
  static constexpr int32_t MinLatencyWarningMs = 50;
  static constexpr int32_t MaxLatencyWarningMs = 60000;
  static constexpr int32_t DefaultLowerTimeframeWidth = 360;
  static constexpr int32_t DefaultLowerTimeframeHeight = 220;
  static constexpr int32_t MinLowerTimeframeWidth = 200;
  static constexpr int32_t MaxLowerTimeframeWidth = 900;
  static constexpr int32_t MinLowerTimeframeHeight = 120;
  static constexpr int32_t MaxLowerTimeframeHeight = 600;
  static constexpr double MinNumbersZoom = 0.26;
  static constexpr double MaxNumbersZoom = 3;
  static constexpr double DefaultNumbersZoom = 0.5;

  int32_t AlarmDistanceTicks = 2;
  bool CrossTrading = true;
  int32_t DefaultStopTicks = 0;
  int32_t DefaultTargetTicks = 0;
  int32_t BreakEvenOffsetTicks = 1;
  bool ShowContractNumbers = true;
  bool ShowCandlePointOfControl = false;
  int32_t AutoZoomCandles = DefaultAutoZoomCandles;
  bool ArmOrdersByDefault = true;
  bool BracketEnabled = true;
  std::string NtfyTopic;
  std::string NtfyServer;
  std::string TickServer;
  bool NtfyOrders = true;
  bool NtfySimulatedOrders = false;
  bool NtfyLineAlarms = true;
  bool NtfyRectangleAlarms = true;
  bool NtfyIndicatorAlerts = true;
  bool MacroCalendarHighImpactOnly = false;
  bool MacroCalendarShowPast = false;
  bool MacroCalendarUnitedStatesOnly = false;
  std::string UpdateChannel = std::string(UpdateChannels::Stable);
  bool LowerTimeframeWindow = false;
  int32_t LowerTimeframeWidth = DefaultLowerTimeframeWidth;
  int32_t LowerTimeframeHeight = DefaultLowerTimeframeHeight;
  std::string QuickTimeframes;
  std::string QuickTimeframesTopPane;
  std::string QuickTimeframesBottomPane;
  double NumbersMinZoom = DefaultNumbersZoom;
  double NumbersMinZoomTopPane = DefaultNumbersZoom;
  double NumbersMinZoomBottomPane = DefaultNumbersZoom;
  int32_t LatencyWarningMs = DefaultLatencyWarningMs;
  int32_t RepaintIntervalMs = DefaultRepaintIntervalMs;
  SoundSettings Sounds = SoundSettings::Default();

  double NumbersMinZoomOfSide(SidePaneSide side) const;
  // A copy with that side's zoom replaced, not clamped.
  Preferences WithNumbersMinZoomOfSide(SidePaneSide side, double zoom) const;
  const std::string& QuickTimeframesOfSide(SidePaneSide side) const;
  Preferences WithQuickTimeframesOfSide(SidePaneSide side, std::string text) const;

  // The sound chosen for the event; "none" for an event without a choice.
  std::string SoundFor(std::string_view event_key) const;

  // Whether push notices of that kind go out: never without a topic.
  bool SendsToNtfy(NtfyCategory category) const;
  // Order notices; for a simulated account only when those are switched on too.
  bool SendsOrderToNtfy(bool simulated_account) const;

  // The numbers zoom within 0.26..3; a non-finite zoom gives 0.5.
  static double ClampedNumbersZoom(double zoom);

  // A copy with every ranged member brought into its range, the server texts and topic trimmed,
  // the update channel normalised and a sound for exactly every known event.
  Preferences Normalized() const;

  bool operator==(const Preferences& other) const;
};

std::string ToString(const Preferences& preferences);

}  // namespace vc::core
