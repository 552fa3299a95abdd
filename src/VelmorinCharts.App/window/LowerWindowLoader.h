#pragma once

#include <QFuture>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/marketdata/FootprintCandle.h"

namespace vc::app {

// The background candle loads of the lower-timeframe window. Every show or hide starts a new
// generation on the UI thread; a load posts its candles only while its generation is still the
// newest, so a quick second toggle wins over a slow first load.
class LowerWindowLoader {
 public:
  using Load = std::function<std::vector<core::FootprintCandle>()>;
  using Post = std::function<void(std::vector<core::FootprintCandle>)>;

  // The generation a new show or hide works under. UI thread.
  int NextGeneration() { return ++*generation_; }
  int Generation() const { return generation_->load(); }

  // Runs load on the pool and gives a non-empty result to post while the generation is current.
  // A failed load is logged and posts nothing. The task holds no reference to the loader.
  QFuture<void> Start(int generation, Load load, Post post) const;

 private:
  std::shared_ptr<std::atomic<int>> generation_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace vc::app
