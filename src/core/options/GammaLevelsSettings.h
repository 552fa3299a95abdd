#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

template <class T>
class FieldTable;
struct Timeframe;

// Settings of the "gamma_levels" indicator and of the gamma levels service; a new value holds the
// defaults. Mode texts outside the listed values are kept as stored; the service decides what they
// act as.
struct GammaLevelsSettings {
  // The values of Underlying.
  static constexpr std::string_view AutoUnderlying = "auto";
  static constexpr std::string_view Sp500Underlying = "sp500";
  static constexpr std::string_view Nasdaq100Underlying = "nasdaq100";
  // The values of ExpiryHorizon, and the days to expiry of the two short ones.
  static constexpr std::string_view AutoHorizon = "auto";
  static constexpr std::string_view ZeroDteHorizon = "0dte";
  static constexpr std::string_view WeekHorizon = "week";
  static constexpr std::string_view MonthHorizon = "month";
  static constexpr int32_t ZeroDteDays = 1;
  static constexpr int32_t WeekDays = 7;
  // The values of LevelsSource.
  static constexpr std::string_view OwnSource = "own";
  static constexpr std::string_view RuvuroSource = "ruvuro";
  // The values of BasisMode.
  static constexpr std::string_view FairValueBasis = "fair_value";
  static constexpr std::string_view ManualBasisMode = "manual";
  // The values of StrikeProfileMode.
  static constexpr std::string_view NetProfileMode = "net";
  static constexpr std::string_view SplitProfileMode = "split";
  // The values of StrikeProfileExpiry.
  static constexpr std::string_view AllExpiriesProfile = "all";
  static constexpr std::string_view ZeroDteProfile = "0dte";

