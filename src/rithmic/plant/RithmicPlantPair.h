#pragma once

#include <QFuture>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "rithmic/plant/RithmicCredentials.h"
#include "rithmic/plant/RithmicPlantKind.h"
#include "rithmic/plant/RithmicTiming.h"
#include "rithmic/transport/IRithmicTransport.h"

namespace vc::rithmic {

class RithmicPlant;

// The two plants one side of a Rithmic connection logs in with the same credentials, the first
// before the second. A system name the gateway refuses but lists in other letter case is taken
// as listed, once per connect. Own it through a shared_ptr.
//
// ConnectAsync and DisposeAsync are called one at a time; the other members may be used from
// any thread.
class RithmicPlantPair : public std::enable_shared_from_this<RithmicPlantPair> {
 public:
  using TransportChooser =
      std::function<std::shared_ptr<IRithmicTransportFactory>(RithmicPlantKind)>;

  // Makes no plant yet. Without a chooser each plant uses its default transport.
  RithmicPlantPair(RithmicPlantKind first_kind, RithmicPlantKind second_kind,
                   RithmicCredentials credentials, TransportChooser transport_chooser,
                   std::optional<RithmicTiming> timing);
  RithmicPlantPair(const RithmicPlantPair&) = delete;
  RithmicPlantPair& operator=(const RithmicPlantPair&) = delete;

  // The system name in use: the configured one trimmed, or the gateway's spelling of it.
  std::string SystemName() const;
  // None before connecting and after disposing.
  std::shared_ptr<RithmicPlant> First() const;
  std::shared_ptr<RithmicPlant> Second() const;

  // Makes both plants and logs them in, the first one first. After a refusal the plants are
  // closed and made again with the corrected system name; a refusal that lists no close system
  // name fails with InvalidOperationError carrying the refusal inside; other failures propagate
  // unchanged.
  QFuture<void> ConnectAsync(std::stop_token cancellation);

  // Closes the first plant, then the second, and lets each go before the future finishes.
  QFuture<void> DisposeAsync();

 private:
  QFuture<void> ConnectBothAsync(std::stop_token cancellation);
  QFuture<void> CorrectSystemNameAsync(std::exception_ptr refusal, std::stop_token cancellation);
  std::shared_ptr<IRithmicTransportFactory> TransportFor(RithmicPlantKind kind) const;

  const RithmicPlantKind first_kind_;
  const RithmicPlantKind second_kind_;
  const RithmicCredentials credentials_;
  const TransportChooser transport_chooser_;
  const std::optional<RithmicTiming> timing_;

  mutable std::mutex mutex_;  // the fields below
  std::string system_name_;
  std::shared_ptr<RithmicPlant> first_;
  std::shared_ptr<RithmicPlant> second_;
};

}  // namespace vc::rithmic
