#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <future>

namespace vc::test {

// Holds every thread of the global pool until released, so that a task queued meanwhile (a
// back-test run) starts only then.
class HeldPool {
 public:
  HeldPool() : saved_(QThreadPool::globalInstance()->maxThreadCount()) {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    holder_ = QtConcurrent::run([gate = gate_.get_future().share()] { gate.wait(); });
  }
  ~HeldPool() { Release(); }
  HeldPool(const HeldPool&) = delete;
  HeldPool& operator=(const HeldPool&) = delete;

  void Release() {
    if (released_) return;
    released_ = true;
    gate_.set_value();
    holder_.waitForFinished();
    QThreadPool::globalInstance()->setMaxThreadCount(saved_);
  }

 private:
  int saved_;
  std::promise<void> gate_;
  QFuture<void> holder_;
  bool released_ = false;
};

}  // namespace vc::test
