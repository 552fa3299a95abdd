#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>

namespace vc::core {

// Runs numbered tasks a few at a time for the back-test: the calling thread and up to
// Workers() − 1 threads started for the call take the next task number until all have run.
// Its threads are its own, so a caller that is itself a pool task never waits on a pool that
// its own work keeps busy.
class WorkerPool {
 public:
  // max(1, hardware threads − 1): one core stays free for the user interface.
  static int DefaultWorkerCount();

  // At least one worker.
  explicit WorkerPool(int workers = DefaultWorkerCount());

  int Workers() const { return workers_; }

  // Runs task(0) to task(count − 1), at most Workers() at a time, and returns when every one
  // has finished. The first task to throw stops the others from taking new numbers and its
  // exception reaches the caller once the running ones have ended. A stop request does the
  // same and ends in OperationCanceledError unless every task had run. Tasks run on several
  // threads at once: each must write only what is its own.
  void ForEach(size_t count, const std::function<void(size_t)>& task,
               std::stop_token stop = {}) const;

 private:
  int workers_;
};

}  // namespace vc::core
