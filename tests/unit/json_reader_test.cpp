/*
 * Pins down the JSON dialect that ParseJsonDocument reads and how the resulting JsonValue tree
 * answers questions. A table of whole documents settles what is accepted, and the later tests look
 * at the values: integers, decoded strings, repeated keys and accessors used on the wrong kind.
 * The dialect differs from standard JSON in both directions, for example by taking leading zeros
 * and raw control bytes but refusing fractions and exponents. The last tests cover what a caller
 * relies on when parsing fails and how deep a document may nest.
 */
#include "model/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zelm {
namespace {

using namespace std::string_literals;

// One document and whether it must parse. `name` becomes part of the test's name, so it has to be
// unique in the table and made of letters and digits. `text` is a std::string so that it can hold
// a NUL byte.
struct DocumentCase {
  const char* name;
  std::string text;
  bool accepted;
};

class JsonDocumentAcceptance : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(JsonDocumentAcceptance, AcceptsOnlyTheDialect) {
  JsonValue root;
  EXPECT_EQ(ParseJsonDocument(GetParam().text, root), GetParam().accepted) << GetParam().text;
}

// Refusals here include some that standard JSON would accept: fractions, exponents and the \b and
// \f escapes. Vertical tab is accepted as whitespace, which the standard does not allow. The NUL
// case needs its `s` suffix: without it the text would end at the NUL and become a valid empty
// object.
INSTANTIATE_TEST_SUITE_P(
    JsonReader, JsonDocumentAcceptance,
    ::testing::Values(
        DocumentCase{"EmptyObject", "{}", true},
        DocumentCase{"ObjectWithEmptyArrayAndLineBreaks", " {\r\n \"a\" :\t[ \n ] \n}\n ", true},
        DocumentCase{"AllSixWhitespaceBytes", "\t\n\v\f\r [1] \t\n\v\f\r", true},
        DocumentCase{"ScalarRoot", "42", true}, DocumentCase{"EmptyText", "", false},
        DocumentCase{"OnlyWhitespace", " \n\t ", false},
        DocumentCase{"ByteOrderMark", "\xEF\xBB\xBF{}", false},
        DocumentCase{"NonBreakingSpaceIsNotWhitespace", "\xC2\xA0{}", false},
        DocumentCase{"TrailingCommaInObject", R"({"a": 1,})", false},
        DocumentCase{"TrailingCommaInArray", "[1, 2,]", false},
        DocumentCase{"LeadingCommaInArray", "[,1]", false},
        DocumentCase{"MissingColon", R"({"a" 1})", false},
        DocumentCase{"UnquotedKey", "{a: 1}", false},
        DocumentCase{"SingleQuotedString", "['a']", false},
        DocumentCase{"MissingCommaBetweenMembers", R"({"a": 1 "b": 2})", false},
        DocumentCase{"UnclosedObject", R"({"a": 1)", false},
        DocumentCase{"UnclosedArray", "[1", false},
        DocumentCase{"UnclosedString", R"(["abc)", false},
        DocumentCase{"TwoValues", "{} {}", false}, DocumentCase{"Comment", "// x\n{}", false},
        DocumentCase{"Fraction", "1.0", false},
        DocumentCase{"FractionInsideObject", R"({"a": 1.5})", false},
        DocumentCase{"Exponent", "1e3", false}, DocumentCase{"PlusSign", "+1", false},
        DocumentCase{"LoneMinus", "-", false}, DocumentCase{"MinusBeforeSpace", "- 1", false},
        DocumentCase{"Int64MaxPlusOne", "9223372036854775808", false},
        DocumentCase{"Int64MinMinusOne", "-9223372036854775809", false},
        DocumentCase{"HugeNumberInsideArray", "[1, 99999999999999999999999]", false},
        DocumentCase{"TrueFollowedByLetter", "[truex]", false},
        DocumentCase{"TruncatedLiteral", "[tru]", false},
        DocumentCase{"CapitalisedLiteral", "True", false},
        DocumentCase{"EscapeB", R"(["\b"])", false}, DocumentCase{"EscapeF", R"(["\f"])", false},
        DocumentCase{"EscapeX", R"(["\x41"])", false},
        DocumentCase{"NonHexDigitInU", R"(["\u00g1"])", false},
        DocumentCase{"TextEndsTwoDigitsIntoU", R"(["\u00)", false},
        DocumentCase{"BackslashAtEnd", "[\"\\", false},
        DocumentCase{"NulByteOutsideString", "{}\0"s, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Leading zeros are skipped rather than read as octal, and -0 is plain 0. The smallest value has a
// magnitude one above INT64_MAX, so a reader that builds the positive number in a signed 64-bit
// integer and negates it afterwards would overflow.
TEST(JsonReader, NumbersAreSigned64BitIntegers) {
  const struct {
    const char* text;
    std::int64_t value;
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"007", 7},
      {"-42", -42},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const auto& c : cases) {
    JsonValue root;
    ASSERT_TRUE(ParseJsonDocument(c.text, root)) << c.text;
    EXPECT_EQ(root.kind, JsonKind::Number) << c.text;
    EXPECT_EQ(root.numberValue, c.value) << c.text;
  }
}

TEST(JsonReader, StringEscapesDecodeToUtf8Bytes) {
  const struct {
    const char* name;
    std::string literal;
    std::string bytes;
  } cases[] = {
      {"simple escapes", R"("\"\/\\\n\r\t")", "\"/\\\n\r\t"},
      {"u escape below 128", R"("\u0041")", "A"},
      {"two-byte u escape", R"("\u00e9")", "\xC3\xA9"},
      {"upper-case hex", R"("\u00E9")", "\xC3\xA9"},
      {"largest two-byte unit", R"("\u07FF")", "\xDF\xBF"},
      {"three-byte u escape", R"("\u20AC")", "\xE2\x82\xAC"},
      {"surrogates stay apart", R"("\uD83D\uDE00")", "\xED\xA0\xBD\xED\xB8\x80"},
      {"code unit zero", R"("a\u0000b")", "a\0b"s},
      {"raw tab and line feed", "\"a\tb\nc\"", "a\tb\nc"},
      {"raw control and high bytes", "\"\x01\x7F\xFF\xC3\"", "\x01\x7F\xFF\xC3"},
      {"empty", R"("")", ""},
  };
  for (const auto& c : cases) {
    JsonValue root;
    ASSERT_TRUE(ParseJsonDocument(c.literal, root)) << c.name;
    EXPECT_EQ(root.kind, JsonKind::String) << c.name;
    EXPECT_EQ(root.stringValue, c.bytes) << c.name;
  }
}

TEST(JsonReader, BuildsTheTreeWithAllKinds) {
  JsonValue root;
  ASSERT_TRUE(ParseJsonDocument(
      R"({"list": [true , false , null], "n": -3, "s": "x", "o": {"k": {}}})", root));
  ASSERT_EQ(root.kind, JsonKind::Object);
  EXPECT_EQ(root.members.size(), 4u);

  const JsonValue* list = root.Find("list");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->kind, JsonKind::Array);
  ASSERT_EQ(list->items.size(), 3u);
  EXPECT_EQ(list->items[0].kind, JsonKind::Bool);
  EXPECT_TRUE(list->items[0].boolValue);
  EXPECT_EQ(list->items[1].kind, JsonKind::Bool);
  EXPECT_FALSE(list->items[1].boolValue);
  EXPECT_EQ(list->items[2].kind, JsonKind::Null);

  EXPECT_EQ(root.Find("n")->numberValue, -3);
  EXPECT_EQ(root.Find("s")->stringValue, "x");
  const JsonValue* inner = root.Find("o")->Find("k");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->kind, JsonKind::Object);
  EXPECT_TRUE(inner->members.empty());
}

