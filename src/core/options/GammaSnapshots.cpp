/*
 * Builds a gamma snapshot from option chains and turns it into what the chart shows: lines,
 * futures prices and a status text. Build computes the levels in index points; the Lines functions
 * select the enabled ones, join those at the same level and leave them in index points.
 * ResolveBasis supplies the offset to the future, which FutureLevel and FlipDetail add before
 * rounding to a tick. The functions keep no state between calls: time, settings and snapshot come
 * in as arguments.
 */
#include "core/options/GammaSnapshots.h"

#include <QDateTime>
#include <chrono>
#include <cmath>

#include "core/options/GammaCalculation.h"
#include "core/options/MaxPain.h"
#include "core/options/OptionChains.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core::GammaSnapshots {

namespace {

using namespace std::chrono;

constexpr std::string_view kSignedTenths = "+0.0;-0.0;+0.0";

std::string LocalTimeText(double utc_seconds, const char* pattern) {
  // Qt takes whole milliseconds, so the fractional seconds are rounded rather than cut off.
  const auto millis = static_cast<qint64>(std::llround(utc_seconds * 1000));
  return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime)
      .toString(QString::fromLatin1(pattern))
      .toStdString();
}

std::string DayMonth(CalendarDate date) {
  const std::string iso = IsoDay(date);
  // Takes day and month by position from the year-month-day text: "2025-03-21" becomes "21/03".
  return iso.substr(8, 2) + "/" + iso.substr(5, 2);
}

void AddIf(std::vector<GammaLine>& lines, bool shown, const std::optional<double>& level,
           const char* label, const std::optional<std::string>& color) {
  // A level that could not be computed is left out even when its switch is on; a missing colour
  // becomes empty text.
  if (shown && level) lines.push_back({label, *level, color.value_or("")});
}

}  // namespace

GammaSnapshot Build(const UnderlyingIndex& underlying, const OptionChain& chain,
                    const std::optional<OptionChain>& etf_chain,
                    const GammaLevelsSettings& settings, double now,
                    const std::optional<std::string>& etf_error) {
  // The ETF's contracts are counted only when the setting allows it and the chain is there. The
  // snapshot still keeps the chain it was given when the setting is off.
  const bool with_etf = settings.IncludeEtf && etf_chain.has_value();
  std::optional<std::span<const OptionContract>> etf_contracts;
  if (with_etf) etf_contracts = etf_chain->Contracts;
  const double etf_spot = etf_chain ? etf_chain->Spot : 0;
  const auto compute = [&](const GammaLevelsSettings& used) {
    return GammaCalculation::ComputeLevels(chain.Contracts, chain.Spot, now, used, etf_contracts,
                                           etf_spot, underlying.BucketPoints,
                                           underlying.EtfInAllLevels);
  };

  GammaSnapshot snapshot{.Underlying = underlying, .Chain = chain, .EtfChain = etf_chain};
  snapshot.Levels = compute(settings);
  // Runs the whole calculation again with a horizon of one day and keeps only the strikes. The
  // walls and other levels stay those of the caller's horizon.
  GammaLevelsSettings same_day = settings;
  same_day.MaxDaysToExpiry = 1;
  snapshot.ZeroDteStrikes = compute(same_day).Strikes;
  snapshot.EtfError = etf_error;
  if (settings.ShowMaxPain && !underlying.IsRuvuroOnly()) {
    snapshot.MaxPain = MaxPain::Compute(chain.Contracts, now);
  }
  return snapshot;
}

CalendarDate ThirdFriday(int year, unsigned month) {
  const sys_days first{std::chrono::year(year) / std::chrono::month(month) / 1};
  const unsigned weekday = std::chrono::weekday(first).c_encoding();  // Sunday 0
  // Days from the 1st to the first Friday, 0 to 6. The unsigned subtraction may wrap, but adding 7
  // brings it back into range. March 2025 starts on a Saturday (6), which gives 6: the first
  // Friday is the 7th, and 14 days more give the 21st.
  const int to_friday = static_cast<int>((5 - weekday + 7) % 7);
  return CalendarDate{first + days(to_friday + 14)};
}

CalendarDate NextQuarterlyExpiry(CalendarDate today) {
  // A contract that expires sooner than the buffer is passed over, so the basis moves to the next
  // quarter before the old one ends.
  const CalendarDate earliest{sys_days(today) + days(FutureRollBufferDays)};
  const int year = static_cast<int>(today.year());
  // The following year is needed once the last quarterly expiry of this year is too near or past.
  // Returning the first match gives the nearest expiry only while QuarterlyMonths is in ascending
  // order.
  for (const int candidate_year : {year, year + 1}) {
    for (const unsigned month : QuarterlyMonths) {
      const CalendarDate expiry = ThirdFriday(candidate_year, month);
      if (expiry >= earliest) return expiry;
    }
  }
  return ThirdFriday(year + 2, 3);
}

