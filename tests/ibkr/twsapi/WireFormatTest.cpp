/*
 * Checks how NUL-terminated text fields are written and read: number formats, unset values, list
 * lengths, the exceptions for bad input and the decoding of Unicode escapes. Writer tests compare
 * exact bytes. Reader tests consume a payload from front to back, so the order of the calls must
 * follow the order of the fields.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "ibkr/twsapi/WireFormat.h"
#include "support/SpanishCLocale.h"

using namespace std::string_literals;
using vc::ibkr::DecodeUnicodeEscapes;
using vc::ibkr::FieldReader;
using vc::ibkr::FieldWriter;
using vc::ibkr::TwsProtocolError;

namespace {

TEST(WireFormat, NumbersIgnoreTheLocaleAndUnsetValuesTravelEmpty) {
  vc::test::SpanishCLocale locale;
  ASSERT_TRUE(locale.Active()) << locale.Error();
  // Proves the comma is really in force; otherwise the checks below would pass without testing
  // anything.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  FieldWriter out;
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through double would
  // show up as a changed last digit.
  out.Double(5012.25)
      .Dec(1.5)
      .Dec(2)
      .Int(-7)
      .Long(9007199254740993)
      .Bool(true)
      .IntMax(vc::ibkr::kUnsetInteger)
      .DoubleMax(vc::ibkr::kUnsetDouble)
      .Dec(vc::ibkr::kUnsetDecimal)
      .Options({{"a", "1"}, {"b", "x"}});
  // Each field has its own literal because "\01" in one piece would be read as a single octal
  // escape.
  EXPECT_EQ(out.Payload(),
            "5012.25\0"
            "1.5\0"
            "2\0"
            "-7\0"
            "9007199254740993\0"
            "1\0"
            "\0"
            "\0"
            "\0"
            "a=1;b=x;\0"s);
  // The frame starts with the payload length, high byte first: the fields above add up to 48
  // bytes, which is 0x30.
  EXPECT_EQ(out.Frame().substr(0, 4), "\0\0\0\x30"s);

  const std::string payload =
      "5012.25\0"
      "0.5\0"s;
  FieldReader in(payload);
  EXPECT_EQ(in.Double(), 5012.25);
  EXPECT_EQ(in.Dec(), 0.5);
}

TEST(WireFormat, TextWithNulIsRefused) {
  FieldWriter out;
  // A NUL ends a field, so one inside the text would split it in two. The s suffix keeps the NUL
  // in the string.
  EXPECT_THROW(out.Text("KVX\0x"s), std::invalid_argument);
}

TEST(WireFormat, EmptyAndUnsetFieldsReadAsTheApiDefaults) {
  // Six empty fields serve the first six reads. The next two spell out the integer and double
  // sentinels, and Dec must take both as unset.
  const std::string payload =
      "\0\0\0\0\0\0"
      "2147483647\0"
      "1.7976931348623157E308\0"
      "true\0"s;
  FieldReader in(payload);
  EXPECT_EQ(in.Int(), 0);
  EXPECT_EQ(in.IntMax(), vc::ibkr::kUnsetInteger);
  EXPECT_EQ(in.Double(), 0);
  EXPECT_EQ(in.DoubleMax(), vc::ibkr::kUnsetDouble);
  EXPECT_EQ(in.Dec(), vc::ibkr::kUnsetDecimal);
  EXPECT_FALSE(in.Bool());
  EXPECT_EQ(in.Dec(), vc::ibkr::kUnsetDecimal);
  EXPECT_EQ(in.Dec(), vc::ibkr::kUnsetDecimal);
  EXPECT_TRUE(in.Bool());
  EXPECT_TRUE(in.AtEnd());
  EXPECT_THROW(in.Text(), TwsProtocolError);
}

TEST(WireFormat, MalformedNumbersAreProtocolErrors) {
  for (const char* text : {"12a", "1,5", " 3", "--1"}) {
    const std::string payload = std::string(text) + '\0';
    FieldReader in(payload);
    EXPECT_THROW(in.Double(), TwsProtocolError) << text;
  }
  const std::string payload = "2.5\0"s;
  FieldReader in(payload);
  // A fraction is refused for an integer and not cut down to 2.
  EXPECT_THROW(in.Int(), TwsProtocolError);
}

TEST(WireFormat, ListLengthsMustFitTheFieldsLeft) {
  struct Case {
    std::string payload;
    int fields_each;
    bool valid;
  };
  // A list fits when length times fields_each is no more than the fields left: 2 * 2 = 4 fits the
  // four letters, 3 * 2 = 6 does not.
  const Case cases[] = {
      {"2\0a\0b\0c\0d\0"s, 2, true},
      {"0\0"s, 7, true},
      {"3\0a\0b\0c\0d\0"s, 2, false},
      {"-1\0a\0"s, 1, false},
      // 7 times this wraps a 32-bit int around to a negative number.
      {"400000000\0a\0"s, 7, false},
  };
  for (const Case& c : cases) {
    FieldReader in(c.payload);
    if (c.valid) {
      // Reading the first character as the expected value works only for one-digit lengths.
      EXPECT_EQ(in.ListLength(c.fields_each), c.payload[0] - '0') << c.payload;
    } else {
      EXPECT_THROW(in.ListLength(c.fields_each), TwsProtocolError) << c.payload;
    }
  }
}

TEST(WireFormat, OptionalRestReadsMissingFieldsAsEmpty) {
  const std::string payload = "1\0"s;
  FieldReader in(payload);
  in.Skip();
  // From here on reading past the end gives defaults, where Text would otherwise throw.
  in.RestIsOptional();
  EXPECT_EQ(in.Text(), "");
  EXPECT_EQ(in.Int(), 0);
}

TEST(WireFormat, UnicodeEscapesBecomeUtf8) {
  // The pair d83d de00 is joined into one code point, U+1F600, and becomes four bytes. The unknown
  // escape \x passes through unchanged.
  EXPECT_EQ(DecodeUnicodeEscapes("Orden rechazada: m\\u00e1rgen \\u20ac \\ud83d\\ude00 \\x"),
            "Orden rechazada: m\xC3\xA1rgen \xE2\x82\xAC \xF0\x9F\x98\x80 \\x");
}

}  // namespace