TEST(JsonReader, RepeatedKeyKeepsTheLastValue) {
  JsonValue root;
  ASSERT_TRUE(ParseJsonDocument(R"({"a": 1, "b": 0, "a": 2})", root));
  // The repeated key replaces the earlier member instead of adding a third.
  EXPECT_EQ(root.members.size(), 2u);
  EXPECT_EQ(root.Find("a")->numberValue, 2);
}

TEST(JsonReader, RepeatedKeysKeepTheLastValueInObjectsOfAnySize) {
  // Small objects are searched in the text's order, large ones sorted: a
  // key repeated early, late and across that boundary keeps its last value.
  for (const int keys : {3, 16, 17, 40}) {
    SCOPED_TRACE(keys);
    std::string text = "{";
    // Writes the keys from highest to lowest, so the text's order is not the sorted one. With 3
    // keys the document is k2: 2, k1: 1, k0: 0, then k0: 100, k1: 101, k0: 200, which must leave
    // three members with k0 at 200 and k1 at 101.
    for (int i = keys - 1; i >= 0; --i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    text += R"("k0": 100, "k1": 101, "k0": 200})";
    JsonValue root;
    ASSERT_TRUE(ParseJsonDocument(text, root));
    EXPECT_EQ(root.members.size(), static_cast<std::size_t>(keys));
    EXPECT_EQ(root.Find("k0")->numberValue, 200);
    EXPECT_EQ(root.Find("k1")->numberValue, 101);
    for (int i = 2; i < keys; ++i) EXPECT_EQ(root.Find("k" + std::to_string(i))->numberValue, i);
    // "k" is a prefix of every key and the next line asks for one number past the last, so a
    // lookup that matches only part of a key, or runs off the end, shows up here.
    EXPECT_EQ(root.Find("k"), nullptr);
    EXPECT_EQ(root.Find("k" + std::to_string(keys)), nullptr);
  }
}

TEST(JsonReader, KeysCompareByteForByte) {
  JsonValue root;
  ASSERT_TRUE(ParseJsonDocument(R"({"Theme": 1, "\u0074heme": 2})", root));
  EXPECT_EQ(root.Find("theme")->numberValue, 2);
  EXPECT_EQ(root.Find("Theme")->numberValue, 1);
  EXPECT_EQ(root.Find("THEME"), nullptr);
}

TEST(JsonReader, AccessorsTolerateTheWrongKind) {
  JsonValue root;
  ASSERT_TRUE(ParseJsonDocument(
      R"({"b": true, "n": 5, "s": "text", "big": 4294967296, "allOnes": 4294967295,
          "negative": -1, "low": -2147483649})",
      root));
  const JsonValue& b = *root.Find("b");
  const JsonValue& n = *root.Find("n");
  const JsonValue& s = *root.Find("s");

  EXPECT_TRUE(b.AsBool(false));
  // Asked with both defaults, because a single call could not tell a returned default from the 5
  // being taken as true.
  EXPECT_TRUE(n.AsBool(true));
  EXPECT_FALSE(n.AsBool(false));
  EXPECT_EQ(n.AsInt(-9), 5);
  EXPECT_EQ(s.AsInt(-9), -9);
  EXPECT_EQ(b.AsInt(-9), -9);
  EXPECT_EQ(s.AsString("d"), "text");
  EXPECT_EQ(n.AsString("d"), "d");
  EXPECT_EQ(n.Find("x"), nullptr);
  EXPECT_EQ(root.Find("missing"), nullptr);

  // AsInt keeps the low 32 bits and reads them as signed.
  EXPECT_EQ(root.Find("big")->AsInt(7), 0);
  // 4294967295 is FFFFFFFF in hex, which reads as -1. Below, -2147483649 ends in 7FFFFFFF and so
  // becomes 2147483647. None of these falls back to the default 7, since the kind is right and
  // only the range is not.
  EXPECT_EQ(root.Find("allOnes")->AsInt(7), -1);
  EXPECT_EQ(root.Find("negative")->AsInt(7), -1);
  EXPECT_EQ(root.Find("low")->AsInt(7), 2147483647);
}

