#include "core/strategies/MadridSession.h"

#include <QTimeZone>

namespace vc::core {
namespace {

const QTimeZone& MadridZone() {
  static const QTimeZone zone = [] {
    QTimeZone madrid("Europe/Madrid");
    return madrid.isValid() ? madrid : QTimeZone::systemTimeZone();
  }();
  return zone;
}

}  // namespace

MadridSession::MadridSession() : zone_(MadridZone()) {}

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
