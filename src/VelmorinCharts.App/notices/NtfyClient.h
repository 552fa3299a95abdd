#pragma once

#include <QFuture>
#include <chrono>
#include <string>
#include <string_view>

namespace vc::app {

// Fire-and-forget push notices through an ntfy server. One network manager on the UI thread
// serves every notice; several may be in flight at once. A notice is never retried or queued:
// one that fails (no network, time-out, bad address, any HTTP status) is lost without a word.
class NtfyClient {
 public:
  static constexpr std::chrono::milliseconds DefaultTimeout{10000};

  // Posts the notice unless the topic is blank; returns at once. A blank server means the
  // public one; trailing "/" are dropped.
  static void Send(std::string_view topic, std::string_view server, std::string_view title,
                   std::string_view message);

  // Posts the notice to `server` as it is. The future finishes when the exchange has ended,
  // however it ended; it never fails. The timeout counts from the last data exchanged.
  static QFuture<void> SendAsync(std::string_view topic, std::string_view server,
                                 std::string_view title, std::string_view message,
                                 std::chrono::milliseconds timeout = DefaultTimeout);
};

}  // namespace vc::app
