#pragma once

#include <QFuture>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/marketdata/Tick.h"
#include "core/marketdata/TickBackfill.h"
#include "core/util/TimeSpan.h"
#include "ibkr/gateway/TwsRecords.h"

namespace vc::ibkr {

class TwsGateway;

// The batch source of the IBKR tick back-fill: one request of historical trades per call, from
// a given second on, with IB's pacing refusals absorbed by waiting and asking again.
class TradeTickFetcher {
 public:
  // From a start in Unix seconds to the trades of that second and later (about 1000), as ticks
  // of whole-second times without bid or ask.
  using FetchFunction = std::function<QFuture<std::vector<core::Tick>>(double start)>;
  using TradeSource = std::function<QFuture<std::vector<TwsTrade>>(double start)>;
  // Finishes after the time span, or cancelled as soon as the cancellation is requested.
  using Delay = std::function<QFuture<void>(core::TimeSpan wait, std::stop_token cancellation)>;

  // At most this many requests per call: after the n-th pacing refusal it waits n × 10 s.
  static constexpr int MaxAttempts = 7;

  // Fetches the trades of one contract through the gateway, which must outlive the function.
  static FetchFunction For(TwsGateway& gateway, int con_id, const std::string& exchange,
                           std::stop_token cancellation);

  // Each call asks the source; a TwsPacingException is waited out with the delay and asked
  // again, up to MaxAttempts requests, after which it reaches the caller like any other
  // failure. A cancellation, during a request or a delay, ends the call cancelled at once. The
  // result never finishes on the gateway's reader thread and needs no event loop.
  static FetchFunction Create(TradeSource source, Delay delay, std::stop_token cancellation);

  // The fetch function as the back-fill asks for batches: each call waits for its request on
  // the calling thread, rethrows its failure and throws core::OperationCanceledError when it
  // ended cancelled.
  static core::TickBatchSource AsBatchSource(FetchFunction fetch);
};

}  // namespace vc::ibkr
