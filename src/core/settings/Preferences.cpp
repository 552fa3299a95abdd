/*
 * Answers questions about a set of preferences and builds changed copies of it; none of the
 * methods alters the object it is called on. Setters for a side pane store what they are given,
 * and Normalized is the step that brings values into range. Normalized, the equality operator and
 * ToString each name the members by hand, so a new member has to be added to the last two, and to
 * Normalized as well when it has a range or a canonical form.
 */
#include "core/settings/Preferences.h"

#include <algorithm>
#include <cmath>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"
#include "core/util/Utf8.h"

namespace vc::core {

// Two-way choice: a side other than Top reads the bottom pane's value. The other methods that take
// a side choose in the same way.
double Preferences::NumbersMinZoomOfSide(SidePaneSide side) const {
  return side == SidePaneSide::Top ? NumbersMinZoomTopPane : NumbersMinZoomBottomPane;
}

// The zoom is stored as given, so 10 stays 10 in the copy and becomes 3 only once Normalized runs.
Preferences Preferences::WithNumbersMinZoomOfSide(SidePaneSide side, double zoom) const {
  Preferences copy = *this;
  (side == SidePaneSide::Top ? copy.NumbersMinZoomTopPane : copy.NumbersMinZoomBottomPane) = zoom;
  return copy;
}

// Returns a reference into this object, so it must not outlive the preferences it came from.
const std::string& Preferences::QuickTimeframesOfSide(SidePaneSide side) const {
  return side == SidePaneSide::Top ? QuickTimeframesTopPane : QuickTimeframesBottomPane;
}

// The text is taken by value and moved into the copy. It is not trimmed here, nor later in
// Normalized.
Preferences Preferences::WithQuickTimeframesOfSide(SidePaneSide side, std::string text) const {
  Preferences copy = *this;
  (side == SidePaneSide::Top ? copy.QuickTimeframesTopPane : copy.QuickTimeframesBottomPane) =
      std::move(text);
  return copy;
}

std::string Preferences::SoundFor(std::string_view event_key) const {
  return Sounds.For(event_key);
}

bool Preferences::SendsToNtfy(NtfyCategory category) const {
  // Tests for blank rather than empty, because a value that has not been normalised may still hold
  // a topic made of spaces only.
  if (IsBlank(NtfyTopic)) return false;
  switch (category) {
    case NtfyCategory::Orders:
      return NtfyOrders;
    case NtfyCategory::LineAlarms:
      return NtfyLineAlarms;
    case NtfyCategory::RectangleAlarms:
      return NtfyRectangleAlarms;
    case NtfyCategory::IndicatorAlerts:
      return NtfyIndicatorAlerts;
  }
  // Reached only by a number outside the enumeration, which sends nothing.
  return false;
}

// The simulated switch narrows the order switch and cannot replace it. With a topic set and the
// other members at their defaults, a real order is sent and a simulated one is not; with
// NtfyOrders off, neither is.
bool Preferences::SendsOrderToNtfy(bool simulated_account) const {
  return SendsToNtfy(NtfyCategory::Orders) && (!simulated_account || NtfySimulatedOrders);
}

double Preferences::ClampedNumbersZoom(double zoom) {
  // This must come before the clamp: comparisons with NaN are false, so std::clamp would hand NaN
  // back. Infinity also gives 0.5 here, not the upper limit of 3.
  if (!std::isfinite(zoom)) return DefaultNumbersZoom;
  return std::clamp(zoom, MinNumbersZoom, MaxNumbersZoom);
}

// Starts from a full copy, so members not named below, such as the switches and the quick
// timeframes, pass through unchanged. Every value is read from this object and written to the
// copy.
Preferences Preferences::Normalized() const {
  Preferences n = *this;
  // The lower limit is 1 here, while the tick counts below may be 0: an alarm distance of 0
  // becomes 1, and a default stop of -5 becomes 0.
  n.AlarmDistanceTicks = std::clamp(AlarmDistanceTicks, 1, MaxAlarmDistanceTicks);
  n.DefaultStopTicks = std::clamp(DefaultStopTicks, 0, MaxDefaultExitTicks);
  n.DefaultTargetTicks = std::clamp(DefaultTargetTicks, 0, MaxDefaultExitTicks);
  n.BreakEvenOffsetTicks = std::clamp(BreakEvenOffsetTicks, 0, MaxBreakEvenOffsetTicks);
  n.AutoZoomCandles = std::clamp(AutoZoomCandles, 0, MaxAutoZoomCandles);
  n.NtfyTopic = TrimWhiteSpace(NtfyTopic);
  n.NtfyServer = TrimWhiteSpace(NtfyServer);
  n.TickServer = TrimWhiteSpace(TickServer);
  n.UpdateChannel = std::string(UpdateChannels::Normalize(UpdateChannel));
  // The window size is pulled to the nearest limit: a width of 1000 becomes 900 and a height of 50
  // becomes 120. std::clamp needs the lower limit not to exceed the upper one, so keep that when
  // changing the constants.
  n.LowerTimeframeWidth =
      std::clamp(LowerTimeframeWidth, MinLowerTimeframeWidth, MaxLowerTimeframeWidth);
  n.LowerTimeframeHeight =
      std::clamp(LowerTimeframeHeight, MinLowerTimeframeHeight, MaxLowerTimeframeHeight);
  // The zooms go through the helper instead of a bare std::clamp because a double can be
  // non-finite.
  n.NumbersMinZoom = ClampedNumbersZoom(NumbersMinZoom);
  n.NumbersMinZoomTopPane = ClampedNumbersZoom(NumbersMinZoomTopPane);
  n.NumbersMinZoomBottomPane = ClampedNumbersZoom(NumbersMinZoomBottomPane);
  n.LatencyWarningMs = std::clamp(LatencyWarningMs, MinLatencyWarningMs, MaxLatencyWarningMs);
  n.RepaintIntervalMs = std::clamp(RepaintIntervalMs, MinRepaintIntervalMs, MaxRepaintIntervalMs);
  n.Sounds = Sounds.Completed();
  return n;
}

// Written out because the three zooms are compared through SameDouble, which a defaulted operator
// would not do. A member missing from this list would let two different sets pass as equal. Values
// are compared as they stand, so a topic with a trailing space differs from its trimmed form.
bool Preferences::operator==(const Preferences& o) const {
  return AlarmDistanceTicks == o.AlarmDistanceTicks && CrossTrading == o.CrossTrading &&
         DefaultStopTicks == o.DefaultStopTicks && DefaultTargetTicks == o.DefaultTargetTicks &&
         BreakEvenOffsetTicks == o.BreakEvenOffsetTicks &&
         ShowContractNumbers == o.ShowContractNumbers &&
         ShowCandlePointOfControl == o.ShowCandlePointOfControl &&
         AutoZoomCandles == o.AutoZoomCandles && ArmOrdersByDefault == o.ArmOrdersByDefault &&
         BracketEnabled == o.BracketEnabled && NtfyTopic == o.NtfyTopic &&
         NtfyServer == o.NtfyServer && TickServer == o.TickServer && NtfyOrders == o.NtfyOrders &&
         NtfySimulatedOrders == o.NtfySimulatedOrders && NtfyLineAlarms == o.NtfyLineAlarms &&
         NtfyRectangleAlarms == o.NtfyRectangleAlarms &&
         NtfyIndicatorAlerts == o.NtfyIndicatorAlerts &&
         MacroCalendarHighImpactOnly == o.MacroCalendarHighImpactOnly &&
         MacroCalendarShowPast == o.MacroCalendarShowPast &&
         MacroCalendarUnitedStatesOnly == o.MacroCalendarUnitedStatesOnly &&
         UpdateChannel == o.UpdateChannel && LowerTimeframeWindow == o.LowerTimeframeWindow &&
         LowerTimeframeWidth == o.LowerTimeframeWidth &&
         LowerTimeframeHeight == o.LowerTimeframeHeight && QuickTimeframes == o.QuickTimeframes &&
         QuickTimeframesTopPane == o.QuickTimeframesTopPane &&
         QuickTimeframesBottomPane == o.QuickTimeframesBottomPane &&
         SameDouble(NumbersMinZoom, o.NumbersMinZoom) &&
         SameDouble(NumbersMinZoomTopPane, o.NumbersMinZoomTopPane) &&
         SameDouble(NumbersMinZoomBottomPane, o.NumbersMinZoomBottomPane) &&
         LatencyWarningMs == o.LatencyWarningMs && RepaintIntervalMs == o.RepaintIntervalMs &&
         Sounds == o.Sounds;
}

// Lists the members in the order of their declaration. The sounds go in through Raw because their
// text has already been built by their own ToString.
std::string ToString(const Preferences& p) {
  return RecordText("Preferences")
      .Field("AlarmDistanceTicks", p.AlarmDistanceTicks)
      .Field("CrossTrading", p.CrossTrading)
      .Field("DefaultStopTicks", p.DefaultStopTicks)
      .Field("DefaultTargetTicks", p.DefaultTargetTicks)
      .Field("BreakEvenOffsetTicks", p.BreakEvenOffsetTicks)
      .Field("ShowContractNumbers", p.ShowContractNumbers)
      .Field("ShowCandlePointOfControl", p.ShowCandlePointOfControl)
      .Field("AutoZoomCandles", p.AutoZoomCandles)
      .Field("ArmOrdersByDefault", p.ArmOrdersByDefault)
      .Field("BracketEnabled", p.BracketEnabled)
      .Field("NtfyTopic", p.NtfyTopic)
      .Field("NtfyServer", p.NtfyServer)
      .Field("TickServer", p.TickServer)
      .Field("NtfyOrders", p.NtfyOrders)
      .Field("NtfySimulatedOrders", p.NtfySimulatedOrders)
      .Field("NtfyLineAlarms", p.NtfyLineAlarms)
      .Field("NtfyRectangleAlarms", p.NtfyRectangleAlarms)
      .Field("NtfyIndicatorAlerts", p.NtfyIndicatorAlerts)
      .Field("MacroCalendarHighImpactOnly", p.MacroCalendarHighImpactOnly)
      .Field("MacroCalendarShowPast", p.MacroCalendarShowPast)
      .Field("MacroCalendarUnitedStatesOnly", p.MacroCalendarUnitedStatesOnly)
      .Field("UpdateChannel", p.UpdateChannel)
      .Field("LowerTimeframeWindow", p.LowerTimeframeWindow)
      .Field("LowerTimeframeWidth", p.LowerTimeframeWidth)
      .Field("LowerTimeframeHeight", p.LowerTimeframeHeight)
      .Field("QuickTimeframes", p.QuickTimeframes)
      .Field("QuickTimeframesTopPane", p.QuickTimeframesTopPane)
      .Field("QuickTimeframesBottomPane", p.QuickTimeframesBottomPane)
      .Field("NumbersMinZoom", p.NumbersMinZoom)
      .Field("NumbersMinZoomTopPane", p.NumbersMinZoomTopPane)
      .Field("NumbersMinZoomBottomPane", p.NumbersMinZoomBottomPane)
      .Field("LatencyWarningMs", p.LatencyWarningMs)
      .Field("RepaintIntervalMs", p.RepaintIntervalMs)
      .Raw("Sounds", ToString(p.Sounds))
      .Str();
}

}  // namespace vc::core
