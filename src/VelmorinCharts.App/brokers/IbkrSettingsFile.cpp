/*
 * Converts connection settings to compact JSON text and back, leaving file access to the caller. A
 * null document, a missing or empty host or an out-of-range port reads as no settings rather than
 * as an error.
 */
#include "VelmorinCharts.App/brokers/IbkrSettingsFile.h"

#include "core/util/Json.h"

namespace vc::app::IbkrSettingsFile {

namespace {

using core::Json;

// The member's text; none when it is absent or null. Any other kind is an error.
std::optional<std::string> OptionalText(const Json& object, std::string_view name) {
  const Json* member = core::FindMember(object, name);
  return member != nullptr ? core::ReadNullableString(*member, name) : std::nullopt;
}

// An absent Port becomes 0 and so fails the range check in FromJsonText, while an absent ClientId
// stays 0 and is accepted.
int32_t IntOrZero(const Json& object, std::string_view name) {
  const Json* member = core::FindMember(object, name);
  return member != nullptr ? core::ReadInt32(*member, name) : 0;
}

}  // namespace

std::string ToJsonText(const ibkr::TwsConnectionSettings& settings) {
  Json object = Json::object();
  object["Host"] = settings.Host;
  object["Port"] = settings.Port;
  object["ClientId"] = settings.ClientId;
  object["Account"] = settings.Account;
  object["Exchange"] = settings.Exchange;
  // Derived from the settings and never read back by FromJsonText.
  object["IsLivePort"] = settings.IsLivePort();
  return core::WriteJson(object, {.Indented = false});
}

std::optional<ibkr::TwsConnectionSettings> FromJsonText(std::string_view text) {
  const Json json = core::ParseJson(text);
  if (json.is_null()) return std::nullopt;
  core::RequireObject(json, "connection.json");
  ibkr::TwsConnectionSettings settings;
  const std::optional<std::string> host = OptionalText(json, "Host");
  settings.Port = IntOrZero(json, "Port");
  settings.ClientId = IntOrZero(json, "ClientId");
  settings.Account = OptionalText(json, "Account").value_or("");
  // The default replaces an absent or null member; an empty string is kept.
  settings.Exchange = OptionalText(json, "Exchange").value_or("CME");
  // Ports 1 and 65535 pass, 0 and 65536 do not.
  if (!host || host->empty() || settings.Port < 1 || settings.Port > 65535) return std::nullopt;
  settings.Host = *host;
  return settings;
}

}  // namespace vc::app::IbkrSettingsFile
