/*
 * Runs numbered tasks on the caller and temporary helper threads, which draw indexes from one
 * shared counter. A failure or stop request is noticed between tasks, so a running task always
 * ends by itself.
 */
#include "core/replay/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/util/Errors.h"

namespace vc::core {

int WorkerPool::DefaultWorkerCount() {
  // The hardware count may be reported as 0 when unknown; the max below then still gives one
  // worker.
  const int threads = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, threads - 1);
}

WorkerPool::WorkerPool(int workers) : workers_(std::max(1, workers)) {}

void WorkerPool::ForEach(size_t count, const std::function<void(size_t)>& task,
                         std::stop_token stop) const {
  if (stop.stop_requested()) throw OperationCanceledError();
  std::atomic<size_t> next{0};
  std::atomic<size_t> finished{0};
  std::atomic<bool> failed{false};
  std::mutex error_lock;
  std::exception_ptr error;
  const auto work = [&] {
    while (!failed.load(std::memory_order_acquire) && !stop.stop_requested()) {
      const size_t index = next.fetch_add(1, std::memory_order_relaxed);
      if (index >= count) return;
      try {
        task(index);
        finished.fetch_add(1, std::memory_order_relaxed);
      } catch (...) {
        std::lock_guard lock(error_lock);
        // Tasks may fail together, so the lock lets only the first exception be kept.
        if (!error) error = std::current_exception();
        failed.store(true, std::memory_order_release);
      }
    }
  };
  {
    // The caller counts as one worker: 3 tasks and 8 workers need 2 helpers. Subtracting nothing
    // for zero tasks avoids unsigned wraparound.
    const size_t helpers = std::min(count, static_cast<size_t>(workers_)) - (count > 0 ? 1 : 0);
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
  }  // joins the helpers
  if (error) std::rethrow_exception(error);
  // The joins above make every increment visible here. A stop arriving after the last task
  // finished is not a cancellation.
  if (finished.load(std::memory_order_relaxed) < count) throw OperationCanceledError();
}

}  // namespace vc::core
