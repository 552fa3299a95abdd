/*
 * Tests a loader that runs loads in the background and posts a result only if its generation
 * number is still the newest. Each test takes a number, starts a load with it and waits for the
 * future before looking at what was posted.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "VelmorinCharts.App/window/LowerWindowLoader.h"

namespace vc::app {
namespace {

std::vector<core::FootprintCandle> Candles(double time) {
  return {core::FootprintCandle(time, 100, 101, 99, 100, 0.25)};
}

// Collects the open time of each posted list under a lock, as the sink may run on a loading
// thread. The sink keeps this object's address, so it must outlive the loads. It calls front(), so
// an empty list must not be posted.
class Posted {
 public:
  LowerWindowLoader::Post Sink() {
    return [this](std::vector<core::FootprintCandle> candles) {
      const std::lock_guard lock(mutex_);
      times_.push_back(candles.front().OpenTime);
    };
  }
  std::vector<double> Times() {
    const std::lock_guard lock(mutex_);
    return times_;
  }

 private:
  std::mutex mutex_;
  std::vector<double> times_;
};

TEST(LowerWindowLoaderTest, OnlyTheNewestOfTwoQuickCallsPosts) {
  LowerWindowLoader loader;
  Posted posted;
  std::promise<void> release_first;
  std::shared_future<void> first_may_finish = release_first.get_future().share();
  const int first = loader.NextGeneration();
  QFuture<void> slow = loader.Start(
      first,
      [first_may_finish] {
        first_may_finish.wait();
        return Candles(1);
      },
      posted.Sink());
  const int second = loader.NextGeneration();
  loader
      .Start(
          second, [] { return Candles(2); }, posted.Sink())
      .waitForFinished();
  // The first load is held back until the second has finished. Its result then arrives last but
  // with an old generation, so 1 is dropped and only 2 remains.
  release_first.set_value();
  slow.waitForFinished();
  EXPECT_EQ(posted.Times(), std::vector<double>{2});
}

TEST(LowerWindowLoaderTest, NothingOrAFailedLoadPostsNothing) {
  LowerWindowLoader loader;
  Posted posted;
  loader
      .Start(
          loader.NextGeneration(), [] { return std::vector<core::FootprintCandle>{}; },
          posted.Sink())
      .waitForFinished();
  // The loader has to absorb the exception, because waitForFinished() would rethrow one stored in
  // the future.
  loader
      .Start(
          loader.NextGeneration(),
          []() -> std::vector<core::FootprintCandle> { throw std::runtime_error("disco"); },
          posted.Sink())
      .waitForFinished();
  EXPECT_TRUE(posted.Times().empty());
}

}  // namespace
}  // namespace vc::app
