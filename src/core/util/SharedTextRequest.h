#pragma once

#include <QFuture>
#include <QPromise>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vc::core {

// One download of a text and everyone waiting for it. Each caller gets a future of its own, so
// callers can attach their own continuations to it (a future takes only one). Safe on any thread.
class SharedTextRequest {
 public:
  QFuture<std::string> Wait() {
    std::lock_guard lock(mutex_);
    if (done_) {
      if (error_) return FailedWith(error_);
      QPromise<std::string> promise;
      promise.start();
      promise.addResult(body_);
      promise.finish();
      return promise.future();
    }
    auto& promise = waiters_.emplace_back(std::make_unique<QPromise<std::string>>());
    promise->start();
    return promise->future();
  }

  void Finish(std::string body) {
    const auto waiters = End([&] { body_ = std::move(body); });
    for (const auto& promise : waiters) {
      promise->addResult(body_);
      promise->finish();
    }
  }

  void Fail(std::exception_ptr error) {
    const auto waiters = End([&] { error_ = error; });
    for (const auto& promise : waiters) {
      promise->setException(error);
      promise->finish();
    }
  }

  bool Failed() const {
    std::lock_guard lock(mutex_);
    return error_ != nullptr;
  }

  // A future that has already failed with the error.
  static QFuture<std::string> FailedWith(std::exception_ptr error) {
    QPromise<std::string> promise;
    promise.start();
    promise.setException(std::move(error));
    promise.finish();
    return promise.future();
  }

 private:
  template <typename Store>
  std::vector<std::unique_ptr<QPromise<std::string>>> End(Store store) {
    std::lock_guard lock(mutex_);
    store();
    done_ = true;
    return std::move(waiters_);
  }

  mutable std::mutex mutex_;
  bool done_ = false;
  std::string body_;  // unchanged once done_
  std::exception_ptr error_;
  std::vector<std::unique_ptr<QPromise<std::string>>> waiters_;
};

}  // namespace vc::core