double FutureYearsToExpiry(CalendarDate expiry, double now) {
  // Time runs to 09:30 Eastern on the expiry day, so the result turns negative from that moment
  // on. Years are counted as 365 days.
  const double expiry_utc = OptionChains::EasternToUtc(local_days(expiry) + hours(9) + minutes(30));
  return (expiry_utc - now) / 86'400.0 / 365.0;
}

double FairValueBasis(double spot, double net_carry, double years) {
  if (spot <= 0 || years <= 0) return 0;
  // Continuous compounding with the carry as a fraction: spot 6000, carry 0.0355 and 0.25 years
  // give about 53.5 points.
  return (std::exp(net_carry * years) - 1) * spot;
}

GammaBasis ResolveBasis(const GammaLevelsSettings& settings, const UnderlyingIndex& underlying,
                        double index_spot, double now) {
  // The day is the UTC calendar day of the instant; floor keeps a fractional second from moving it
  // forward.
  const CalendarDate today{
      floor<days>(sys_seconds(seconds(static_cast<int64_t>(std::floor(now)))))};
  const CalendarDate expiry = NextQuarterlyExpiry(today);
  // Such an underlying gets no basis, whatever BasisMode says, and is never marked expired.
  if (underlying.IsRuvuroOnly()) return {0, expiry, false};
  const double years = FutureYearsToExpiry(expiry, now);
  double points = 0;
  // Any other text, or none, falls through to the fair value. The manual points do not depend on
  // the time left.
  if (settings.BasisMode == GammaLevelsSettings::ManualBasisMode) {
    points = settings.ManualBasis;
  } else {
    const double rate = underlying == UnderlyingIndex::Nasdaq100() ? settings.NasdaqNetCarryPercent
                                                                   : settings.NetCarryPercent;
    points = FairValueBasis(index_spot, rate / 100, years);
  }
  return {points, expiry, years <= 0};
}

// The order here matters to Merge: the first line at a level gives the joined line its colour and
// the start of its label.
std::vector<GammaLine> LevelLines(const GammaLevels& levels, const GammaLevelsSettings& settings) {
  std::vector<GammaLine> lines;
  AddIf(lines, settings.ShowCallWall, levels.CallWall, "Call Wall", settings.CallWallColor);
  AddIf(lines, settings.ShowPutWall, levels.PutWall, "Put Wall", settings.PutWallColor);
  AddIf(lines, settings.ShowAbsoluteGamma, levels.AbsoluteGamma, "Abs Gamma",
        settings.AbsoluteGammaColor);
  AddIf(lines, settings.ShowZeroGamma, levels.ZeroGamma, "Zero Gamma", settings.ZeroGammaColor);
  AddIf(lines, settings.ShowGammaFlip, levels.GammaFlip, "Gamma Flip", settings.GammaFlipColor);
  if (settings.ShowLargeGamma) {
    for (size_t i = 0; i < levels.LargeGamma.size(); ++i) {
      lines.push_back({"LG" + std::to_string(i + 1), levels.LargeGamma[i],
                       settings.LargeGammaColor.value_or("")});
    }
  }
  return lines;
}

std::vector<GammaLine> Lines(const GammaLevels& levels, const GammaLevelsSettings& settings) {
  return Merge(LevelLines(levels, settings));
}

std::vector<GammaLine> Lines(const GammaSnapshot& snapshot, const GammaLevelsSettings& settings) {
  // Starts from the unmerged lines so that the extra lines and max pain can join a level at the
  // same price in a single merge at the end.
  std::vector<GammaLine> lines = LevelLines(snapshot.Levels, settings);
  if (snapshot.ExtraLines) {
    lines.insert(lines.end(), snapshot.ExtraLines->begin(), snapshot.ExtraLines->end());
  }
  AddIf(lines, settings.ShowMaxPain, snapshot.MaxPain, "Max Pain", settings.MaxPainColor);
  return Merge(lines);
}

std::vector<GammaLine> Merge(const std::vector<GammaLine>& lines) {
  std::vector<GammaLine> merged;
  for (const GammaLine& line : lines) {
    // Exact equality on purpose: levels a hair apart are different strikes.
    auto group = std::ranges::find_if(
        merged, [&](const GammaLine& kept) { return kept.IndexLevel == line.IndexLevel; });
    if (group == merged.end()) {
      merged.push_back(line);
    } else {
      // A call wall and an absolute gamma level both at 6000 become one line, "Call Wall & Abs
      // Gamma", in the call wall's colour.
      group->Label += " & " + line.Label;
    }
  }
  return merged;
}

