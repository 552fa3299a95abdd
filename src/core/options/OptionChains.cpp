/*
 * Turns CBOE's answer into an OptionChain and converts between New York wall-clock time and
 * instants. Parse drives the reading: each option goes through ParseOptionSymbol, and the last
 * trade time through EasternTimestamp, which ends in EasternToUtc. IsStale goes the other way,
 * from an instant to the wall clock, to place now within the session. Both directions share the
 * zone held by Eastern. A broken document structure throws, while a single unreadable option or
 * quantity is skipped or read as 0.
 */
#include "core/options/OptionChains.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

#include "core/util/Rounding.h"

namespace vc::core::OptionChains {
namespace {

using std::chrono::days;
using std::chrono::milliseconds;
using std::chrono::seconds;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The value of a run of decimal digits; the caller checked that they are digits.
int64_t DigitsValue(std::string_view text) {
  int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// True for empty text as well; the callers pass slices of fixed, nonzero length.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Being noreturn, it lets Parse use a pointer or optional right after the check that refuses an
// empty one.
[[noreturn]] void Refuse(const std::string& what) { throw JsonError("Cadena de CBOE " + what); }

QDateTime EasternDateTime(std::chrono::local_seconds naive) {
  // Flooring, unlike truncation, gives the right day before 1970 too. The seconds left are then 0
  // to 86399, so their product with 1000 fits an int.
  const auto day = std::chrono::floor<days>(naive);
  const std::chrono::year_month_day date{day};
  const QDate qdate(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                    static_cast<int>(unsigned(date.day())));
  const auto second_of_day = static_cast<int>((naive - day).count());
  return QDateTime(qdate, QTime::fromMSecsSinceStartOfDay(second_of_day * 1000), Eastern());
}

}  // namespace

OptionChain Parse(std::string_view json, double loaded_utc) {
  // Checked before parsing, so an oversized text costs no parse.
  if (json.size() > MaxDocumentBytes) {
    Refuse("demasiado grande (más de " + std::to_string(MaxDocumentBytes / (1024 * 1024)) + " MB)");
  }
  // A number beyond double range reads as null: a bad option reads as 0, a bad spot refuses.
  const Json root = ParseJson(json, JsonOverflow::AsNull);
  const Json* data = FindMember(root, "data");
  if (!data) Refuse("sin \"data\"");
  const Json* options = FindMember(*data, "options");
  if (!options) Refuse("sin \"data.options\"");
  if (!options->is_array()) Refuse("con \"data.options\" que no es una lista");

  OptionChain chain;
  chain.LoadedUtc = loaded_utc;
  size_t index = 0;
  for (const Json& element : *options) {
    if (!element.is_object()) {
      Refuse("con un elemento " + std::to_string(index) + " de \"options\" que no es un objeto");
    }
    // Counted before unreadable symbols are skipped, so the number in the error is the element's
    // zero-based position in the document, not among the contracts kept.
    ++index;
    const Json* option = FindMember(element, "option");
    std::optional<std::string_view> symbol_text;
    // The view points into a string owned by root, which outlives the loop; ParseOptionSymbol
    // copies the root letters out, so the chain keeps no reference to the document.
    if (option && option->is_string()) symbol_text = option->get_ref<const std::string&>();
    std::optional<OptionSymbol> symbol = ParseOptionSymbol(symbol_text);
    if (!symbol) continue;
    chain.Contracts.push_back(OptionContract{
        .Root = std::move(symbol->Root),
        .Expiry = symbol->Expiry,
        .IsCall = symbol->IsCall,
        .Strike = symbol->Strike,
        .OpenInterest = NumberOf(element, "open_interest").value_or(0),
        .ImpliedVolatility = NumberOf(element, "iv").value_or(0),
    });
  }

  const Json* price = FindMember(*data, "current_price");
  if (!price) Refuse("sin \"data.current_price\"");
  const std::optional<double> spot = TryDouble(*price);
  if (!spot) Refuse("con \"data.current_price\" que no es un número");
  chain.Spot = *spot;

  // A last trade time that is absent, not a string or unreadable leaves the field empty instead of
  // refusing the chain; IsStale then answers false.
  if (const Json* last = FindMember(*data, "last_trade_time"); last && last->is_string()) {
    chain.LastTradeUtc = EasternTimestamp(last->get_ref<const std::string&>());
  }
  return chain;
}

std::optional<OptionSymbol> ParseOptionSymbol(std::optional<std::string_view> option) {
  std::string_view text = option.value_or(std::string_view());
  // "$" also matches before one final line break.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  size_t root_length = 0;
  while (root_length < text.size() && IsCapital(text[root_length])) ++root_length;
  // Six date digits, one letter for the right and eight strike digits. "SPX251219C05000000" has 18
  // characters, 3 + 15, and gives root SPX, 19 December 2025, a call and strike 5000.
  constexpr size_t kTail = 6 + 1 + 8;
  // The exact length makes every index and slice below valid, and it rejects trailing text.
  if (root_length == 0 || text.size() != root_length + kTail) return std::nullopt;
  const std::string_view date = text.substr(root_length, 6);
  const char right = text[root_length + 6];
  const std::string_view strike = text.substr(root_length + 7, 8);
  if (!AllDigits(date) || (right != 'C' && right != 'P') || !AllDigits(strike)) {
    return std::nullopt;
  }
  const int two_digit_year = static_cast<int>(DigitsValue(date.substr(0, 2)));
  const CalendarDate expiry{
      std::chrono::year(two_digit_year < 50 ? 2000 + two_digit_year : 1900 + two_digit_year),
      std::chrono::month(static_cast<unsigned>(DigitsValue(date.substr(2, 2)))),
      std::chrono::day(static_cast<unsigned>(DigitsValue(date.substr(4, 2))))};
  // Digits alone can still name no day, such as 250230 for 30 February.
  if (!expiry.ok()) return std::nullopt;
  return OptionSymbol{.Root = std::string(text.substr(0, root_length)),
                      .Strike = static_cast<double>(DigitsValue(strike)) / 1000.0,
                      .IsCall = right == 'C',
                      .Expiry = expiry};
}

const QTimeZone& Eastern() {
  // A function-local static is initialised once even when threads race to it, and the reference
  // stays valid for callers.
  static const QTimeZone zone = [] {
    QTimeZone york(QByteArrayLiteral("America/New_York"));
    if (york.isValid()) return york;
    return QTimeZone(
        QTimeZone::windowsIdToDefaultIanaId(QByteArrayLiteral("Eastern Standard Time")));
  }();
  return zone;
}

double EasternToUtc(std::chrono::local_seconds naive_eastern) {
  const QDateTime local = EasternDateTime(naive_eastern);
  if (local.isValid()) return static_cast<double>(local.toSecsSinceEpoch());
  // Inside the hour skipped in spring: the offset in force before the change applies.
  const QDateTime as_utc(local.date(), local.time(), QTimeZone::utc());
  // The wall time is treated as UTC and moved back a day, which lands before the change. For 02:30
  // on the spring day the offset is -5 hours, giving 07:30 UTC, which is 03:30 daylight time.
  const int offset = Eastern().offsetFromUtc(as_utc.addDays(-1));
  return static_cast<double>(as_utc.toSecsSinceEpoch() - offset);
}

std::chrono::local_time<milliseconds> EasternWallClock(double utc_seconds) {
  // Flooring rounds towards the past on both sides of 1970: -0.0005 s becomes -1 ms, not 0.
  const int64_t utc_ms = SaturatingToInt64(std::floor(utc_seconds * 1000.0));
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(utc_ms, Eastern());
  const QDate date = local.date();
  const std::chrono::year_month_day day{std::chrono::year(date.year()),
                                        std::chrono::month(static_cast<unsigned>(date.month())),
                                        std::chrono::day(static_cast<unsigned>(date.day()))};
  // Rebuilt from the calendar date and the time of day, so the result carries no offset; the two
  // passes through a repeated hour give the same value.
  return std::chrono::local_days(day) + milliseconds(local.time().msecsSinceStartOfDay());
}

std::optional<double> EasternTimestamp(std::optional<std::string_view> text) {
  // The fixed length guarantees that all the positions read below exist.
  if (!text || text->size() != 19) return std::nullopt;
  const std::string_view t = *text;
  // yyyy-MM-ddTHH:mm:ss
  for (size_t i : {4u, 7u}) {
    if (t[i] != '-') return std::nullopt;
  }
  if (t[10] != 'T' || t[13] != ':' || t[16] != ':') return std::nullopt;
  const std::string_view fields[] = {t.substr(0, 4),  t.substr(5, 2),  t.substr(8, 2),
                                     t.substr(11, 2), t.substr(14, 2), t.substr(17, 2)};
  for (std::string_view field : fields) {
    if (!AllDigits(field)) return std::nullopt;
  }
  const CalendarDate date{std::chrono::year(static_cast<int>(DigitsValue(fields[0]))),
                          std::chrono::month(static_cast<unsigned>(DigitsValue(fields[1]))),
                          std::chrono::day(static_cast<unsigned>(DigitsValue(fields[2])))};
  const int64_t hour = DigitsValue(fields[3]);
  const int64_t minute = DigitsValue(fields[4]);
  const int64_t second = DigitsValue(fields[5]);
  // The calendar's ok() accepts year 0, so the year has its own test. A leap second written as 60
  // is refused.
  if (int(date.year()) < 1 || !date.ok() || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  return EasternToUtc(std::chrono::local_days(date) + std::chrono::hours(hour) +
                      std::chrono::minutes(minute) + seconds(second));
}

std::optional<double> NumberOf(const Json& element, std::string_view property_name) {
  const Json* member = FindMember(element, property_name);
  return member ? TryDouble(*member) : std::nullopt;
}

bool IsStale(std::optional<double> last_trade_utc, double now) {
  if (!last_trade_utc) return false;
  const auto wall = EasternWallClock(now);
  const auto day = std::chrono::floor<days>(wall);
  const std::chrono::weekday weekday{day};
  if (weekday == std::chrono::Saturday || weekday == std::chrono::Sunday) return false;
  const auto time_of_day = wall - day;
  // Before 10:15 even a live chain may still show the previous session's last trade, so nothing is
  // judged until the session has run for StaleAfter. Both ends, 10:15 and 16:15 exactly, are still
  // judged.
  if (time_of_day < SessionOpenEastern + StaleAfter || time_of_day > SessionCloseEastern) {
    return false;
  }
  // Compares instants, not wall clocks, so the zone's offset plays no part. The limit is 2700
  // seconds: exactly that age is not stale, nor is a last trade later than now.
  return now - *last_trade_utc > std::chrono::duration<double>(StaleAfter).count();
}

}  // namespace vc::core::OptionChains
