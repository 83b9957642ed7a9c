#include "app/overlays.h"

#include <gtest/gtest.h>

#include "app/shell.h"
#include "app_test_support.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

constexpr Rect kClient{0, 0, 1280, 760};

HoverInput At(int x, int y, bool inFront = true) {
  HoverInput input;
  input.inFront = inFront;
  input.cursorX = x;
  input.cursorY = y;
  input.client = kClient;
  return input;
}

AppSettings HiddenChrome(TabBarPosition position) {
  AppSettings s;
  s.sidebarVisible = false;
  s.tabBarPosition = position;
  return s;
}

TEST(HoverTest, HiddenChromePeeksAtItsEdgeBand) {
  using P = TabBarPosition;
  struct Row {
    const char* name;
    P position;
    int x, y;
    bool peeks;
  } rows[] = {
      {"left, x = 8", P::Left, 8, 300, true},
      {"left, x = 9", P::Left, 9, 300, false},
      {"left, on the window edge", P::Left, 0, 0, true},
      {"left, outside the window", P::Left, -1, 300, false},
      {"right, 8 from the edge", P::Right, 1272, 300, true},
      {"right, 9 from the edge", P::Right, 1271, 300, false},
      {"top, y = 8", P::Top, 600, 8, true},
      {"top, y = 9", P::Top, 600, 9, false},
      {"bottom, 8 from the edge", P::Bottom, 600, 752, true},
      {"bottom, 9 from the edge", P::Bottom, 600, 751, false},
  };
  for (const auto& row : rows) {
    const HoverState next = DecideHover(At(row.x, row.y), HiddenChrome(row.position), {});
    EXPECT_EQ(next.peeking, row.peeks) << row.name;
  }
}

TEST(HoverTest, PeekEndsTwelvePixelsPastTheChromeOrTheWindow) {
  using P = TabBarPosition;
  struct Row {
    const char* name;
    P position;
    int x, y;
    bool stillPeeking;
  } rows[] = {
      {"left, 12 past the sidebar", P::Left, 256, 300, true},
      {"left, 13 past the sidebar", P::Left, 257, 300, false},
      {"right, 12 past", P::Right, 1280 - 244 - 12, 300, true},
      {"right, 13 past", P::Right, 1280 - 244 - 13, 300, false},
      {"top, 12 below the bar", P::Top, 600, 54, true},
      {"top, 13 below the bar", P::Top, 600, 55, false},
      {"bottom, 13 above the bar", P::Bottom, 600, 760 - 42 - 13, false},
      {"12 left of the window", P::Left, -12, 300, true},
      {"13 left of the window", P::Left, -13, 300, false},
      {"13 above the window", P::Left, 100, -13, false},
      {"13 below the window", P::Left, 100, 773, false},
  };
  for (const auto& row : rows) {
    const HoverState next = DecideHover(At(row.x, row.y), HiddenChrome(row.position), {true, false});
    EXPECT_EQ(next.peeking, row.stillPeeking) << row.name;
  }
  // Far outside, the chrome hides even with the window in the background.
  EXPECT_FALSE(DecideHover(At(-100, 300, false), HiddenChrome(P::Left), {true, false}).peeking);
  // A visible sidebar has no peeking logic.
  EXPECT_FALSE(DecideHover(At(3, 300), AppSettings{}, {}).peeking);
}

TEST(HoverTest, HeaderShowsAtTheTopOfTheContentColumnsAndStaysInItsBand) {
  const AppSettings s;  // left sidebar of 244: the content starts at 244
  struct Row {
    const char* name;
    int x, y;
    bool shownBefore;
    bool shownAfter;
  } rows[] = {
      {"y = 6 shows", 600, 6, false, true},
      {"y = 7 does not", 600, 7, false, false},
      {"over the sidebar does not", 243, 2, false, false},
      {"at the content's left edge", 244, 0, false, true},
      {"at the content's right edge", 1280, 0, false, true},
      {"stays at y = 38", 600, 38, true, true},
      {"hides at y = 39", 600, 39, true, false},
      {"stays 4 above", 600, -4, true, true},
      {"hides 5 above", 600, -5, true, false},
      {"hides over the sidebar", 200, 10, true, false},
  };
  for (const auto& row : rows) {
    const HoverState next = DecideHover(At(row.x, row.y), s, {false, row.shownBefore});
    EXPECT_EQ(next.headerShown, row.shownAfter) << row.name;
  }
}

TEST(HoverTest, HeaderOnlyAppearsInFrontAndNeverOverATopBar) {
  AppSettings s;
  EXPECT_FALSE(DecideHover(At(600, 2, false), s, {}).headerShown) << "in the background";
  EXPECT_TRUE(DecideHover(At(600, 20, false), s, {false, true}).headerShown)
      << "a shown header may stay while the window is behind";
  EXPECT_FALSE(DecideHover(At(600, 60, false), s, {false, true}).headerShown)
      << "and may still go away";
  s.tabBarPosition = TabBarPosition::Top;
  EXPECT_FALSE(DecideHover(At(600, 2), s, {}).headerShown);
  EXPECT_FALSE(DecideHover(At(600, 2), s, {false, true}).headerShown);
}

