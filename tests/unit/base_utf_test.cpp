// The one UTF conversion and its two rules: they agree on everything but a
// surrogate outside a pair, which the lenient rule keeps and the strict rule
// replaces, in both directions.
#include "base/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace zelm {
namespace {

using namespace std::string_literals;

constexpr char16_t kHigh = 0xD83D, kLow = 0xDE00;

TEST(Utf, EncodingDiffersOnlyForLoneSurrogates) {
  const struct {
    const char* name;
    std::u16string text;
    std::string strict, lenient;
  } cases[] = {
      {"ascii and a zero unit", u"a\0b"s, "a\0b"s, "a\0b"s},
      {"two and three bytes", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
      {"pair", {kHigh, kLow}, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"lone high", {u'x', kHigh, u'y'}, "x\xEF\xBF\xBDy", "x\xED\xA0\xBDy"},
      {"lone low", {kLow}, "\xEF\xBF\xBD", "\xED\xB8\x80"},
      {"low before high", {kLow, kHigh}, "\xEF\xBF\xBD\xEF\xBF\xBD", "\xED\xB8\x80\xED\xA0\xBD"},
      {"ascii runs between others",
       {u'a', u'b', 0xE9, u'c', kHigh, kLow, u'd', kHigh},
       "ab\xC3\xA9"
       "c\xF0\x9F\x98\x80"
       "d\xEF\xBF\xBD",
       "ab\xC3\xA9"
       "c\xF0\x9F\x98\x80"
       "d\xED\xA0\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16ToUtf8(c.text, UtfRule::Strict), c.strict);
    EXPECT_EQ(Utf16ToUtf8(c.text, UtfRule::Lenient), c.lenient);
    EXPECT_EQ(Utf8Length(c.text, UtfRule::Strict), c.strict.size());
    EXPECT_EQ(Utf8Length(c.text, UtfRule::Lenient), c.lenient.size());
  }
}

TEST(Utf, DecodingDiffersOnlyForEncodedSurrogates) {
  const std::u16string r(1, char16_t(0xFFFD));
  const struct {
    const char* name;
    std::string bytes;
    std::u16string strict, lenient;
  } cases[] = {
      {"valid mix", "a\xC3\xA9\xF0\x9F\x98\x80", u"a\u00E9\U0001F600", u"a\u00E9\U0001F600"},
      {"encoded lone high", "\xED\xA0\xBD", r + r + r, {kHigh}},
      {"encoded pair halves", "\xED\xA0\xBD\xED\xB8\x80", r + r + r + r + r + r, {kHigh, kLow}},
      {"highest non-surrogate of the ED row", "\xED\x9F\xBF", u"\uD7FF", u"\uD7FF"},
      {"stray continuation", "a\x80z", u"a" + r + u"z", u"a" + r + u"z"},
      {"overlong", "\xC0\xAF", r + r, r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r, r + r + r + r},
      {"cut short before ascii", "\xE2\x82z", r + u"z", r + u"z"},
      {"cut short at the end", "x\xF0\x9F\x98", u"x" + r, u"x" + r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf16(c.bytes, UtfRule::Strict), c.strict);
    EXPECT_EQ(Utf8ToUtf16(c.bytes, UtfRule::Lenient), c.lenient);
  }
}

// Appending keeps what was there: the vault decodes into a buffer it sized
// and the session writer builds one text piece by piece.
TEST(Utf, AppendingKeepsTheEarlierContent) {
  std::u16string units = u"ab";
  AppendUtf16("\xC3\xA9", units, UtfRule::Strict);
  EXPECT_EQ(units, u"ab\u00E9");
  std::string bytes = "ab";
  AppendUtf8(u"\u00E9", bytes, UtfRule::Lenient);
  EXPECT_EQ(bytes, "ab\xC3\xA9");
}

}  // namespace
}  // namespace zelm
