#pragma once

#include <QTimeZone>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/TimeSpan.h"
#include "core/util/ZoneConverter.h"

namespace vc::core {

// Session clock helpers shared by every indicator with a session setting.
class Ziroduva {
 public:
  static constexpr const char* DefaultTimezone = "Europe/Madrid";

  // The system zone of that id; "Europe/Madrid" when unknown, UTC when that is unknown too.
  // A fallback is logged once per zone id.
  static QTimeZone ZoneInfo(std::string_view id);
  // A converter for the zone ZoneInfo gives, resolved once per id.
  static ZoneConverter Converter(std::string_view id);
  // The text read exactly as "HH:mm"; the fallback when absent or unreadable.
  static TimeSpan TimeOfDay(const std::optional<std::string>& text, TimeSpan fallback);
};

}  // namespace vc::core
