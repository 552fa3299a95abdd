#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace vc::core {

// Whether a covered chart still waits for its candles, and the texts shown meanwhile. Covering
// and releasing happen on the UI thread while publications arrive on the chart engine's thread:
// every member is read and written under one lock, and DataArrived tests and clears the waiting
// flag in one step, so at most one publication is accepted per cover.
class LoadingState {
 public:
  static constexpr const char* InitialTitle = "Cargando...";

  // Starts waiting with these texts; with a baseline, for a publication whose history-load count
  // is above it, else for one with candles. True when it was already waiting.
  bool Cover(std::string title, std::string detail, std::optional<int64_t> baseline);
  // Whether this publication is the awaited one; the wait ends when it is.
  bool DataArrived(int64_t candle_count, int64_t history_loads);
  // Stops waiting.
  void Release();

  bool IsCovering() const;
  std::string Title() const;
  std::string Detail() const;

 private:
  mutable std::mutex mutex_;
  std::string title_ = InitialTitle;
  std::string detail_;
  bool covering_ = false;
  std::optional<int64_t> history_loads_before_cover_;
};

}  // namespace vc::core
