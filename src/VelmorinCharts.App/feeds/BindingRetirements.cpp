/*
 * Chains tear-downs into one sequence by making each a continuation of the last future, with lock_
 * guarding the chain's end.
 */
#include "VelmorinCharts.App/feeds/BindingRetirements.h"

#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace vc::app {

void BindingRetirements::Add(std::function<void()> tear_down) {
  std::lock_guard lock(lock_);
  if (!any_) {
    last_ = QtConcurrent::run(std::move(tear_down));
    any_ = true;
    return;
  }
  // Whatever became of the one before, this one runs.
  last_ = last_.then(QtFuture::Launch::Async,
                     [tear_down = std::move(tear_down)](const QFuture<void>&) { tear_down(); });
}

// The future covers only the tear-downs queued before this call; with none queued it is already
// finished.
QFuture<void> BindingRetirements::Done() const {
  std::lock_guard lock(lock_);
  return any_ ? last_ : QtFuture::makeReadyFuture();
}

// Done() has released lock_ before the wait begins, so Add() is not blocked meanwhile.
void BindingRetirements::WaitAll() const { Done().waitForFinished(); }

}  // namespace vc::app
