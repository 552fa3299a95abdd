// A fixture of the name-clash check: each name below is defined once more in beta/BetaTest.cpp.
#include <gtest/gtest.h>

#include <string>

#define BRACES_IN_A_MACRO \
  {                       \
    {
namespace vc::core {

struct Shared {  // reported: beta defines another
  int value = 1'000;
  char open = '{';
};

inline int Twice(int value) { return 2 * value; }  // reported: same parameter types as in beta
inline int Twice(const std::string& text) { return static_cast<int>(text.size()); }

namespace {
const char* kJson = R"json({"a": {"b": "}"}})json";
struct OwnHelper {};  // not reported: anonymous
}  // namespace

/* { a brace in a comment */
class SharedFixture : public ::testing::Test {};  // reported: also in beta

}  // namespace vc::core

class FromSupport {};  // reported: tests/support defines it for every program