TEST(JsonReader, FailureLeavesTheRootAsItWas) {
  JsonValue root;
  ASSERT_TRUE(ParseJsonDocument(R"({"keep": 1})", root));
  // The error comes after "keep": 2 has been read, so the old 1 survives only if the new tree is
  // kept apart from `root` until the whole text has parsed.
  EXPECT_FALSE(ParseJsonDocument(R"({"keep": 2, "bad": [1,]})", root));
  ASSERT_EQ(root.kind, JsonKind::Object);
  EXPECT_EQ(root.Find("keep")->numberValue, 1);
  EXPECT_EQ(root.Find("bad"), nullptr);
}

TEST(JsonReader, NestingIsLimited) {
  const auto nested = [](int depth, char open, char close) {
    return std::string(static_cast<std::size_t>(depth), open) +
           std::string(static_cast<std::size_t>(depth), close);
  };
  JsonValue root;
  EXPECT_TRUE(ParseJsonDocument(nested(kMaxJsonDepth, '[', ']'), root));
  EXPECT_FALSE(ParseJsonDocument(nested(kMaxJsonDepth + 1, '[', ']'), root));

  std::string objects;
  // Builds exactly kMaxJsonDepth objects around the number 1. The number adds no level of its own,
  // so this still parses.
  for (int i = 0; i < kMaxJsonDepth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(kMaxJsonDepth, '}');
  EXPECT_TRUE(ParseJsonDocument(objects, root));
  // One array around the objects is one level too many, which shows that arrays and objects count
  // towards the same limit.
  EXPECT_FALSE(ParseJsonDocument("[" + objects + "]", root));

  // Far beyond the limit: refused without running out of stack.
  EXPECT_FALSE(ParseJsonDocument(std::string(1000000, '['), root));
}

}  // namespace
}  // namespace zelm
