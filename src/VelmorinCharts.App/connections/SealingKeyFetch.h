#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "VelmorinCharts.App/connections/IKeyring.h"
#include "VelmorinCharts.App/connections/KeyringPasswordProtector.h"

namespace vc::app {

struct SealingKeyFetchResult {
  std::optional<SealingKey> Key;
  std::string Failure;  // why there is no key, in Spanish, for the log
};

// The key stored in the keyring, or a new one stored there when it holds none. Runs the keyring's
// jobs in an event loop of the calling thread and gives up when the keyring fails, holds a
// damaged key, or has not answered within the timeout.
SealingKeyFetchResult FetchSealingKey(IKeyring& keyring, std::chrono::milliseconds timeout);

}  // namespace vc::app
