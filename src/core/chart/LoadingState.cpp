/*
 * Tracks one wait for chart data: Cover arms it, DataArrived or Release ends it, and the getters
 * report the flag and the texts.
 */
#include "core/chart/LoadingState.h"

#include <utility>

namespace vc::core {

bool LoadingState::Cover(std::string title, std::string detail, std::optional<int64_t> baseline) {
  const std::lock_guard lock(mutex_);
  const bool was_covering = covering_;
  covering_ = true;
  title_ = std::move(title);
  detail_ = std::move(detail);
  history_loads_before_cover_ = baseline;
  return was_covering;
}

bool LoadingState::DataArrived(int64_t candle_count, int64_t history_loads) {
  const std::lock_guard lock(mutex_);
  if (!covering_) return false;
  // With a baseline the candle count is ignored: baseline 3 rejects a publication with 3 loads,
  // whatever candles it carries, and accepts one with 4.
  if (history_loads_before_cover_) {
    if (history_loads <= *history_loads_before_cover_) return false;
  } else if (candle_count <= 0) {
    return false;
  }
  covering_ = false;
  return true;
}

// The texts and the baseline stay as they are; the next Cover overwrites them.
void LoadingState::Release() {
  const std::lock_guard lock(mutex_);
  covering_ = false;
}

bool LoadingState::IsCovering() const {
  const std::lock_guard lock(mutex_);
  return covering_;
}

std::string LoadingState::Title() const {
  const std::lock_guard lock(mutex_);
  return title_;
}

std::string LoadingState::Detail() const {
  const std::lock_guard lock(mutex_);
  return detail_;
}

}  // namespace vc::core
