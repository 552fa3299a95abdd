/*
 * Checks that one field table can write, read, print and compare a struct with a float member.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

struct Inset {
  float Pixels = 0;

  static const FieldTable<Inset>& Table();
  bool operator==(const Inset& other) const { return Table().Equal(*this, other); }
};
constexpr JsonMember<Inset> kInsetMembers[] = {Member<&Inset::Pixels>("Pixels")};
constexpr FieldTable<Inset> kInsetTable("Inset", kInsetMembers);
const FieldTable<Inset>& Inset::Table() { return kInsetTable; }

TEST(JsonMembersTest, AFloatIsWrittenAndPrintedAsItReads) {
  // Widened to double, 0.1f is 0.10000000149011612, so the texts below hold only if the float's
  // own shortest form is used.
  const Inset inset{.Pixels = 0.1f};
  const Json json = Inset::Table().Write(inset);
  EXPECT_EQ(WriteJson(json, {.Indented = false}), R"({"Pixels":0.1})");
  EXPECT_EQ(Inset::Table().Read(json, AbsentMember::Empty), inset);
  EXPECT_EQ(Inset::Table().Text(inset), "Inset { Pixels = 0.1 }");
  EXPECT_EQ(Inset::Table().Members()[0].Kind, MemberKind::Float);

  // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the read throws.
  EXPECT_THROW(Inset::Table().Read(ParseJson(R"({"Pixels": 1e39})"), AbsentMember::Empty),
               JsonError);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With plain float comparison NaN differs from itself; the table's Equal counts two NaN members
  // as equal.
  EXPECT_EQ(Inset{nan}, Inset{nan});
  EXPECT_NE(Inset{nan}, Inset{});
}

}  // namespace
}  // namespace vc::core
