/*
 * Tests a value that is created by a callback the first time it is asked for. Value() runs the
 * callback at most once, even with several threads calling, and keeps the outcome, be it a value,
 * a null pointer or an exception. IsCreated() turns true only after a creation that succeeded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/util/Lazy.h"

namespace vc::core {
namespace {

TEST(LazyTest, CreatesOnceOnFirstUseEvenWhenThreadsRace) {
  std::atomic<int> creations{0};
  Lazy<std::unique_ptr<int>> lazy([&] {
    ++creations;
    return std::make_unique<int>(42);
  });
  EXPECT_FALSE(lazy.IsCreated());
  EXPECT_EQ(creations, 0);

  constexpr int kThreads = 8;
  // Holds the threads until all eight have arrived, so that their first calls to Value() overlap.
  std::latch start(kThreads);
  std::vector<const int*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // Each thread writes only its own element, so the vector needs no lock; it is read after the
      // joins.
      seen[i] = lazy.Value().get();
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(creations, 1);
  EXPECT_TRUE(lazy.IsCreated());
  for (const int* value : seen) EXPECT_EQ(value, lazy.Value().get());
  EXPECT_EQ(*lazy.Value(), 42);
}

TEST(LazyTest, AFailedCreationIsKeptAndThrownAgainWithoutRetrying) {
  int attempts = 0;
  Lazy<int> lazy([&]() -> int {
    ++attempts;
    // The message carries the attempt number, so a second run of the callback would show up as
    // "rota 2".
    throw std::runtime_error("base de datos rota " + std::to_string(attempts));
  });
  for (int i = 0; i < 3; ++i) {
    try {
      lazy.Value();
      FAIL() << "expected the creation's failure";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "base de datos rota 1");
    }
  }
  EXPECT_EQ(attempts, 1);
  EXPECT_FALSE(lazy.IsCreated());
}

TEST(LazyTest, AnAbsentValueIsAValueToo) {
  int attempts = 0;
  Lazy<std::shared_ptr<int>> lazy([&] {
    ++attempts;
    return std::shared_ptr<int>();
  });
  EXPECT_EQ(lazy.Value(), nullptr);
  EXPECT_EQ(lazy.Value(), nullptr);
  EXPECT_EQ(attempts, 1);
  EXPECT_TRUE(lazy.IsCreated());
}

}  // namespace
}  // namespace vc::core
