/*
 * Tests the JSON layer in both directions: parsing text into values, taking typed values out of
 * them, and writing them back. Parsing is strict, with limits on nesting and number range. The Try
 * functions answer a value of the wrong kind with nullopt, while the Read functions throw
 * JsonError. Writing is checked as exact text, since number form, member order, layout and
 * escaping are all part of the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/util/Json.h"

namespace vc::core {
namespace {

TEST(JsonTest, ParsesStrictJsonOnly) {
  // A leading UTF-8 byte order mark is skipped, not refused.
  EXPECT_EQ(ParseJson("\xEF\xBB\xBF{\"a\": 1}")["a"], 1);
  for (const char* bad : {"{\"a\": 1,}", "[1, 2,]", "// note\n{}", "{\"a\": 1 /* x */}", "",
                          "{\"a\": 01}", "{'a': 1}", "NaN"}) {
    EXPECT_THROW(ParseJson(bad), JsonError) << bad;
  }
}

// What counts is the value, not the size of the exponent: 0.00001e309 is 1e304 and fits, while
// 0.001e400 is 1e397 and does not. 1e-400 is no overflow and becomes zero, and the text "1e400" is
// left alone because it is a string.
TEST(JsonTest, NumbersBeyondTheDoubleRangeAreRefusedOrReadAsNull) {
  const std::string text =
      R"({"a": 1e400, "b": [-0.5E+999, 1e-400, 0.00001e309, 2], "c": "1e400", "d": 0.001e400})";
  EXPECT_THROW(ParseJson(text), JsonError);
  const Json json = ParseJson(text, JsonOverflow::AsNull);
  EXPECT_TRUE(json["a"].is_null());
  EXPECT_TRUE(json["b"][0].is_null());
  EXPECT_EQ(json["b"][1], 0.0);  // too small is zero, as any reader takes it
  EXPECT_EQ(json["b"][2], 1e304);
  EXPECT_EQ(json["b"][3], 2);
  EXPECT_EQ(json["c"], "1e400");
  EXPECT_TRUE(json["d"].is_null());
  // AsNull relaxes only the number range; the trailing comma is still an error.
  EXPECT_THROW(ParseJson(R"({"a": 1e400,})", JsonOverflow::AsNull), JsonError);
}

TEST(JsonTest, RefusesNestingDeeperThan64Levels) {
  const auto nested = [](int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
  };
  EXPECT_NO_THROW(ParseJson(nested(64)));
  EXPECT_THROW(ParseJson(nested(65)), JsonError);
  // Brackets inside texts do not count.
  EXPECT_NO_THROW(ParseJson("[\"" + std::string(100, '[') + "\\\"[\"]"));
}

TEST(JsonTest, ReadsEscapedAndPlainTextAlikeAndRepairsInvalidUtf8) {
  EXPECT_EQ(ParseJson("\"Cancelaci\\u00F3n\"").get<std::string>(), "Cancelación");
  EXPECT_EQ(ParseJson("\"Cancelación\"").get<std::string>(), "Cancelación");
  // The literal is split after \xFF because a hex escape would otherwise take the following b as
  // another digit. The stray byte reads back as U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(ParseJson("{\"k\": \"a\xFF"
                      "b\"}")["k"]
                .get<std::string>(),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(JsonTest, IntegersMustBeWholeNumberTextsWithin32Bits) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  };
  // The way the number is written decides: 2.0 and 2E0 are refused although their value is whole.
  // The limits are tried on the last value that fits and, above, on the first that does not,
  // 2147483648.
  const Case cases[] = {
      {"2", 2},
      {"-0", 0},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"2147483648", {}},
      {"3000000000", {}},
      {"2.5", {}},
      {"2.0", {}},
      {"2E0", {}},
      {"\"12\"", {}},
      {"null", {}},
      {"true", {}},
      {"[2]", {}},
  };
  for (const Case& c : cases) {
    const Json value = ParseJson(c.text);
    EXPECT_EQ(TryInt32(value), c.expected) << c.text;
    // Both functions have to agree on each text: where TryInt32 gives nullopt, ReadInt32 throws.
    if (c.expected) {
      EXPECT_EQ(ReadInt32(value, "X"), *c.expected);
    } else {
      EXPECT_THROW(ReadInt32(value, "X"), JsonError) << c.text;
    }
  }
}

