#pragma once

#include <mutex>
#include <vector>

namespace vc::app {

// The frame times of the measurement mode: every chart of a measured window appends the time of
// each frame it draws, in milliseconds; the measurement reads them when it ends. Thread-safe.
class RenderStats {
 public:
  void Enqueue(double milliseconds) {
    std::lock_guard guard(lock_);
    samples_.push_back(milliseconds);
  }
  std::vector<double> Samples() const {
    std::lock_guard guard(lock_);
    return samples_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<double> samples_;
};

}  // namespace vc::app
