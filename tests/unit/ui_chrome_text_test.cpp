// The small texts and values every chrome drawing shares: host display,
// initials, palettes, clamped sizes and ellipsis trimming.
#include <gtest/gtest.h>

#include <string>

#include "ui/canvas.h"
#include "ui/chrome_metrics.h"
#include "ui/chrome_text.h"
#include "ui/text_formats.h"
#include "ui/theme_palette.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::RecordingCanvas;

struct HostCase {
  const char* name;
  std::u16string url;
  std::u16string expected;
};

TEST(UiChromeText, DisplayHostKeepsOnlyTheHost) {
  const HostCase cases[] = {
      {"empty url shows the placeholder", u"", u"Search or enter URL..."},
      {"scheme, www and path are dropped", u"https://www.example.com/a/b", u"example.com"},
      {"bare word is unchanged", u"localhost", u"localhost"},
      {"scheme without path keeps the rest", u"https://example.com", u"example.com"},
      {"www only skipped at the host start", u"https://mail.www.example.com/", u"mail.www.example.com"},
      {"no scheme, path cut", u"example.com/path", u"example.com"},
      {"www without scheme", u"www.example.com/x", u"example.com"},
      {"port and query stay in the host part", u"http://host:8080?q=1", u"host:8080?q=1"},
      {"scheme only", u"://", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayHost(c.url), c.expected) << c.name;
}

TEST(UiChromeText, InitialOfTakesTheFirstLetterOrDigitUpperCased) {
  const HostCase cases[] = {
      {"plain name", u"trabalho", u"T"},
      {"leading punctuation skipped", u"  #!docs", u"D"},
      {"digit counts", u"(42) answers", u"4"},
      {"accented letter upper-cased", u"\u00e9tica", u"\u00c9"},
      {"latin extended-a pair", u"\u0161kola", u"\u0160"},
      {"cyrillic", u"\u0434\u043e\u043c", u"\u0414"},
      {"greek final sigma", u"\u03c2", u"\u03a3"},
      {"CJK has no case", u"\u6f22\u5b57", u"\u6f22"},
      {"emoji is skipped", u"\U0001F600 fun", u"F"},
      {"no letter or digit", u"--- !", u"?"},
      {"empty", u"", u"?"},
  };
  for (const auto& c : cases) EXPECT_EQ(InitialOf(c.url), c.expected) << c.name;
}

TEST(UiChromeText, StatePrefixMarksLoadState) {
  EXPECT_EQ(StatePrefix(TabState::LightSleep), u"\u2218 ");
  EXPECT_EQ(StatePrefix(TabState::Loaded), u"\u2022 ");
  EXPECT_EQ(StatePrefix(TabState::Unloaded), u"  ");
}

TEST(UiThemePalette, DarkOnlyForThemeOne) {
  const ThemePalette dark = MakePalette(Theme::Dark);
  EXPECT_TRUE(dark.isDark);
  EXPECT_EQ(dark.panelBackground, 0x17191Du);
  EXPECT_EQ(dark.accent, 0x5DA9FFu);
  EXPECT_EQ(dark.gdiBackground, 0x2C2522u);
  EXPECT_EQ(dark.gdiText, 0xF8F4F2u);
  const ThemePalette light = MakePalette(Theme::Light);
  EXPECT_FALSE(light.isDark);
  EXPECT_EQ(light.accent, 0x007AFFu);
  EXPECT_EQ(light.gdiText, 0x1E1C1Cu);
  // Any value other than dark, also one never defined, is the light palette.
  EXPECT_EQ(MakePalette(static_cast<Theme>(2)), light);
  EXPECT_EQ(MakePalette(static_cast<Theme>(-1)), light);
}

TEST(UiChromeMetrics, SizesAreClamped) {
  struct Case {
    std::int32_t raw;
    float sidebar, bar;
  };
  const Case cases[] = {{10, 56, 36}, {60, 60, 60}, {100, 100, 84}, {500, 420, 84}};
  for (const auto& c : cases) {
    AppSettings s;
    s.sidebarWidth = c.raw;
    s.horizontalBarHeight = c.raw;
    EXPECT_EQ(ClampedSidebarWidth(s), c.sidebar) << c.raw;
    EXPECT_EQ(ClampedBarHeight(s), c.bar) << c.raw;
  }
}

TEST(UiCanvasText, TrimmedFormatsEndOverflowWithAnEllipsis) {
  RecordingCanvas canvas;
  // smallFormat: 5.75 px per unit in the recorder; a 60 px box holds 10 units.
  canvas.DrawText(u"short", smallFormat, {0, 0, 60, 20}, 1);
  canvas.DrawText(u"a much longer title", smallFormat, {0, 0, 60, 20}, 1);
  canvas.DrawText(u"a much longer title", popupLabelFormat, {0, 0, 60, 20}, 1);
  canvas.DrawText(u"abcdefgh\U0001F600xyz", smallFormat, {0, 0, 57.5f, 20}, 1);
  canvas.DrawText(u"abc", smallFormat, {0, 0, 2, 20}, 1);
  const auto texts = canvas.All(uitest::Op::Text);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].text, u"short");
  EXPECT_EQ(texts[1].text, u"a much lo\u2026");  // nine units and the ellipsis fill 60 px
  EXPECT_EQ(texts[2].text, u"a much longer title") << "popup formats clip, never trim";
  EXPECT_EQ(texts[3].text, u"abcdefgh\u2026") << "the surrogate pair is not split";
  EXPECT_EQ(texts[4].text, u"\u2026");
}

}  // namespace
}  // namespace zelm
