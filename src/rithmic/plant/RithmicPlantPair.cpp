/*
 * Connects two plants with the same credentials, the second only after the first has succeeded,
 * and retries once with a corrected system name after a RithmicException. ConnectAsync runs
 * ConnectBothAsync and, on such a failure, CorrectSystemNameAsync, which disposes both plants and
 * builds new ones. The mutex guards the plant pointers and the system name, and is not held while
 * plants connect or close. The pair must be owned by a shared_ptr, because connecting calls
 * shared_from_this.
 */
#include "rithmic/plant/RithmicPlantPair.h"

#include <utility>

#include "core/util/Utf8.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/plant/RithmicSystems.h"
#include "rithmic/protocol/RithmicException.h"

namespace vc::rithmic {

// The trimmed name is read from the credentials_ member, not the moved-from parameter, so
// credentials_ must be initialized first.
RithmicPlantPair::RithmicPlantPair(RithmicPlantKind first_kind, RithmicPlantKind second_kind,
                                   RithmicCredentials credentials,
                                   TransportChooser transport_chooser,
                                   std::optional<RithmicTiming> timing)
    : first_kind_(first_kind),
      second_kind_(second_kind),
      credentials_(std::move(credentials)),
      transport_chooser_(std::move(transport_chooser)),
      timing_(timing),
      system_name_(core::TrimWhiteSpace(credentials_.SystemName)) {}

std::string RithmicPlantPair::SystemName() const {
  std::lock_guard lock(mutex_);
  return system_name_;
}

std::shared_ptr<RithmicPlant> RithmicPlantPair::First() const {
  std::lock_guard lock(mutex_);
  return first_;
}

std::shared_ptr<RithmicPlant> RithmicPlantPair::Second() const {
  std::lock_guard lock(mutex_);
  return second_;
}

QFuture<void> RithmicPlantPair::ConnectAsync(std::stop_token cancellation) {
  // Keeps the pair alive until the continuation has run, even if the caller lets go of it.
  auto self = shared_from_this();
  return ConnectBothAsync(cancellation)
      .then([self, cancellation](QFuture<void> connected) {
        try {
          // Rethrows the stored failure. The continuation takes the future itself so that it also
          // runs after a failed connect; exceptions other than RithmicException pass on to the
          // caller's future.
          connected.waitForFinished();
        } catch (const RithmicException&) {
          return self->CorrectSystemNameAsync(std::current_exception(), cancellation);
        }
        return QtFuture::makeReadyFuture();
      })
      .unwrap();
}

QFuture<void> RithmicPlantPair::ConnectBothAsync(std::stop_token cancellation) {
  // credentials_ keeps the name as given; the copy gets the current one, which may have been
  // corrected.
  RithmicCredentials credentials = credentials_;
  credentials.SystemName = SystemName();
  auto first =
      std::make_shared<RithmicPlant>(first_kind_, credentials, TransportFor(first_kind_), timing_);
  auto second = std::make_shared<RithmicPlant>(second_kind_, credentials,
                                               TransportFor(second_kind_), timing_);
  {
    // Stored before connecting, so DisposeAsync can find and close both plants during a connect.
    std::lock_guard lock(mutex_);
    first_ = first;
    second_ = second;
  }
  return first->ConnectAsync(cancellation)
      .then([second, cancellation] { return second->ConnectAsync(cancellation); })
      .unwrap();
}

QFuture<void> RithmicPlantPair::CorrectSystemNameAsync(std::exception_ptr refusal,
                                                       std::stop_token cancellation) {
  auto self = shared_from_this();
  // A plant is used only once, so the retry needs the old ones closed and new ones created.
  return DisposeAsync()
      .then([self, refusal, cancellation] {
        // An exception thrown here ends the connect without a second try.
        const std::string corrected =
            RithmicSystems::CorrectAfterRefusal(self->SystemName(), refusal);
        {
          std::lock_guard lock(self->mutex_);
          self->system_name_ = corrected;
        }
        // Tried once per connect: a second refusal ends it as it is.
        return self->ConnectBothAsync(cancellation);
      })
      .unwrap();
}

QFuture<void> RithmicPlantPair::DisposeAsync() {
  std::shared_ptr<RithmicPlant> first;
  std::shared_ptr<RithmicPlant> second;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock, so a later call finds null and does not dispose the same plant
    // again.
    first = std::exchange(first_, nullptr);
    second = std::exchange(second_, nullptr);
  }
  QFuture<void> first_closed = first ? first->DisposeAsync() : QtFuture::makeReadyFuture();
  // Each plant is let go inside the step that closed it, before the returned future finishes: a
  // plant whose last owner is a finished continuation would otherwise be destroyed on a pool
  // thread after the caller moved on, possibly while the application itself is being torn down.
  return first_closed
      .then([first = std::move(first), second = std::move(second)]() mutable {
        // If this was the last owner, the plant's destructor runs here and gets the already
        // finished disconnect future, so it has no logout left to wait for.
        first.reset();
        // The pointers are set and cleared together, so a pair without plants ends here.
        if (!second) return QtFuture::makeReadyFuture();
        QFuture<void> second_closed = second->DisposeAsync();
        return second_closed.then([second = std::move(second)]() mutable { second.reset(); });
      })
      .unwrap();
}

std::shared_ptr<IRithmicTransportFactory> RithmicPlantPair::TransportFor(
    RithmicPlantKind kind) const {
  // Null makes RithmicPlant create its own WebSocketTransportFactory.
  return transport_chooser_ ? transport_chooser_(kind) : nullptr;
}

}  // namespace vc::rithmic
