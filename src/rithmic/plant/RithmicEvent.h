#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vc::rithmic {

// An event of a plant. Its handlers run synchronously on the thread that raises it, whatever
// thread subscribed; a handler that throws does not keep the others, or later raises, from
// running. Handlers must not wait for other threads.
template <typename... Args>
class RithmicEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using ErrorHandler = std::function<void(std::exception_ptr)>;

  RithmicEvent() = default;
  RithmicEvent(const RithmicEvent&) = delete;
  RithmicEvent& operator=(const RithmicEvent&) = delete;

  // Returns the id that Unsubscribe takes.
  uint64_t Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    const uint64_t id = ++last_id_;
    handlers_.emplace_back(id, std::make_shared<Handler>(std::move(handler)));
    return id;
  }

  // Once this returns, the handler is not running on another thread and will not run again, so
  // what it uses may be destroyed. Called from inside a handler, it does not wait for itself.
  void Unsubscribe(uint64_t id) {
    {
      std::lock_guard lock(mutex_);
      std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
    }
    if (raising_thread_.load() != std::this_thread::get_id()) {
      std::lock_guard wait_for_raise(raising_);
    }
  }

  // Calls every handler in subscription order; each failure goes to on_error.
  void Raise(const ErrorHandler& on_error, Args... args) {
    std::lock_guard raising(raising_);
    const RaisingMark mark(raising_thread_);
    std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers = handlers_;
    }
    for (const auto& [id, handler] : handlers) {
      if (!IsSubscribed(id)) continue;
      try {
        (*handler)(args...);
      } catch (...) {
        on_error(std::current_exception());
      }
    }
  }

 private:
  // Marks the raising thread for the time of one raise.
  struct RaisingMark {
    explicit RaisingMark(std::atomic<std::thread::id>& thread) : thread_(thread) {
      thread_.store(std::this_thread::get_id());
    }
    ~RaisingMark() { thread_.store(std::thread::id()); }
    std::atomic<std::thread::id>& thread_;
  };

  bool IsSubscribed(uint64_t id) {
    std::lock_guard lock(mutex_);
    for (const auto& entry : handlers_) {
      if (entry.first == id) return true;
    }
    return false;
  }

  std::mutex mutex_;
  std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>> handlers_;
  uint64_t last_id_ = 0;
  std::mutex raising_;
  std::atomic<std::thread::id> raising_thread_;
};

}  // namespace vc::rithmic