TEST(JsonTest, DoublesBooleansAndTextsByKind) {
  EXPECT_EQ(TryDouble(ParseJson("2")), 2.0);
  EXPECT_EQ(TryDouble(ParseJson("2.5E-1")), 0.25);
  EXPECT_EQ(TryDouble(ParseJson("\"2\"")), std::nullopt);
  EXPECT_EQ(TryDouble(ParseJson("null")), std::nullopt);
  EXPECT_THROW(ReadDouble(ParseJson("false"), "X"), JsonError);
  EXPECT_EQ(TryBool(ParseJson("false")), false);
  EXPECT_EQ(TryBool(ParseJson("0")), std::nullopt);
  EXPECT_THROW(ReadBool(ParseJson("null"), "X"), JsonError);
  EXPECT_EQ(TryString(ParseJson("\"x\"")), "x");
  EXPECT_EQ(TryString(ParseJson("1")), std::nullopt);
  // Null is an accepted answer here, unlike in ReadBool above, but a value of another kind still
  // throws.
  EXPECT_EQ(ReadNullableString(ParseJson("null"), "X"), std::nullopt);
  EXPECT_THROW(ReadNullableString(ParseJson("1"), "X"), JsonError);
}

TEST(JsonTest, FindMemberIsExactAndCaseSensitive) {
  const Json object = ParseJson(R"({"Contracts": 1})");
  ASSERT_NE(FindMember(object, "Contracts"), nullptr);
  EXPECT_EQ(FindMember(object, "contracts"), nullptr);
  // A value that is not an object gives nullptr instead of an error.
  EXPECT_EQ(FindMember(ParseJson("[1]"), "Contracts"), nullptr);
}

TEST(JsonTest, WritesNumbersInTheirShortestRoundTripForm) {
  struct Case {
    Json value;
    const char* text;
  };
  // The exponent form carries a sign and at least two digits. It is already used at 1e-5, whereas
  // 0.0001 stays in plain decimals. A whole double loses its fraction, so 2.0 becomes 2.
  const Case cases[] = {
      {2.0, "2"},
      {0.1, "0.1"},
      {0.26, "0.26"},
      {-0.5, "-0.5"},
      {1e16, "1E+16"},
      {1e-5, "1E-05"},
      {0.0001, "0.0001"},
      {123456.789, "123456.789"},
      {42, "42"},
      {-7, "-7"},
      {4000000000u, "4000000000"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteJson(c.value), c.text);
  // Includes the smallest positive double, 5e-324, and the largest finite one, where a digit too
  // few would change the value read back.
  for (double value : {1.0 / 3, 5e-324, 1.7976931348623157e308, 6800.25, -1e-300}) {
    EXPECT_EQ(ParseJson(WriteJson(value)).get<double>(), value);
  }
}

TEST(JsonTest, NonFiniteNumbersCannotBeWritten) {
  EXPECT_THROW(WriteJson(std::nan("")), JsonError);
  EXPECT_THROW(WriteJson(Json{{"a", std::numeric_limits<double>::infinity()}}), JsonError);
}

TEST(JsonTest, IndentedLayoutKeepsMemberOrder) {
  // The names are added out of alphabetical order, so a writer that sorted them would fail.
  Json value = Json::object();
  value["z"] = 1;
  value["a"] = Json::array({1, "x"});
  value["m"] = Json::object();
  value["e"] = Json::array();
  value["n"] = nullptr;
  value["o"] = Json{{"b", true}};
  EXPECT_EQ(WriteJson(value),
            "{\n"
            "  \"z\": 1,\n"
            "  \"a\": [\n"
            "    1,\n"
            "    \"x\"\n"
            "  ],\n"
            "  \"m\": {},\n"
            "  \"e\": [],\n"
            "  \"n\": null,\n"
            "  \"o\": {\n"
            "    \"b\": true\n"
            "  }\n"
            "}");
  EXPECT_EQ(WriteJson(value, {.Indented = false}),
            R"({"z":1,"a":[1,"x"],"m":{},"e":[],"n":null,"o":{"b":true}})");
  EXPECT_EQ(WriteJson(Json{{"a", 1}}, {.CrLf = true}), "{\r\n  \"a\": 1\r\n}");
}

TEST(JsonTest, DefaultEscapingIsConservativeAndRelaxedOnlyEscapesWhatJsonNeeds) {
  // Covers the characters that the two escapings treat differently, then a control character, DEL,
  // an emoji and a stray byte. The emoji is U+1F600, above the 16-bit range, so the default form
  // needs the surrogate pair D83D DE00. The stray FF is written as U+FFFD in both forms.
  const Json text = "ó<>&'+`\"\\/\n\t\x01\x7F\xF0\x9F\x98\x80\xFF";
  EXPECT_EQ(WriteJson(text),
            "\"\\u00F3\\u003C\\u003E\\u0026\\u0027\\u002B\\u0060\\u0022\\\\/\\n\\t\\u0001"
            "\\u007F\\uD83D\\uDE00\\uFFFD\"");
  EXPECT_EQ(WriteJson(text, {.Escaping = JsonEscaping::Relaxed}),
            "\"ó<>&'+`\\\"\\\\/\\n\\t\\u0001\\u007F\xF0\x9F\x98\x80\xEF\xBF\xBD\"");
  // Either form reads back to the same text.
  EXPECT_EQ(ParseJson(WriteJson("Posición € 😀")).get<std::string>(), "Posición € 😀");
}

}  // namespace
}  // namespace vc::core