TEST(HoverTest, HeaderUsesTheContentAfterThePeek) {
  // The cursor at the corner starts the peek; the sidebar then covers x = 5,
  // which is no longer a content column.
  const HoverState next = DecideHover(At(5, 3), HiddenChrome(TabBarPosition::Left), {});
  EXPECT_TRUE(next.peeking);
  EXPECT_FALSE(next.headerShown);
  // With the chrome at the right, the same corner is content.
  EXPECT_EQ(DecideHover(At(5, 3), HiddenChrome(TabBarPosition::Right), {}), (HoverState{false, true}));
}

TEST(HoverTest, NothingChangesWhileBusyOrBlind) {
  const HoverState before{false, false};
  const AppSettings s = HiddenChrome(TabBarPosition::Left);
  HoverInput input = At(3, 3);
  ASSERT_NE(DecideHover(input, s, before), before);
  for (auto mutate : {+[](HoverInput& i) { i.resizing = true; }, +[](HoverInput& i) { i.settingsPopupOpen = true; },
                      +[](HoverInput& i) { i.windowExists = false; }, +[](HoverInput& i) { i.minimized = true; },
                      +[](HoverInput& i) { i.cursorX.reset(); }, +[](HoverInput& i) { i.inFront = false; }}) {
    HoverInput changed = input;
    mutate(changed);
    EXPECT_EQ(DecideHover(changed, s, before), before);
  }
}

TEST(OverlayGeometryTest, DropOverlayCoversTheHalfInsetByEight) {
  const Rect content{244, 0, 1280, 760};
  EXPECT_EQ(DropOverlayRect(content, 1), (Rect{252, 8, 754, 752}));
  EXPECT_EQ(DropOverlayRect(content, 2), (Rect{770, 8, 1272, 752}));
  EXPECT_EQ(DropOverlayRect(content, 3), (Rect{252, 8, 1272, 372}));
  EXPECT_EQ(DropOverlayRect(content, 4), (Rect{252, 388, 1272, 752}));
  EXPECT_FALSE(DropOverlayRect(content, 0));
  EXPECT_FALSE(DropOverlayRect({0, 0, 30, 30}, 1)) << "nothing left after the inset";
  EXPECT_FALSE(DropOverlayRect({0, 0, -20, 100}, 2));
}

TEST(OverlayGeometryTest, PeekHandleSitsMidEdgeOfTheHiddenChrome) {
  using P = TabBarPosition;
  EXPECT_EQ(PlacePeekHandle(HiddenChrome(P::Left), false, 1280, 760), (PeekHandlePlacement{{3, 358, 7, 402}, true}));
  EXPECT_EQ(PlacePeekHandle(HiddenChrome(P::Right), false, 1280, 760),
            (PeekHandlePlacement{{1273, 358, 1277, 402}, true}));
  EXPECT_EQ(PlacePeekHandle(HiddenChrome(P::Top), false, 1280, 760), (PeekHandlePlacement{{618, 3, 662, 7}, false}));
  EXPECT_EQ(PlacePeekHandle(HiddenChrome(P::Bottom), false, 1280, 760),
            (PeekHandlePlacement{{618, 753, 662, 757}, false}));
  EXPECT_FALSE(PlacePeekHandle(AppSettings{}, false, 1280, 760)) << "chrome visible";
  EXPECT_FALSE(PlacePeekHandle(HiddenChrome(P::Left), true, 1280, 760)) << "peeking";
}

TEST(OverlayGeometryTest, HeaderButtonsAndWhatPressesDo) {
  const int w = 500;
  struct Row {
    int x;
    int button;
    HeaderAction press, release, doubleClick;
  } rows[] = {
      {391, 0, HeaderAction::MoveWindow, HeaderAction::None, HeaderAction::ToggleMaximized},
      {392, 1, HeaderAction::None, HeaderAction::Minimize, HeaderAction::None},
      {427, 1, HeaderAction::None, HeaderAction::Minimize, HeaderAction::None},
      {428, 2, HeaderAction::None, HeaderAction::ToggleMaximized, HeaderAction::None},
      {463, 2, HeaderAction::None, HeaderAction::ToggleMaximized, HeaderAction::None},
      {464, 3, HeaderAction::None, HeaderAction::Close, HeaderAction::None},
      {499, 3, HeaderAction::None, HeaderAction::Close, HeaderAction::None},
      {-5, 0, HeaderAction::MoveWindow, HeaderAction::None, HeaderAction::ToggleMaximized},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(HeaderButtonAt(w, row.x), row.button) << row.x;
    EXPECT_EQ(HeaderPressAction(w, row.x), row.press) << row.x;
    EXPECT_EQ(HeaderReleaseAction(w, row.x), row.release) << row.x;
    EXPECT_EQ(HeaderDoubleClickAction(w, row.x), row.doubleClick) << row.x;
  }
  EXPECT_EQ(HeaderOverlayRect({244, 0, 1280, 760}), (Rect{244, 0, 1280, 32}));
  EXPECT_EQ(HeaderOverlayRect({1200, 0, 1280, 760}), (Rect{1200, 0, 1320, 32})) << "at least 120 wide";
}

