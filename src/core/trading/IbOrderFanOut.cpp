/*
 * Keeps the list of actors as copy-on-write: changes build a new list and swap it in, while a post
 * walks the one it picked up.
 */
#include "core/trading/IbOrderFanOut.h"

#include <algorithm>
#include <utility>

namespace vc::core {

// Starts with an empty list, not null, because the other methods dereference it unchecked.
IbOrderFanOut::IbOrderFanOut() : actors_(std::make_shared<const ActorList>()) {}

std::shared_ptr<const IbOrderFanOut::ActorList> IbOrderFanOut::Current() const {
  std::lock_guard lock(mutex_);
  return actors_;
}

void IbOrderFanOut::Add(std::shared_ptr<IbTradingActor> actor) {
  std::lock_guard lock(mutex_);
  // Copied under the same lock as the swap; otherwise two concurrent changes could start from one
  // list and lose one.
  auto next = std::make_shared<ActorList>(*actors_);
  next->push_back(std::move(actor));
  actors_ = std::move(next);
}

void IbOrderFanOut::Remove(const IbTradingActor* actor) {
  std::lock_guard lock(mutex_);
  auto next = std::make_shared<ActorList>(*actors_);
  // Erases every entry of that actor, so one added twice goes entirely.
  std::erase_if(*next, [actor](const std::shared_ptr<IbTradingActor>& listed) {
    return listed.get() == actor;
  });
  actors_ = std::move(next);
}

void IbOrderFanOut::Post(const IbOrderAction& action) const {
  const std::shared_ptr<const ActorList> actors = Current();
  for (const std::shared_ptr<IbTradingActor>& actor : *actors) actor->Post(action);
}

size_t IbOrderFanOut::Count() const { return Current()->size(); }

}  // namespace vc::core
