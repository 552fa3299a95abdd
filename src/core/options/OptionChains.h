#pragma once

#include <QTimeZone>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/options/OptionChain.h"
#include "core/util/Json.h"

// CBOE's delayed option chains and the New York time every gamma computation uses. Pure
// functions, safe on any thread. Instants are Unix seconds (UTC).
namespace vc::core::OptionChains {

// The option-symbol grammar: a root of capital letters, the expiry as "yyMMdd", C or P and the
// strike in thousandths on eight digits ("SPX251219C05000000").
inline constexpr std::string_view SymbolPattern =
    R"(^(?<root>[A-Z]+?)(?<date>\d{6})(?<right>[CP])(?<strike>\d{8})$)";
inline constexpr int StaleAfterMinutes = 45;
inline constexpr std::chrono::minutes StaleAfter{StaleAfterMinutes};
inline constexpr std::chrono::minutes SessionOpenEastern{9 * 60 + 30};
inline constexpr std::chrono::minutes SessionCloseEastern{16 * 60 + 15};
// The longest chain document read: SPX, the largest, is about a fifth of it. Downloads stop
// there too.
inline constexpr size_t MaxDocumentBytes = 64 * 1024 * 1024;

struct OptionSymbol {
  std::string Root;
  double Strike = 0;
  bool IsCall = true;
  CalendarDate Expiry{};

  bool operator==(const OptionSymbol&) const = default;
};

// The chain of one CBOE answer. Throws JsonError when the text is not JSON or longer than
// MaxDocumentBytes, or lacks the object "data", its array "options" or its number
// "current_price", or when an element of "options" is not an object. Options whose symbol does not
// read are skipped; a missing or non-numeric open interest or volatility (also one beyond double
// range) reads as 0.
OptionChain Parse(std::string_view json, double loaded_utc);

// The parts of an option symbol; none when it does not follow SymbolPattern or its date digits
// are no date (years 00 to 49 are 2000 to 2049, 50 to 99 are 1950 to 1999).
std::optional<OptionSymbol> ParseOptionSymbol(std::optional<std::string_view> option);

// "America/New_York", looked up once ("Eastern Standard Time" where the system knows only the
// Windows name).
const QTimeZone& Eastern();

// A New York wall-clock time as an instant. A time skipped when clocks go forward reads as the
// time before the change (02:30 on the spring-forward day is 03:30 daylight time); a repeated
// hour reads as standard time.
double EasternToUtc(std::chrono::local_seconds naive_eastern);
// The New York wall-clock time of an instant, to the millisecond.
std::chrono::local_time<std::chrono::milliseconds> EasternWallClock(double utc_seconds);

// A "yyyy-MM-ddTHH:mm:ss" New York time; none for any other text.
std::optional<double> EasternTimestamp(std::optional<std::string_view> text);

// The member's value when it exists and is a JSON number; none otherwise.
std::optional<double> NumberOf(const Json& element, std::string_view property_name);

// Whether a chain looks stale: its last trade is more than StaleAfter before now while the
// regular session has been open at least that long (10:15 to 16:15 New York, Monday to Friday).
// Never without a last trade time.
bool IsStale(std::optional<double> last_trade_utc, double now);

}  // namespace vc::core::OptionChains
