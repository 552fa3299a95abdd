#pragma once

#include <cstdint>

namespace vc::core {

// The loading stage a live feed driver reports and the loading shields show.
enum class LoadStage : int32_t {
  WaitingForConnection = 0,
  ResolvingContract = 1,
  DownloadingHistory = 2,
};

}  // namespace vc::core
