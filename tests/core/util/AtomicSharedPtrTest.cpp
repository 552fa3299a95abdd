/*
 * One writer stores 20000 pairs with equal halves while three readers keep loading. Unequal halves
 * would show a value seen incomplete, and a smaller number than before would show a reader going
 * back to an older one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/util/AtomicSharedPtr.h"

namespace vc::core {
namespace {

struct Pair {
  int First = 0;
  int Second = 0;
};

TEST(AtomicSharedPtrTest, ReadersAlwaysSeeACompleteValue) {
  AtomicSharedPtr<const Pair> shared(std::make_shared<const Pair>());
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      int last = 0;
      while (!done.load()) {
        const std::shared_ptr<const Pair> value = shared.Load();
        ASSERT_EQ(value->First, value->Second);
        // Equal is allowed, because a reader may load the same pair several times between two
        // stores.
        ASSERT_GE(value->First, last);  // never goes back
        last = value->First;
      }
    });
  }
  for (int i = 1; i <= 20000; ++i) shared.Store(std::make_shared<const Pair>(Pair{i, i}));
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(shared.Load()->First, 20000);
}

}  // namespace
}  // namespace vc::core
