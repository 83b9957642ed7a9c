// The main window's own drawing: which chrome is drawn, the content edges,
// the split gutters with their grips and the empty-content card.
#include <gtest/gtest.h>

#include "app/main_window_paint.h"
#include "app/shell_geometry.h"
#include "ui/text_formats.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::Box;
using uitest::ChromeHarness;
using uitest::Op;

TEST(UiMainWindowPaint, RawWidthPicksTheSidebarDrawing) {
  struct Case {
    std::int32_t width;
    bool compact;
    float drawnWidth;
  };
  for (const Case c : {Case{84, true, 84}, Case{85, false, 85}, Case{50, true, 56},
                       Case{500, false, 420}}) {
    SCOPED_TRACE(c.width);
    ChromeHarness h;
    h.state.AddSpace(u"Trabalho");
    h.settings.sidebarWidth = c.width;
    h.Paint();
    EXPECT_EQ(h.canvas.calls[0].rect, (RectF{0, 0, c.drawnWidth, 760}));
    // Only the full sidebar has an address field; only the compact one a
    // new-tab button at the top of the column.
    EXPECT_EQ(h.Regions(HitKind::HitAddress).empty(), c.compact);
    EXPECT_EQ(h.Regions(HitKind::HitNewTab)[0].box.top, c.compact ? 78 : 110);
  }
}

TEST(UiMainWindowPaint, ChromeShownOnlyWhenVisibleOrPeeking) {
  ChromeHarness h;
  h.state.AddSpace(u"Trabalho");
  h.settings.sidebarVisible = false;
  h.Paint();
  EXPECT_TRUE(h.regions.empty());
  EXPECT_TRUE(h.canvas.calls.empty());
  h.input.peeking = true;
  h.Paint();
  EXPECT_EQ(h.Regions(HitKind::HitSettings).size(), 1u);
  // Stale regions of an earlier frame never survive a paint.
  h.input.peeking = false;
  h.Paint();
  EXPECT_TRUE(h.regions.empty());
}

TEST(UiMainWindowPaint, ContentLeavesRoomForTheChrome) {
  struct Case {
    const char* name;
    TabBarPosition position;
    bool visible, peeking;
    std::int32_t width, height;
    int w, h;
    Rect expected;
  };
  const Case cases[] = {
      {"left", TabBarPosition::Left, true, false, 244, 42, 1280, 760, {244, 0, 1280, 760}},
      {"right clamped", TabBarPosition::Right, true, false, 900, 42, 1280, 760, {0, 0, 860, 760}},
      {"top", TabBarPosition::Top, true, false, 244, 42, 1280, 760, {0, 42, 1280, 760}},
      {"bottom clamped", TabBarPosition::Bottom, true, false, 244, 10, 1280, 760, {0, 0, 1280, 724}},
      {"hidden", TabBarPosition::Left, false, false, 244, 42, 1280, 760, {0, 0, 1280, 760}},
      {"peeking", TabBarPosition::Left, false, true, 244, 42, 1280, 760, {244, 0, 1280, 760}},
      {"narrower than the sidebar", TabBarPosition::Left, true, false, 244, 42, 100, 50, {244, 0, 244, 50}},
      {"lower than the bar", TabBarPosition::Bottom, true, false, 244, 42, 100, 20, {0, 0, 100, 0}},
  };
  for (const auto& c : cases) {
    AppSettings s;
    s.tabBarPosition = c.position;
    s.sidebarVisible = c.visible;
    s.sidebarWidth = c.width;
    s.horizontalBarHeight = c.height;
    EXPECT_EQ(ComputeContentRect({0, 0, c.w, c.h}, s, c.visible || c.peeking), c.expected) << c.name;
  }
}

class UiSplitGutters : public ::testing::Test {
 protected:
  UiSplitGutters() {
    space = h.state.AddSpace(u"Trabalho");
    for (int i = 0; i < 3; ++i) tabs.push_back(h.state.AddTab(space, u"t", u"u", false));
  }
  void Split(std::vector<TabId> ids, SplitOrientation o) {
    h.state.FindSpace(space)->split = SplitView{std::move(ids), o};
  }
  ChromeHarness h;
  std::uint64_t space = 0;
  std::vector<TabId> tabs;
};

TEST_F(UiSplitGutters, SideBySideGuttersWithGrips) {
  Split(tabs, SplitOrientation::Horizontal);
  h.input.hoverKind = HitKind::HitSplitGutter;
  h.input.hoverId = 2;
  h.Paint();
  const auto gutters = h.Regions(HitKind::HitSplitGutter);
  ASSERT_EQ(gutters.size(), 2u);
  const float pane = (1036.0f - 20) / 3;
  const float x[] = {244 + pane, 244 + 2 * pane + 10};
  const ThemePalette& p = h.palette;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const bool hovered = i == 1;
    EXPECT_EQ(gutters[i].id, static_cast<std::uint64_t>(i + 1));
    EXPECT_EQ(Box(gutters[i]), (RectF{x[i], 0, x[i] + 10, 760}));
    const auto shapes = h.canvas.On(Box(gutters[i]));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].color, p.panelBackground);
    EXPECT_TRUE(h.canvas.Any(Op::Line, [&](const uitest::Call& c) {
      return c.from == PointF{x[i] + 5, 0} && c.to == PointF{x[i] + 5, 760} && c.color == p.border;
    }));
    const auto grip = h.canvas.On({x[i] + 1, 358, x[i] + 9, 402});
    ASSERT_EQ(grip.size(), 1u);
    EXPECT_EQ(grip[0].radius, 4);
    EXPECT_EQ(grip[0].color, hovered ? p.accent : p.border);
    for (float y : {374.0f, 380.0f, 386.0f}) {
      EXPECT_TRUE(h.canvas.Any(Op::FillEllipse, [&](const uitest::Call& c) {
        return c.from == PointF{x[i] + 5, y} && c.radius == 1.4f &&
               c.color == (hovered ? p.windowBackground : p.mutedText);
      })) << y;
    }
  }
}