double RoundToTick(double price, double tick) {
  if (!(tick > 0)) return price;
  // Halves go to the even multiple: 6000.125 with a tick of 0.25 is 24000.5 ticks and gives
  // 6000.00. A tick of 0, below 0 or NaN leaves the price unrounded.
  return RoundHalfEven(price / tick) * tick;
}

double RoundToStep(double price, double step) {
  if (!(step > 0)) return price;
  // Unlike RoundToTick, a half moves away from zero: 6002.5 with a step of 5 gives 6005, not 6000.
  return RoundAwayFromZero(price / step) * step;
}

double FutureLevel(double index_level, double basis, double tick) {
  // Rounds after adding the basis, since the sum is what must lie on a tick: 6000 + 53.49 gives
  // 6053.50 with a tick of 0.25.
  return RoundToTick(index_level + basis, tick);
}

std::string FlipDetail(const GammaSnapshot& snapshot, double index_price, double basis_points,
                       double tick) {
  if (!snapshot.Levels.GammaFlip) return "sin flip en ±6 %";
  const double flip = *snapshot.Levels.GammaFlip;
  // Shows the flip in index points, then as a futures price, then the signed distance, which is
  // positive when the index is above the flip: 6010.4 against 6000 is +10.4.
  return "flip " + NumberFormat::Custom(flip, "0") + " → " +
         NumberFormat::Custom(RoundToTick(flip + basis_points, tick), "0.00") + " (" +
         NumberFormat::Custom(index_price - flip, kSignedTenths) + " pts)";
}

Status StatusText(const GammaSnapshot* snapshot, const std::optional<std::string>& error,
                  const GammaLevelsSettings& settings, const GammaBasis& basis, double now) {
  // An error takes the place of the whole text only while there is no snapshot; later it is
  // appended to the data still shown.
  if (!snapshot) {
    if (error) return {"Gamma: error " + *error, true};
    return {"Gamma: descargando la cadena de CBOE...", false};
  }
  const OptionChain& chain = snapshot->Chain;
  // The time of the last trade is preferred because it dates the data; the load time only stands
  // in when the chain has none.
  const std::string time = LocalTimeText(chain.LastTradeUtc.value_or(chain.LoadedUtc), "HH:mm");
  const UnderlyingIndex& underlying = snapshot->Underlying;
  const std::string spot = NumberFormat::Custom(snapshot->Levels.Spot, "0.0");

  // Returns early, so the basis, net GEX and the CBOE staleness check below do not apply here.
  if (underlying.IsRuvuroOnly()) {
    Status status{"Gamma: Ruvuro " + time + " · " + underlying.RuvuroSymbol() + " " + spot +
                  " · venc. " + settings.HorizonText() + " · niveles " +
                  snapshot->SourceLabel.value_or("")};
    if (error) {
      status.Text += " · " + *error;
      status.Warning = true;
    }
    return status;
  }

  Status status{"Gamma: CBOE " + time + " · " + underlying.IndexName + " " + spot + " · basis " +
                NumberFormat::Custom(basis.Points, kSignedTenths) + " (" +
                DayMonth(basis.FutureExpiry) + ") · net GEX " +
                NumberFormat::Custom(snapshot->Levels.TotalGex / 1e9, "+0.00;-0.00;+0.00") +
                " B · venc. " + settings.HorizonText()};
  // Appends to the text and raises the flag together. The source label below is added directly
  // because it is information, not a warning.
  const auto warn = [&status](const std::string& text) {
    status.Text += " · " + text;
    status.Warning = true;
  };
  if (snapshot->SourceLabel) status.Text += " · niveles " + *snapshot->SourceLabel;
  if (snapshot->SourceNote) warn(*snapshot->SourceNote);
  if (error) warn(*error);
  if (snapshot->EtfError) {
    warn(underlying.EtfName + " no disponible (" + *snapshot->EtfError + ")");
  }
  // A manual basis does not fall to 0 at expiry as the fair value does, so this warning would be
  // wrong for it.
  if (basis.Expired && settings.BasisMode != GammaLevelsSettings::ManualBasisMode) {
    warn("CONTRATO VENCIDO EL " + DayMonth(basis.FutureExpiry) + ": basis a 0");
  }
  if (OptionChains::IsStale(chain.LastTradeUtc, now)) {
    warn("CBOE SIN ACTUALIZAR DESDE " + LocalTimeText(*chain.LastTradeUtc, "dd/MM HH:mm") +
         ": datos viejos");
  }
  return status;
}

}  // namespace vc::core::GammaSnapshots
