// A page whose renderer died: the host hides the dead view and marks the
// tab, the chrome draws the card in its place, and reloading brings the
// page back. Other tabs, and hidden ones, are left as they are.
#include <gtest/gtest.h>

#include "ui/chrome_texts.h"
#include "ui/crash_card.h"
#include "ui/text_formats.h"
#include "ui_recording_canvas.h"
#include "web_test_support.h"

namespace zelm {
namespace {

using uitest::Box;
using uitest::Op;
using uitest::RecordingCanvas;
using webtest::HostFixture;

TEST(CrashedPage, TheShownPageHidesForItsCardAndReloadBringsItBack) {
  HostFixture f;
  const TabId other = f.OpenTab(u"https://other.example/");
  const TabId shown = f.OpenTab(u"https://shown.example/");
  f.ShowSplit({other, shown});
  fake::FakeView& dead = f.ViewOf(shown);
  fake::FakeView& alive = f.ViewOf(other);
  const int repaints = f.repaints;

  dead.pageEvents.renderProcessGone();
  EXPECT_TRUE(f.host.IsCrashed(shown));
  EXPECT_FALSE(f.host.IsCrashed(other));
  EXPECT_EQ(dead.visible, false) << "the dead view would cover the card";
  EXPECT_GT(f.repaints, repaints);
  EXPECT_EQ(f.host.ShownBoundsOf(shown), dead.bounds) << "the card goes where the page was";
  EXPECT_EQ(alive.visible, true);
  EXPECT_EQ(dead.reloads, 0) << "nothing reloads by itself";

  // Showing the tabs again (another click on the split) keeps the card.
  f.ShowSplit({other, shown});
  EXPECT_EQ(dead.visible, false);

  f.host.Reload(shown);
  EXPECT_FALSE(f.host.IsCrashed(shown));
  EXPECT_EQ(dead.visible, true);
  EXPECT_EQ(dead.reloads, 1);
  EXPECT_EQ(alive.reloads, 0);
}

TEST(CrashedPage, AHiddenOrSleepingTabThatDiesIsNotWokenAndShowsItsCardWhenComeBackTo) {
  HostFixture f;
  const TabId background = f.OpenTab(u"https://background.example/");
  const TabId front = f.OpenTab(u"https://front.example/");
  fake::FakeView& dead = f.ViewOf(background);
  f.host.LightSleepTab(background);
  const int resumes = dead.thaws;
  const std::size_t views = f.engine.views.size();

  dead.pageEvents.renderProcessGone();
  EXPECT_TRUE(f.host.IsCrashed(background));
  EXPECT_EQ(dead.visible, false);
  EXPECT_EQ(dead.thaws, resumes);
  EXPECT_EQ(dead.reloads, 0);
  EXPECT_EQ(f.engine.views.size(), views) << "no page is made for it";
  EXPECT_EQ(f.ViewOf(front).visible, true);

  f.Activate(background);
  f.CompleteAll();
  EXPECT_TRUE(f.host.IsCrashed(background));
  EXPECT_EQ(dead.visible, false);
  EXPECT_EQ(f.engine.views.size(), views);
  f.host.Reload(background);
  EXPECT_EQ(dead.visible, true);
  EXPECT_EQ(dead.reloads, 1);

  // Unloaded meanwhile, the tab simply loads afresh when shown.
  dead.pageEvents.renderProcessGone();
  f.Activate(front);
  f.host.UnloadTab(background);
  f.Activate(background);
  f.CompleteAll();
  EXPECT_FALSE(f.host.IsCrashed(background));
  EXPECT_EQ(f.ViewOf(background).visible, true);
}

TEST(CrashCard, SaysWhatHappenedAndRegistersItsButtonForTheTabInBothThemes) {
  for (const Theme theme : {Theme::Light, Theme::Dark}) {
    SCOPED_TRACE(theme == Theme::Light ? "light" : "dark");
    const ThemePalette palette = MakePalette(theme);
    RecordingCanvas canvas;
    HitRegions regions;
    const RectF pane{244, 0, 1280, 760};
    DrawCrashCard(canvas, palette, pane, 42, false, regions);

    ASSERT_FALSE(canvas.calls.empty());
    EXPECT_EQ(canvas.calls.front().op, Op::FillRect);
    EXPECT_EQ(canvas.calls.front().rect, pane) << "nothing of the dead page shows through";
    EXPECT_EQ(canvas.calls.front().color, palette.windowBackground);
    const uitest::Call* title = canvas.Text(u"Esta p\u00E1gina parou de funcionar");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->color, palette.text);
    const uitest::Call* button = canvas.Text(u"Recarregar");
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].kind, HitKind::HitReloadCrashed);
    EXPECT_EQ(regions[0].id, 42u);
    EXPECT_EQ(Box(regions[0]), button->rect) << "the words are the button";
    EXPECT_GT(regions[0].box.left, pane.left);
    EXPECT_LT(regions[0].box.right, pane.right);
  }
}

TEST(CrashCard, ANoteTooLongForTheCardTakesASecondLineAndKeepsEveryWord) {
  const ThemePalette palette = MakePalette(Theme::Light);
  for (const float width : {1036.0f, 300.0f}) {
    SCOPED_TRACE(width);
    RecordingCanvas canvas;
    HitRegions regions;
    DrawCrashCard(canvas, palette, {0, 0, width, 600}, 7, false, regions);
    std::u16string note;
    std::size_t lines = 0;
    for (const uitest::Call& call : canvas.All(Op::Text)) {
      if (call.color != palette.mutedText) continue;
      EXPECT_FALSE(call.text.ends_with(u"\u2026")) << "cut: " << std::string(call.text.begin(), call.text.end());
      note += (lines++ == 0 ? u"" : u" ") + call.text;
    }
    EXPECT_EQ(note, texts::kCrashNote);
    // 62 units of 5.75 fit the 388 of a whole card, not the 236 of a narrow one.
    EXPECT_EQ(lines, width > 1000 ? 1u : 2u);
  }
}

TEST(CrashCard, AHoveredButtonLightsUpAndASmallPaneKeepsItReachable) {
  const ThemePalette palette = MakePalette(Theme::Light);
  RecordingCanvas plain, hovered;
  HitRegions plainRegions, hoveredRegions;
  const RectF pane{0, 0, 800, 600};
  DrawCrashCard(plain, palette, pane, 7, false, plainRegions);
  DrawCrashCard(hovered, palette, pane, 7, true, hoveredRegions);
  const RectF button = Box(plainRegions.at(0));
  ASSERT_FALSE(plain.On(button).empty());
  ASSERT_FALSE(hovered.On(button).empty());
  EXPECT_EQ(plain.On(button)[0].color, palette.accentSoft);
  EXPECT_EQ(hovered.On(button)[0].color, palette.accent);

  // A narrow split pane: the card shrinks, the button stays whole inside.
  for (const RectF small : {RectF{600, 100, 760, 170}, RectF{0, 0, 200, 90}}) {
    RecordingCanvas canvas;
    HitRegions regions;
    DrawCrashCard(canvas, palette, small, 7, false, regions);
    ASSERT_EQ(regions.size(), 1u);
    const RectF b = Box(regions[0]);
    EXPECT_GE(b.left, small.left);
    EXPECT_LE(b.right, small.right);
    EXPECT_GE(b.top, small.top);
    EXPECT_LE(b.bottom, small.bottom);
    EXPECT_GT(b.Width(), 100);
  }
}

}  // namespace
}  // namespace zelm