TEST_F(UiSplitGutters, StackedGutterUnderTheTabBar) {
  h.settings.tabBarPosition = TabBarPosition::Top;
  Split({tabs[0], tabs[1]}, SplitOrientation::Vertical);
  h.Paint();
  const auto gutters = h.Regions(HitKind::HitSplitGutter);
  ASSERT_EQ(gutters.size(), 1u);
  EXPECT_EQ(Box(gutters[0]), (RectF{0, 396, 1280, 406}));
  EXPECT_EQ(h.canvas.On({618, 397, 662, 405}).size(), 1u);
  EXPECT_TRUE(h.canvas.Any(Op::Line, [](const uitest::Call& c) {
    return c.from == PointF{0, 401} && c.to == PointF{1280, 401};
  }));
  EXPECT_TRUE(h.canvas.Any(Op::FillEllipse, [](const uitest::Call& c) {
    return c.from == PointF{634, 401};
  }));
}

TEST_F(UiSplitGutters, NoGutterWithoutARealSplit) {
  Split({tabs[0]}, SplitOrientation::Horizontal);
  h.Paint();
  EXPECT_TRUE(h.Regions(HitKind::HitSplitGutter).empty());
  // Panes that would be negative collapse to zero width, gutters stay adjacent.
  Split(tabs, SplitOrientation::Horizontal);
  h.width = 260;  // content 16 wide: pane = max(16 - 20, 0) / 3 = 0
  h.Paint();
  const auto gutters = h.Regions(HitKind::HitSplitGutter);
  ASSERT_EQ(gutters.size(), 2u);
  EXPECT_EQ(gutters[0].box.left, 244);
  EXPECT_EQ(gutters[1].box.left, 254);
}

TEST(UiEmptyContentCard, CardCentredInTheContentArea) {
  ChromeHarness h;
  h.state.AddSpace(u"Trabalho");
  h.hostHasWebViews = false;
  h.Paint();
  const ThemePalette& p = h.palette;
  ASSERT_EQ(h.canvas.calls[0].op, Op::Clear);
  EXPECT_EQ(h.canvas.calls[0].color, p.windowBackground);
  // Content 1036 x 760 beside the sidebar: card 540 wide, a third of the way down.
  const HitRegion card = h.regions.back();
  EXPECT_EQ(card.kind, HitKind::HitAddress);
  EXPECT_EQ(Box(card), (RectF{492, 238, 1032, 284}));
  const auto shapes = h.canvas.On(Box(card));
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].color, p.raisedFill);
  EXPECT_EQ(shapes[0].radius, 12);
  EXPECT_EQ(shapes[1].color, p.border);
  EXPECT_EQ(shapes[1].stroke, 1.25f);
  const auto* prompt = h.canvas.Text(u"Enter a web address or search...");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->rect, (RectF{508, 238, 1016, 284}));
  EXPECT_EQ(prompt->format, bodyFormat);
  const auto* hints = h.canvas.Text(
      u"Ctrl+T Nova aba  \u00B7  Ctrl+L Endere\u00E7o  \u00B7  Ctrl+B Ocultar barra  \u00B7  "
      u"Ctrl+, Configura\u00E7\u00F5es");
  ASSERT_NE(hints, nullptr);
  EXPECT_EQ(hints->rect, (RectF{260, 298, 1264, 320}));
  EXPECT_EQ(hints->color, p.mutedText);
}

TEST(UiEmptyContentCard, SizeRules) {
  struct Case {
    const char* name;
    float w, h;
    bool card;
    RectF box;
  };
  // Chrome hidden, so the content area is the whole target.
  const Case cases[] = {
      {"small area keeps the 48 px top", 300, 140, true, {32, 48, 268, 94}},
      {"too narrow", 239, 500, false, {}},
      {"too low", 500, 139, false, {}},
      {"wide area caps the card at 540", 1000, 400, true, {230, 118, 770, 164}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChromeHarness h;
    h.settings.sidebarVisible = false;
    h.hostHasWebViews = false;
    h.width = c.w;
    h.height = c.h;
    h.Paint();
    ASSERT_EQ(h.regions.size(), c.card ? 1u : 0u);
    if (c.card) {
      EXPECT_EQ(Box(h.regions[0]), c.box);
    }
  }
}

TEST(UiEmptyContentCard, AbsentWhileWebViewsExist) {
  ChromeHarness h;
  h.settings.sidebarVisible = false;
  h.hostHasWebViews = true;
  h.Paint();
  EXPECT_TRUE(h.regions.empty());
  EXPECT_TRUE(h.canvas.calls.empty()) << "the web views cover the content; nothing is cleared";
}

}  // namespace
}  // namespace zelm
