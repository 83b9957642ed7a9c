// The text conversions of the session file: UTF-16 out to UTF-8, the lenient
// way back, and the JSON string quoting.
#include <gtest/gtest.h>

#include <string>

#include "base/utf.h"
#include "model/json_reader.h"
#include "model/session_file.h"

namespace zelm {
namespace {

using namespace std::string_literals;

// A surrogate without its partner is encoded by itself in three bytes instead of being replaced:
// 0xD83D is 1101 100000 111101 in bits, giving ED A0 BD. The s suffix keeps the text after a zero
// unit, where a plain literal would end.
TEST(SessionText, Utf16ToUtf8) {
  const struct {
    const char* name;
    std::u16string in;
    std::string out;
  } cases[] = {
      {"ascii", u"Tab/1", "Tab/1"},
      {"code unit zero", u"a\0b"s, "a\0b"s},
      {"two bytes", u"\u00E9", "\xC3\xA9"},
      {"three bytes", u"\u20AC", "\xE2\x82\xAC"},
      {"last BMP unit", u"\uFFFF", "\xEF\xBF\xBF"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"highest pair", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {"lone high surrogate", {u'x', char16_t(0xD83D), u'y'}, "x\xED\xA0\xBDy"},
      {"high surrogate at the end", {u'x', char16_t(0xD83D)}, "x\xED\xA0\xBD"},
      {"lone low surrogate", {char16_t(0xDE00)}, "\xED\xB8\x80"},
      {"low before high is not a pair",
       {char16_t(0xDE00), char16_t(0xD83D)},
       "\xED\xB8\x80\xED\xA0\xBD"},
      {"two highs then a low",
       {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
       "\xED\xA0\xBD\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.in, UtfRule::Lenient), c.out) << c.name;
}

// Shows how many U+FFFD a fault costs. A sequence cut short gives one for all its bytes, as E2 82
// does, while refused forms give one per byte: C0 80 gives two, F7 BF BF BF four. A byte that
// breaks a sequence is read again, so 29 still comes out as ")".
TEST(SessionText, Utf8ToUtf16Lenient) {
  const struct {
    const char* name;
    std::string in;
    std::u16string out;
  } cases[] = {
      {"ascii", "Tab/1", u"Tab/1"},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes become a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"encoded surrogates stay units", "\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},
      {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"byte 11111xxx", "\xF8\xFF", u"\uFFFD\uFFFD"},
      {"two-byte sequence cut short", "a\xC3", u"a\uFFFD"},
      {"three-byte sequence cut short", "a\xE2\x82", u"a\uFFFD"},
      {"four-byte sequence cut short", "\xF0\x9F\x98", u"\uFFFD"},
      {"lead byte without its continuation", "\xC3\x29", u"\uFFFD)"},
      {"overlong form refused", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"value above U+10FFFF refused", "\xF7\xBF\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in, UtfRule::Lenient), c.out) << c.name;
}

// Whatever a page puts into a title, a save followed by a load gives it back.
TEST(SessionText, EveryUtf16UnitSurvivesTheRoundTrip) {
  // The counter is wider than a unit because a char16_t would wrap from 0xFFFF to 0 and never end
  // the loop. The letters on both sides keep surrogates unpaired and reveal a swallowed neighbour.
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const std::u16string text = {u'a', static_cast<char16_t>(unit), u'z'};
    ASSERT_EQ(Utf8ToUtf16(Utf16ToUtf8(text, UtfRule::Lenient), UtfRule::Lenient), text)
        << "unit " << static_cast<unsigned>(unit);
  }
  // Reads as a pair, a lone low, a lone high stopped by x, and another pair.
  const std::u16string mixed = {
      char16_t(0xDBFF), char16_t(0xDFFF), char16_t(0xDC00), char16_t(0xD800), u'x',
      char16_t(0xD800), char16_t(0xDC00)};
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(mixed, UtfRule::Lenient), UtfRule::Lenient), mixed);
}

TEST(SessionText, QuoteJsonString) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text, slash not escaped", "a/b", R"("a/b")"},
      {"quote and backslash", "say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
      {"short escapes", "\n\r\t", R"("\n\r\t")"},
      {"other control bytes", "\x01\x08\x0C\x1F"s, R"("\u0001\u0008\u000c\u001f")"},
      {"zero byte", "\0"s, R"("\u0000")"},
      {"DEL and high bytes copied", "\x7F\xC3\xA9\xFF", "\"\x7F\xC3\xA9\xFF\""},
      {"empty", "", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteJsonString(c.in), c.out) << c.name;
}

TEST(SessionText, EveryByteSurvivesQuotingAndParsing) {
  std::string all;
  // In ascending order the bytes from 0x80 up are not valid UTF-8, so this also requires the
  // parser to hand such bytes back unchanged.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  JsonValue parsed;
  ASSERT_TRUE(ParseJsonDocument(QuoteJsonString(all), parsed));
  EXPECT_EQ(parsed.stringValue, all);
}

}  // namespace
}  // namespace zelm
