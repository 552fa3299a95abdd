#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "VelmorinCharts.App/diagnostics/ProbeReport.h"
#include "ibkr/gateway/TwsConnectionSettings.h"

namespace vc::ibkr {
class TwsGateway;
}  // namespace vc::ibkr

namespace vc::app {

// The waits of the probes. Tests shorten them, and end the waits for live data once what they
// sent has been taken in.
struct IbkrProbeTimings {
  using Pause = std::function<void(std::chrono::milliseconds wait, const ProbeReport& report)>;

  std::chrono::milliseconds HandshakeWait{15000};
  std::chrono::milliseconds PositionsWait{10000};
  std::chrono::milliseconds LiveDataWait{10000};
  // How the probe spends LiveDataWait, given the report so far; none sleeps it out.
  Pause LiveDataPause;
};

// The command-line diagnostics of the link to TWS or IB Gateway. Each runs on the calling thread,
// blocking it on its waits, writes its report file at the end and returns; none places an order.
// A gateway that refuses or stays silent is reported in the file. Any other failure disconnects
// and propagates, with no report written.
class IbkrProbe {
 public:
  static constexpr int ConnectionClientId = 90;
  static constexpr int EngineClientId = 91;
  static constexpr int BackfillClientId = 92;
  static constexpr int BackfillMaxRequests = 1500;

  // Handshake, accounts, positions and live ticks of the front ES contract.
  static void Run(const std::string& report_file, const std::string& host, int port,
                  const IbkrProbeTimings& timings = {});
  // The historical trades of the front ES contract over the last minutes, on a data-only link.
  static void RunBackfill(const std::string& report_file, const std::string& host, int port,
                          int minutes, const IbkrProbeTimings& timings = {});
  // A chart engine fed by the IBKR feed driver over a connection facade.
  static void RunEngine(const std::string& report_file, const std::string& host, int port,
                        const IbkrProbeTimings& timings = {});

  // The live trades and quotes of the front ES contract over a connected gateway, waited for
  // LiveDataWait and reported.
  static void ProbeTicks(ibkr::TwsGateway& gateway, ProbeReport& report,
                         const IbkrProbeTimings& timings);

  // "cuenta(s): '<account>'  puerto de dinero real: True|False".
  static std::string AccountLine(const std::string& account,
                                 const ibkr::TwsConnectionSettings& settings);
};

}  // namespace vc::app
