#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/feeds/TickJson.h"
#include "core/marketdata/TickBackfill.h"
#include "core/util/HttpClient.h"

namespace vc::app {

// How long a tick server request may take to reach the server, and in all.
struct TickServerTimeouts {
  std::chrono::milliseconds Connect{3000};
  std::chrono::milliseconds Request{30000};
};

// The user's own tick server (preference "tick_server"), read-only: GET <address>/v1/ticks with
// the keys symbol, from and limit, answered by rows of time, price, size, bid and ask. Like the
// update source, the address must be https, or http on this machine.
class TickServerClient {
 public:
  static constexpr int Limit = 20000;
  static constexpr size_t MaxBodyBytes = 16 * 1024 * 1024;

  // What one answer gives: its trades, and how many rows were refused because they are timed
  // before the asked second or out of ascending order, or have a price or size not above 0.
  struct Answer {
    std::vector<core::Tick> Ticks;
    int Refused = 0;
  };

  // The preference of the data folder's "preferences.json", read at every call, without its
  // trailing "/"; none when it is empty or the preferences cannot be read.
  static std::optional<std::string> ConfiguredAddress();
  // address + "/v1/ticks?symbol=<percent-encoded>&from=<shortest invariant>&limit=20000".
  static std::string RequestUrl(const std::string& address, const std::string& symbol, double from);
  // One request per call, through the process's shared client. A status outside 2xx, a body
  // that is not the expected JSON, is over 16 MiB or holds more rows than the limit, a refused
  // address and the time limits fail the call; a stop request aborts it. Refused rows are
  // logged at Warning.
  static core::TickBatchSource For(std::string address, std::string symbol,
                                   TickServerTimeouts timeouts = {});
  // Rows without time, price or size (or null rows, or of fewer than three elements) are
  // skipped; the others become trades in order, with bid and ask when the row has them.
  static Answer ToTicks(const TickRows& rows, double from);

 private:
  static std::shared_ptr<core::HttpClient> SharedClient();
};

}  // namespace vc::app
