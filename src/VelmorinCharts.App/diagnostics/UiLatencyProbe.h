#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

namespace vc::app {

// How long the UI thread takes to run a posted job: a thread named "ui-latency-probe" posts one
// every 10 ms, and the job records the milliseconds since it was posted. Used once: Start, then
// Stop on the UI thread, which answers the samples of the jobs that ran by then.
class UiLatencyProbe {
 public:
  // `ui` is any object living on the UI thread; its thread runs the jobs.
  explicit UiLatencyProbe(QObject* ui);
  UiLatencyProbe(const UiLatencyProbe&) = delete;
  UiLatencyProbe& operator=(const UiLatencyProbe&) = delete;
  ~UiLatencyProbe();

  void Start();
  std::vector<double> Stop();

 private:
  // Shared with the jobs still queued when the probe is gone, which then record nothing.
  struct Samples {
    std::mutex Lock;
    bool Closed = false;
    std::vector<double> Values;
  };

  void Loop();

  QObject* ui_;
  std::shared_ptr<Samples> samples_ = std::make_shared<Samples>();
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace vc::app
