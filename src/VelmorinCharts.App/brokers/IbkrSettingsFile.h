#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ibkr/gateway/TwsConnectionSettings.h"

// The stored form of the IBKR connection settings, "connection.json": one compact JSON object
// with the members "Host", "Port", "ClientId", "Account", "Exchange" and "IsLivePort", in that
// order, matched case-sensitively on reading; other members are ignored.
namespace vc::app::IbkrSettingsFile {

inline constexpr std::string_view FileName = "connection.json";

std::string ToJsonText(const ibkr::TwsConnectionSettings& settings);

// The settings the text holds; none when it holds none that can be used (JSON null, no host or
// an empty one, a port outside 1..65535). A missing "ClientId" reads as 0, a missing "Account"
// as "" and a missing "Exchange" as "CME"; "IsLivePort" is computed, never read. Throws
// core::JsonError for text that is not JSON, that is not an object, or whose members have the
// wrong kind.
std::optional<ibkr::TwsConnectionSettings> FromJsonText(std::string_view text);

}  // namespace vc::app::IbkrSettingsFile
