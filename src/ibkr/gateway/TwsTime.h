#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <optional>
#include <string_view>

// The times IB's gateway writes in executions.
namespace vc::ibkr::TwsTime {

// "yyyyMMdd-HH:mm:ss" (UTC, offset zero) or "yyyyMMdd HH:mm:ss" with an optional zone name
// after it (the default zone when it is missing or unknown); the result carries the zone's
// offset at that time. Anything else throws core::FormatError. Culture-free.
QDateTime ParseExecution(std::string_view text, const QTimeZone& default_zone);

// The system time zone with that IANA or Windows identifier; none when there is no such zone.
std::optional<QTimeZone> FindZone(std::string_view name);

}  // namespace vc::ibkr::TwsTime