  // option underlying: "auto" (by the chart's instrument: ES and MES give the S&P 500, NQ and MNQ
  // the Nasdaq 100), "sp500" (SPX and SPY) or "nasdaq100" (NDX and QQQ); any other text acts as
  // "auto"
  std::optional<std::string> Underlying = "auto";
  // minutes between downloads, Monday to Friday in New York time
  int32_t RefreshMinutes = 5;
  // minutes between downloads on Saturday and Sunday in New York time
  int32_t WeekendRefreshMinutes = 60;
  // expiries of the levels: "auto" (by the timeframe of the pane: one day up to M15, seven days
  // below H4, else as "month"), "0dte" (one day), "week" (seven days) or "month" (up to
  // MaxDaysToExpiry days); any other text acts as "auto"
  std::optional<std::string> ExpiryHorizon = "auto";
  // most days to expiry of the options counted under "month" (and under "auto" from H4 up)
  int32_t MaxDaysToExpiry = 30;
  // source of the walls and zero gamma: "own" (computed from CBOE chains) or "ruvuro" (RuvuroTrade
  // key levels); any other text acts as "own"
  std::optional<std::string> LevelsSource = "own";
  // count the AM-settled monthly options (SPX, NDX)
  bool IncludeAmMonthly = true;
  // add the ETF's chain (SPY, QQQ)
  bool IncludeEtf = true;
  // futures basis: "fair_value" (from the carry) or "manual" (ManualBasis); any other text acts as
  // "fair_value"
  std::optional<std::string> BasisMode = "fair_value";
  // annual net carry of ES, percent
  double NetCarryPercent = 3.55;
  // annual net carry of NQ, percent
  double NasdaqNetCarryPercent = 4.1;
  // basis in index points when BasisMode is "manual"
  double ManualBasis = 0;
  // band above spot in which no call wall is taken, percent of spot
  double CallWallExclusionPercent = 0.85;
  // band below spot in which no put wall is taken, percent of spot
  double PutWallExclusionPercent = 0.5;
  // farthest distance of a wall from spot, percent of spot
  double WallMaxDistancePercent = 5;
  // draw the call wall
  bool ShowCallWall = true;
  // draw the put wall
  bool ShowPutWall = true;
  // draw the absolute gamma level
  bool ShowAbsoluteGamma = true;
  // draw the zero gamma level
  bool ShowZeroGamma = true;
  // draw the large gamma levels (LG1, LG2)
  bool ShowLargeGamma = true;
  // draw the gamma flip
  bool ShowGammaFlip = false;
  // draw max pain, computed from the CBOE open interest
  bool ShowMaxPain = false;
  // secondary walls per side from RuvuroTrade (C2.., P2..)
  int32_t RuvuroSecondaryWallsPerSide = 0;
  // draw RuvuroTrade's absolute gamma 2 and 3 (Ab2, Ab3)
  bool ShowRuvuroAbsGammaRunnersUp = false;
  // draw RuvuroTrade's open-interest levels (COI, POI, AbOI)
  bool ShowRuvuroOpenInterest = false;
  // draw RuvuroTrade's net delta levels (D+, D-)
  bool ShowRuvuroDelta = false;
  // draw RuvuroTrade's volume levels (CV, PV)
  bool ShowRuvuroVolume = false;
  // draw the gamma regime box
  bool ShowRegime = true;
  // draw the status line with the time of the data
  bool ShowStatus = true;
  // draw the gamma profile by strike (bars)
  bool ShowStrikeProfile = false;
  // bars of the profile: "net" (calls minus puts) or "split" (calls to the right, puts to the
  // left); any other text acts as "net"
  std::optional<std::string> StrikeProfileMode = "net";
  // expiries of the profile: "0dte" (expiring today) or "all" (every expiry the levels count); any
  // other text acts as "all"
  std::optional<std::string> StrikeProfileExpiry = "0dte";
  // width of the profile, percent of the chart
  int32_t StrikeProfileWidthPercent = 25;
  // thickness of a bar, percent of the strike spacing
  int32_t StrikeProfileThicknessPercent = 20;
  // largest strikes labelled per side
  int32_t StrikeProfileLabelsPerSide = 3;
  // width of the level lines
  int32_t LineWidth = 2;
  // colour of the call wall
  std::optional<std::string> CallWallColor = "#dc4caf50";
  // colour of the put wall
  std::optional<std::string> PutWallColor = "#dce53935";
  // colour of the absolute gamma level
  std::optional<std::string> AbsoluteGammaColor = "#dcffc107";
  // colour of the zero gamma level
  std::optional<std::string> ZeroGammaColor = "#dc9e9e9e";
  // colour of the large gamma levels
  std::optional<std::string> LargeGammaColor = "#dcab47bc";
  // colour of the gamma flip
  std::optional<std::string> GammaFlipColor = "#dc00bcd4";
  // colour of max pain
  std::optional<std::string> MaxPainColor = "#dcf06292";
  // colour of the open-interest levels
  std::optional<std::string> OpenInterestColor = "#dc42a5f5";
  // colour of the delta levels
  std::optional<std::string> DeltaColor = "#dcff7043";
  // colour of the volume levels
  std::optional<std::string> VolumeColor = "#dc8d6e63";

  // "0DTE" up to one day to expiry, else the days followed by "d" ("30d"); written beside the
  // other settings, never read.
  std::string HorizonText() const;

  // WeekendRefreshMinutes when the instant (Unix seconds) falls on a Saturday or Sunday in New
  // York, else RefreshMinutes.
  int32_t RefreshMinutesAt(double now) const;
  // The longest time to expiry, in days, that enters the levels of a pane of that timeframe:
  // 1 for "0dte", 7 for "week", MaxDaysToExpiry for "month"; otherwise by the bar length, 1 up to
  // M15, 7 below H4, MaxDaysToExpiry from H4 on.
  int32_t EffectiveMaxDays(const Timeframe& timeframe) const;
  // A copy whose MaxDaysToExpiry is EffectiveMaxDays(timeframe); ExpiryHorizon stays as it is.
  GammaLevelsSettings ResolvedFor(const Timeframe& timeframe) const;

  static const FieldTable<GammaLevelsSettings>& Table();
  bool operator==(const GammaLevelsSettings& other) const;
};

std::string ToString(const GammaLevelsSettings& settings);

}  // namespace vc::core
