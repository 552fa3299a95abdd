/*
 * Builds the default connection settings and prints settings as text, including whether the port
 * is a real-money one, which is computed from Port on each call.
 */
#include "ibkr/gateway/TwsConnectionSettings.h"

#include <utility>

#include "core/util/RecordText.h"

namespace vc::ibkr {

TwsConnectionSettings TwsConnectionSettings::Default(int32_t client_id, std::string account) {
  // Port 4001 makes IsLivePort true, so an unchanged default points at a real-money port.
  return TwsConnectionSettings{.Host = kDefaultHost,
                               .Port = 4001,
                               .ClientId = client_id,
                               .Account = std::move(account),
                               .Exchange = "CME"};
}

std::string ToString(const TwsConnectionSettings& settings) {
  return core::RecordText("TwsConnectionSettings")
      .Field("Host", settings.Host)
      .Field("Port", settings.Port)
      .Field("ClientId", settings.ClientId)
      .Field("Account", settings.Account)
      .Field("Exchange", settings.Exchange)
      .Field("IsLivePort", settings.IsLivePort())
      .Str();
}

}  // namespace vc::ibkr
