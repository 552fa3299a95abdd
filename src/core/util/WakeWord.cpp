/*
 * Lets a thread sleep in the kernel until a counter moves. A waiter reads Current, tests its own
 * condition and passes that reading to WaitWhile; the other side changes the condition, then calls
 * Bump. The kernel compares the word with the reading again before sleeping, so a Bump in between
 * is not missed.
 */
#include "core/util/WakeWord.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace vc::core {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "the futex needs a plain 32-bit word");

void WakeWord::WaitWhile(uint32_t seen, std::optional<std::chrono::nanoseconds> timeout) const {
  timespec relative{};
  timespec* limit = nullptr;
  if (timeout) {
    // A negative time-out becomes 0; 1.5 s splits into tv_sec 1 and tv_nsec 500,000,000.
    const int64_t ns = std::max<int64_t>(0, timeout->count());
    relative.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    relative.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    limit = &relative;
  }
  // A changed word (EAGAIN), a time-out or a signal all just return: the caller looks again.
  syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word_), FUTEX_WAIT_PRIVATE, seen, limit,
          nullptr, 0);
}

void WakeWord::Bump() {
  word_.fetch_add(1, std::memory_order_seq_cst);
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
}

}  // namespace vc::core