TEST(OverlayPaintTest, HeaderDrawsTitleAndTheHotCloseButton) {
  uitest::RecordingCanvas canvas;
  const ThemePalette palette = MakePalette(Theme::Dark);
  PaintHeaderOverlay(canvas, 600, 32, palette, 3, WindowTitle(true));
  const auto* title = canvas.Text(u"Zelm Browser \u2014 Privado");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->rect, (RectF{12, 0, 484, 32}));
  EXPECT_EQ(title->color, palette.mutedText);
  EXPECT_EQ(title->format.size, 12.0f);
  EXPECT_EQ(title->format.weight, 500);
  EXPECT_TRUE(title->format.trimmed);
  const auto hot = canvas.On({564, 0, 600, 31});
  ASSERT_EQ(hot.size(), 1u);
  EXPECT_EQ(hot[0].color, palette.danger);
  EXPECT_TRUE(canvas.Any(uitest::Op::Line, [](const uitest::Call& c) { return c.color == 0xFFFFFF; }))
      << "the cross of a hot close button is white";

  uitest::RecordingCanvas narrow;
  PaintHeaderOverlay(narrow, 180, 32, palette, 1, WindowTitle(false));
  const auto texts = narrow.All(uitest::Op::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rect, (RectF{12, 0, 64, 32}));
  EXPECT_EQ(texts[0].text, u"Zelm Br\u2026") << "trimmed to what fits before the buttons";
  const auto hotMinimise = narrow.On({72, 0, 108, 31});
  ASSERT_EQ(hotMinimise.size(), 1u);
  EXPECT_EQ(hotMinimise[0].color, palette.hoverFill);
}

class ShellOverlayTest : public ::testing::Test {
 protected:
  struct NoContent : ShellContent {
    void SetContentRect(const Rect&) override {}
    void ApplyLifecycle(const LifecycleActions&) override {}
    void LayoutPages() override {}
    bool HasWebViews() const override { return false; }
    void GoBack(TabId) override {}
    void GoForward(TabId) override {}
    void Reload(TabId) override {}
    bool StopLoading(TabId) override { return false; }
    void StructureChanged() override {}
    bool CloseThroughPage(TabId) override { return false; }  // closes at once
  };
  ShellOverlayTest() : shell(state, settings, window, content, [] { return SteadyNanos{1}; }) {}

  BrowserState state;
  AppSettings settings;
  apptest::FakeShellWindow window;
  NoContent content;
  Shell shell;
};

TEST_F(ShellOverlayTest, HoverTickPlacesTheHeaderAndThePeekHandle) {
  shell.UpdateHover(true, Point{600, 3}, false);
  EXPECT_TRUE(shell.State().headerShown);
  ASSERT_FALSE(window.placements.empty());
  EXPECT_EQ(window.placements.back().header, (Rect{244, 0, 1280, 32}));

  const auto placed = window.placements.size();
  shell.UpdateHover(true, Point{600, 20}, false);
  EXPECT_EQ(window.placements.size(), placed) << "nothing changed, nothing placed";

  shell.UpdateHover(true, Point{600, 3}, true);
  shell.OnWindowDeactivated();
  EXPECT_FALSE(shell.State().headerShown);
  EXPECT_FALSE(window.placements.back().header);

  settings.sidebarVisible = false;
  shell.UpdateLayout();
  EXPECT_TRUE(window.placements.back().peekHandle);
  const int invalidations = window.invalidations;
  shell.UpdateHover(true, Point{2, 300}, false);
  EXPECT_TRUE(shell.State().peeking);
  EXPECT_FALSE(window.placements.back().peekHandle) << "no handle while peeking";
  EXPECT_GT(window.invalidations, invalidations);
}

TEST_F(ShellOverlayTest, LayoutKeepsTheHeaderFlagWhileMinimisedAndDropsItForATopBar) {
  shell.State().headerShown = true;
  window.minimized = true;
  shell.UpdateLayout();
  EXPECT_TRUE(shell.State().headerShown);
  EXPECT_EQ(window.placements.back(), OverlayPlacement{});
  window.minimized = false;
  shell.UpdateLayout();
  EXPECT_TRUE(window.placements.back().header);
  settings.tabBarPosition = TabBarPosition::Top;
  shell.UpdateLayout();
  EXPECT_FALSE(shell.State().headerShown);
  EXPECT_FALSE(window.placements.back().header);
}

}  // namespace
}  // namespace zelm
