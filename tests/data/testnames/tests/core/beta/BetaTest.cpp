/*
 * Repeats names from alpha/AlphaTest.cpp in other forms, so a name check has to tell clashes from
 * overloads, anonymous types and other namespaces.
 */
#include <gtest/gtest.h>

#include <tuple>

namespace vc {
namespace core {
class Shared final : public std::tuple<int> {
  int Value() const { return 1; }
};

template <typename T>
int Twice(T value) {
  return value;
}
inline int Twice(int number) { return number * 2; }
inline int Twice(double number) { return static_cast<int>(number); }  // another overload
static int Thrice(int value) { return 3 * value; }

namespace {
struct OwnHelper {
  int x;
};
}  // namespace

struct SharedFixture : ::testing::TestWithParam<int> {};
// The lambda puts braces and a return inside macro arguments.
INSTANTIATE_TEST_SUITE_P(Cases, SharedFixture, ::testing::Values(int{1}, [] { return 2; }()));
}  // namespace core
}  // namespace vc
namespace other {
struct Shared {};  // not reported: another namespace
}  // namespace other
