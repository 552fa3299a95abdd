#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "core/trading/IIbOrderCallbacks.h"
#include "core/trading/IbTradingActor.h"

namespace vc::core {

// The live trading actors of the process: the main gateway's order callbacks go to Post, which
// hands each one to every actor. The list is immutable and swapped whole under the lock, which is
// held only for that or to take the current list; posting happens outside it, so adding or
// removing never waits for a post. An actor removed while a post is under way may still get that
// callback and runs it normally.
class IbOrderFanOut {
 public:
  IbOrderFanOut();

  void Add(std::shared_ptr<IbTradingActor> actor);
  // By identity; an actor that is not listed is ignored.
  void Remove(const IbTradingActor* actor);
  // Any thread: queues the action on every actor, in the order they were added.
  void Post(const IbOrderAction& action) const;
  size_t Count() const;

 private:
  using ActorList = std::vector<std::shared_ptr<IbTradingActor>>;

  std::shared_ptr<const ActorList> Current() const;

  mutable std::mutex mutex_;
  std::shared_ptr<const ActorList> actors_;
};

}  // namespace vc::core
