#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vc::core {

// One bar period of the charts. Only the twelve instances of Timeframes exist, so equality is
// identity in practice and a `const Timeframe*` serves as a map key.
struct Timeframe {
  std::string_view Code;   // key in every file and map ("M1" ... "W1")
  std::string_view Label;  // shown to the user
  int Seconds = 0;         // nominal bar length
  std::string_view IbBarSize;
  std::span<const int> HistoryDaysOptions;  // ascending
  int DefaultHistoryDays = 0;
  std::string_view TimeLabelFormat;  // strftime-style: %H %M %d %m %y

  static constexpr int SessionOpenHour = 18;
  static constexpr int SecondsPerDay = 86400;

  // The exchange's zone ("America/New_York"); throws InvalidOperationError when the system
  // does not know it, since every candle boundary would be wrong.
  static const QTimeZone& ExchangeTimeZone();
  // A Spanish description of why the exchange zone is unusable; none when it is fine.
  static std::optional<std::string> ExchangeTimeZoneProblem();

  // Open time of the candle that contains the Unix time t.
  double OpenTime(double t) const { return OpenTimeSpan(t).Open; }
  // The candle that contains t: its open time and the first time after it that belongs to a
  // later candle, so callers can place following trades without asking again.
  struct CandleSpan {
    double Open = 0;
    double End = 0;
  };
  CandleSpan OpenTimeSpan(double t) const;

  // Exchange-local date-time to Unix seconds.
  static double SessionOpenTimestamp(const QDateTime& exchange_local);
  // The exchange-local 18:00 of the latest session open at or before t.
  static QDateTime LatestSessionOpen(double t);
  // The session that trades on a date opens the day before at 18:00 exchange time.
  static QDateTime SessionOpenOfTradingDate(QDate trading_date);
  // Duration text in the TWS API's wording ("5 D", "2 Y").
  static std::string IbDuration(int days);

  bool operator==(const Timeframe& other) const {
    return Code == other.Code && Label == other.Label && Seconds == other.Seconds &&
           IbBarSize == other.IbBarSize &&
           HistoryDaysOptions.data() == other.HistoryDaysOptions.data() &&
           HistoryDaysOptions.size() == other.HistoryDaysOptions.size() &&
           DefaultHistoryDays == other.DefaultHistoryDays &&
           TimeLabelFormat == other.TimeLabelFormat;
  }
};

std::string ToString(const Timeframe& timeframe);

namespace timeframe_detail {
inline constexpr int kShortDays[] = {1, 2, 3, 5, 10};
inline constexpr int kM3Days[] = {1, 2, 5, 10, 20};
inline constexpr int kM10Days[] = {2, 5, 10, 20, 30};
inline constexpr int kM15Days[] = {5, 10, 30, 60};
inline constexpr int kM30Days[] = {5, 10, 30, 60, 90};
inline constexpr int kH1Days[] = {10, 30, 60, 90};
inline constexpr int kH4Days[] = {30, 60, 100, 180, 365};
inline constexpr int kH8Days[] = {30, 60, 100, 180, 365};
inline constexpr int kD1Days[] = {100, 180, 365, 730, 1460};
inline constexpr int kW1Days[] = {730, 1460, 3650};
inline constexpr int kM2Days[] = {1, 2, 3, 5, 10};
inline constexpr int kM5Days[] = {1, 2, 5, 10, 20};
}  // namespace timeframe_detail

// The fixed table of the twelve periods.
struct Timeframes {
  static constexpr Timeframe M1{"M1", "M1", 60, "1 min", timeframe_detail::kShortDays, 5, "%H:%M"};
  static constexpr Timeframe M2{"M2", "M2", 120, "2 mins", timeframe_detail::kM2Days, 5, "%H:%M"};
  static constexpr Timeframe M3{"M3", "M3", 180, "3 mins", timeframe_detail::kM3Days, 10, "%H:%M"};
  static constexpr Timeframe M5{"M5", "M5", 300, "5 mins", timeframe_detail::kM5Days, 10, "%H:%M"};
  static constexpr Timeframe M10{"M10", "M10",  600, "10 mins", timeframe_detail::kM10Days,
                                 20,    "%H:%M"};
  static constexpr Timeframe M15{"M15", "M15",  900, "15 mins", timeframe_detail::kM15Days,
                                 30,    "%H:%M"};
  static constexpr Timeframe M30{"M30", "M30",  1800, "30 mins", timeframe_detail::kM30Days,
                                 30,    "%H:%M"};
  static constexpr Timeframe H1{"H1", "H1",    3600, "1 hour", timeframe_detail::kH1Days,
                                90,   "%d %Hh"};
  static constexpr Timeframe H4{"H4", "H4",    14400, "4 hours", timeframe_detail::kH4Days,
                                365,  "%d %Hh"};
  static constexpr Timeframe H8{"H8", "H8",    28800, "8 hours", timeframe_detail::kH8Days,
                                365,  "%d %Hh"};
  static constexpr Timeframe D1{"D1", "D1",   86400, "1 day", timeframe_detail::kD1Days,
                                1460, "%d/%m"};
  static constexpr Timeframe W1{"W1", "S1 (semanal)", 604800, "1 week", timeframe_detail::kW1Days,
                                3650, "%d/%m/%y"};

  static constexpr const Timeframe& Default = M5;
  static constexpr int QuickHistoryCandles = 200;

  // The twelve in table order.
  static std::span<const Timeframe* const> All();
  // The timeframe of a code (exact, case-sensitive); nullptr for an unknown code.
  static const Timeframe* ByCode(std::string_view code);
  // M1, M5, M15, H1, H4, D1, W1.
  static std::span<const Timeframe* const> Classic();

  // Smallest number of days that holds 200 bars, but not more than requested (at least 1).
  static int QuickHistoryDays(const Timeframe& timeframe, int requested_days);
  // "10 días", "3 meses", "1 año", "4 años".
  static std::string DescribeHistoryDays(int days);
  // `days` when it lies in 1..3650, else the timeframe's default depth.
  static int EffectiveHistoryDays(const Timeframe& timeframe, int days);
};

// The quick-switch chips of a pane, stored as a comma list of codes.
struct QuickTimeframes {
  static std::vector<const Timeframe*> Default(const Timeframe& timeframe);
  static std::set<std::string> Parse(const std::optional<std::string>& text);
  static std::vector<const Timeframe*> Resolve(const std::optional<std::string>& text,
                                               const Timeframe& current);
  static std::string Serialize(const std::vector<const Timeframe*>& timeframes);
  static std::string Add(const std::optional<std::string>& text, const Timeframe& current,
                         const Timeframe& added);
  static std::string Remove(const std::optional<std::string>& text, const Timeframe& current,
                            const Timeframe& removed);
};

// The two side panes of a chart window.
struct SideTimeframes {
  static std::pair<const Timeframe*, const Timeframe*> For(const Timeframe& main);
};

// The lower-timeframe window's period; none for M1.
struct LowerTimeframe {
  static const Timeframe* For(const Timeframe& timeframe);
};

}  // namespace vc::core
