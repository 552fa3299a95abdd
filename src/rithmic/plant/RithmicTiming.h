#pragma once

#include <chrono>
#include <optional>

namespace vc::rithmic {

// The time limits of a plant. The program always uses the defaults; tests shorten them.
struct RithmicTiming {
  std::chrono::milliseconds RequestTimeout{std::chrono::seconds(30)};
  std::chrono::milliseconds LoginTimeout{std::chrono::seconds(30)};
  std::chrono::milliseconds ReconnectStep{std::chrono::seconds(10)};
  std::chrono::milliseconds ReconnectMaxDelay{std::chrono::seconds(120)};
  std::chrono::milliseconds DefaultHeartbeat{std::chrono::seconds(30)};
  // How long opening the WebSocket (TCP, TLS and upgrade) may take: a gateway that accepts the
  // connection and never answers must not hold a connect or a reconnection forever.
  std::chrono::milliseconds OpenTimeout{std::chrono::seconds(30)};

  bool operator==(const RithmicTiming&) const = default;
};

// The wait before reconnect attempt n (1, 2, 3 ...): n steps, at most the maximum delay.
std::chrono::milliseconds ReconnectDelay(const RithmicTiming& timing, int attempt);

// The heartbeat interval after a login: the server's value in seconds when it gives more than
// one second, otherwise the current one.
std::chrono::milliseconds NextHeartbeatInterval(std::chrono::milliseconds current,
                                                std::optional<double> server_seconds);

// Heartbeats go out one second before the interval ends, at least a second apart.
std::chrono::milliseconds HeartbeatPeriod(std::chrono::milliseconds interval);

}  // namespace vc::rithmic
