#include "core/strategies/MadridSession.h"

#include <QTimeZone>
#include <string>

namespace vc::core {
namespace {

// The zone's id, so that every session shares the one converter zone of that id (and its lock).
const std::string& MadridZoneId() {
  static const std::string id = [] {
    const QTimeZone madrid("Europe/Madrid");
    return (madrid.isValid() ? madrid.id() : QTimeZone::systemTimeZoneId()).toStdString();
  }();
  return id;
}

}  // namespace

MadridSession::MadridSession() : zone_(MadridZoneId()) {}

bool MadridSession::IsOpen(const AutoStrategySettings& settings, int64_t utc_millis) {
  if (!parsed_ || sessions_text_ != settings.Sessions) {
    std::optional<std::vector<SessionWindow>> schedule =
        settings.Sessions ? SessionSchedule::TryParse(*settings.Sessions) : std::nullopt;
    if (!schedule) schedule = SessionSchedule::TryParse(SessionSchedule::Default);
    schedule_ = std::move(*schedule);
    sessions_text_ = settings.Sessions;
    parsed_ = true;
  }
  return SessionSchedule::IsOpen(schedule_, MinuteOfDay(utc_millis));
}

}  // namespace vc::core
