#include "app/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelm {
namespace {

struct FakeWindow : ShellWindow {
  Rect client{0, 0, 1280, 760};
  bool maximized = false;
  int invalidations = 0, redraws = 0, captures = 0, releases = 0;
  std::vector<int> overlayZones;
  std::vector<std::string> calls;

  bool Exists() const override { return true; }
  Rect ClientRect() const override { return client; }
  bool IsMaximized() const override { return maximized; }
  bool IsMinimized() const override { return false; }
  bool IsShown() const override { return true; }
  bool IsFullScreen() const override { return false; }
  void SetWindowMode(WindowMode) override { calls.push_back("mode"); }
  void Invalidate() override { ++invalidations; }
  void RedrawNow() override { ++redraws; }
  void FocusMainWindow() override {}
  void CaptureMouse() override { ++captures; }
  void ReleaseMouse() override { ++releases; }
  void SetCursor(CursorShape) override {}
  void Minimize() override { calls.push_back("minimize"); }
  void ToggleMaximized() override { calls.push_back("maximize"); }
  void RequestClose() override { calls.push_back("close"); }
  void ShowDropOverlay(int zone, const Rect&) override { overlayZones.push_back(zone); }
  void OpenCommandBar(bool newTab) override { calls.push_back(newTab ? "commandbar-new" : "commandbar"); }
  void OpenSettings() override { calls.push_back("settings"); }
  void PlaceOverlays(const OverlayPlacement&) override {}
  int ShowContextMenu(const std::vector<MenuItem>&, int, int) override { return 0; }
  void EditInPlace(const Rect&, const std::u16string&, std::function<void(const std::u16string&)>) override {}
};

struct FakeContent : ShellContent {
  Rect contentRect;
  std::vector<LifecycleActions> applied;
  std::vector<std::string> calls;

  void SetContentRect(const Rect& r) override { contentRect = r; }
  void ApplyLifecycle(const LifecycleActions& a) override { applied.push_back(a); }
  void LayoutPages() override { calls.push_back("layout"); }
  bool HasWebViews() const override { return false; }
  void GoBack(TabId id) override { calls.push_back("back " + std::to_string(id)); }
  void GoForward(TabId id) override { calls.push_back("forward " + std::to_string(id)); }
  void Reload(TabId id) override { calls.push_back("reload " + std::to_string(id)); }
  bool StopLoading(TabId id) override {
    if (!loading) return false;
    calls.push_back("stop " + std::to_string(id));
    return true;
  }
  bool loading = false;
  void StructureChanged() override { calls.push_back("saved"); }
  bool CloseThroughPage(TabId) override { return false; }  // closes at once
};

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : shell(state, settings, window, content, [this] { return now; }) {
    space = state.AddSpace(u"Personal");
    folder = state.AddFolder(space, u"Reading");
    pinned = state.AddTab(space, u"Pinned", u"https://a.example/", true);
    inFolder = state.AddTab(space, u"In folder", u"https://b.example/", false, folder);
    loose1 = state.AddTab(space, u"Loose 1", u"https://c.example/", false);
    loose2 = state.AddTab(space, u"Loose 2", u"https://d.example/", false);
  }

  // A region the chrome would have registered for a tab row.
  void RegisterTab(TabId id, float top) {
    shell.State().hitRegions.push_back({10, top, 200, top + 30, HitKind::HitTab, id});
  }

  BrowserState state;
  AppSettings settings;
  FakeWindow window;
  FakeContent content;
  SteadyNanos now = 1'000'000'000;
  Shell shell;
  std::uint64_t space = 0, folder = 0;
  TabId pinned = 0, inFolder = 0, loose1 = 0, loose2 = 0;
};

TEST(ShellGeometryTest, ResizeEdgeIsStrictlyWithinFivePixelsOfTheInnerEdge) {
  const Rect client{0, 0, 1280, 760};
  AppSettings s;  // left sidebar of 244
  struct Row {
    const char* name;
    TabBarPosition position;
    int x, y;
    bool expected;
  } rows[] = {
      {"left, 4 inside", TabBarPosition::Left, 240, 300, true},
      {"left, 4 outside", TabBarPosition::Left, 248, 300, true},
      {"left, 5 inside", TabBarPosition::Left, 239, 300, false},
      {"left, 5 outside", TabBarPosition::Left, 249, 300, false},
      {"right, on the edge", TabBarPosition::Right, 1280 - 244, 300, true},
      {"right, 5 away", TabBarPosition::Right, 1280 - 249, 300, false},
      {"top, 4 below", TabBarPosition::Top, 600, 46, true},
      {"top, 5 below", TabBarPosition::Top, 600, 47, false},
      {"bottom, on the edge", TabBarPosition::Bottom, 600, 760 - 42, true},
      {"bottom, 5 above", TabBarPosition::Bottom, 600, 760 - 47, false},
  };
  for (const auto& row : rows) {
    s.tabBarPosition = row.position;
    EXPECT_EQ(IsOnResizeEdge(client, row.x, row.y, s, true), row.expected) << row.name;
    EXPECT_FALSE(IsOnResizeEdge(client, row.x, row.y, s, false)) << row.name << " with the chrome hidden";
  }
}

TEST(ShellGeometryTest, ContentRectLeavesRoomForTheClampedChrome) {
  const Rect client{0, 0, 1280, 760};
  AppSettings s;
  s.sidebarWidth = 10;  // clamped to 56
  s.horizontalBarHeight = 200;  // clamped to 84
  struct Row {
    TabBarPosition position;
    Rect expected;
  } rows[] = {
      {TabBarPosition::Left, {56, 0, 1280, 760}},
      {TabBarPosition::Right, {0, 0, 1224, 760}},
      {TabBarPosition::Top, {0, 84, 1280, 760}},
      {TabBarPosition::Bottom, {0, 0, 1280, 676}},
  };
  for (const auto& row : rows) {
    s.tabBarPosition = row.position;
    EXPECT_EQ(ComputeContentRect(client, s, true), row.expected) << static_cast<int>(row.position);
    EXPECT_EQ(ComputeContentRect(client, s, false), client);
  }
  // A window narrower than the sidebar leaves an empty, not inverted, content area.
  s.tabBarPosition = TabBarPosition::Left;
  EXPECT_EQ(ComputeContentRect({0, 0, 30, 20}, s, true), (Rect{56, 0, 56, 20}));
}

TEST(ShellGeometryTest, CaptionStripPerBarPosition) {
  const Rect client{0, 0, 1280, 760};
  AppSettings s;
  struct Row {
    const char* name;
    TabBarPosition position;
    int x, y;
    bool expected;
  } rows[] = {
      {"left sidebar top strip", TabBarPosition::Left, 100, 31, true},
      {"left sidebar below strip", TabBarPosition::Left, 100, 32, false},
      {"left sidebar, content", TabBarPosition::Left, 300, 10, false},
      {"right sidebar top strip", TabBarPosition::Right, 1280, 0, true},
      {"top bar, whole bar", TabBarPosition::Top, 900, 41, true},
      {"top bar, below", TabBarPosition::Top, 900, 42, false},
      {"bottom bar, whole bar", TabBarPosition::Bottom, 900, 718, true},
      {"bottom bar, above", TabBarPosition::Bottom, 900, 717, false},
  };
  for (const auto& row : rows) {
    s.tabBarPosition = row.position;
    EXPECT_EQ(IsInCaptionStrip(client, row.x, row.y, s, true), row.expected) << row.name;
  }
  EXPECT_FALSE(IsInCaptionStrip(client, 100, 10, AppSettings{}, false));
}

TEST(ShellGeometryTest, DropZonesSplitTheContentInBands) {
  const Rect content{0, 0, 1000, 1000};
  struct Row {
    const char* name;
    int x, y;
    int zone;
  } rows[] = {
      {"top band", 900, 279, 3},
      {"exactly on the 28 % line is the middle band", 100, 280, 1},
      {"middle band, right half", 500, 500, 2},
      {"middle band, left half", 499, 500, 1},
      {"exactly on the 72 % line is the middle band", 900, 720, 2},
      {"bottom band", 100, 721, 4},
      {"the rectangle is closed", 1000, 1000, 4},
      {"outside", 1001, 500, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(ComputeDropZone(content, row.x, row.y), row.zone) << row.name;
}

TEST(ShellGeometryTest, ResizeBandOnlyWhenNotMaximized) {
  const Rect w{0, 0, 1280, 760};
  EXPECT_EQ(ResizeBandAt(w, 5, 5, false), FrameHit::TopLeft);
  EXPECT_EQ(ResizeBandAt(w, 1274, 300, false), FrameHit::Right);
  EXPECT_EQ(ResizeBandAt(w, 600, 754, false), FrameHit::Bottom);
  EXPECT_EQ(ResizeBandAt(w, 6, 6, false), FrameHit::Client);
  EXPECT_EQ(ResizeBandAt(w, 5, 5, true), FrameHit::Client);
}

TEST_F(ShellTest, CaptionStripDragsTheWindowExceptOverClickableRegions) {
  shell.State().hitRegions.push_back({200, 8, 220, 24, HitKind::HitClose, 0});
  EXPECT_EQ(shell.HitTestFrame({100, 20}), FrameHit::Caption);
  EXPECT_EQ(shell.HitTestFrame({210, 20}), FrameHit::Client);
  EXPECT_EQ(shell.HitTestFrame({3, 20}), FrameHit::Left);
}

TEST_F(ShellTest, TheGripAndTheEmptyBarMoveTheWindowInEveryBarPosition) {
  for (const TabBarPosition position : {TabBarPosition::Top, TabBarPosition::Bottom}) {
    SCOPED_TRACE(static_cast<int>(position));
    settings.tabBarPosition = position;
    const int y = position == TabBarPosition::Top ? 20 : 740;
    shell.State().hitRegions = {{{1098, float(y - 14), 1114, float(y + 14)}, HitKind::HitMoveWindow, 0},
                                {{1242, float(y - 14), 1270, float(y + 14)}, HitKind::HitClose, 0}};
    EXPECT_EQ(shell.HitTestFrame({1105, y}), FrameHit::Caption) << "the grip";
    EXPECT_EQ(shell.HitTestFrame({900, y}), FrameHit::Caption) << "the bar where nothing is";
    EXPECT_EQ(shell.HitTestFrame({1250, y}), FrameHit::Client) << "a window button";
    EXPECT_EQ(shell.HitTestFrame({900, 400}), FrameHit::Client) << "the page";
  }
  // A grip outside any strip (the sidebar's title) moves the window too.
  settings.tabBarPosition = TabBarPosition::Left;
  shell.State().hitRegions = {{{10, 40, 150, 60}, HitKind::HitMoveWindow, 0}};
  EXPECT_EQ(shell.HitTestFrame({100, 50}), FrameHit::Caption);
}

TEST_F(ShellTest, ALayoutChangeBringsTheShownTabIntoViewAgain) {
  content.calls.clear();
  state.ActivateTab(loose2, now);
  ScrollAreas drawn;
  drawn.list = {{0, 108, 244, 708}, 100, 0, true};
  shell.OnPainted(drawn);
  ASSERT_EQ(shell.ScrollRequest().reveal, 0u) << "shown once; the user may scroll away";
  // Another bar position lays out other lists, where the tab may be out of view.
  settings.tabBarPosition = TabBarPosition::Bottom;
  shell.UpdateLayout();
  EXPECT_EQ(shell.ScrollRequest().reveal, loose2);
  drawn = {};
  drawn.bar = {{200, 718, 1000, 760}, 2000, 0, false};
  shell.OnPainted(drawn);
  EXPECT_EQ(shell.ScrollRequest().reveal, 0u);
  shell.CycleTabBarPosition();
  EXPECT_EQ(shell.ScrollRequest().reveal, loose2);
}

TEST_F(ShellTest, PressNearTheInnerEdgeResizesEvenOverARegion) {
  // A tab row that reaches the sidebar's inner edge at x = 244.
  shell.State().hitRegions.push_back({0, 100, 244, 130, HitKind::HitTab, loose2});
  shell.OnLeftPress({240, 110}, {});
  EXPECT_TRUE(shell.State().resizing);
  EXPECT_EQ(shell.State().dragTabId, 0u);

  shell.OnMouseMove({30, 110});
  EXPECT_EQ(settings.sidebarWidth, 56);
  shell.OnMouseMove({500, 110});
  EXPECT_EQ(settings.sidebarWidth, 420);
  const int redraws = window.redraws;
  shell.OnMouseMove({600, 110});  // still clamped to 420: nothing to redraw
  EXPECT_EQ(window.redraws, redraws);
  EXPECT_EQ(content.contentRect.left, 420);
  shell.OnLeftRelease();
  EXPECT_FALSE(shell.State().resizing);

  shell.OnLeftPress({415, 110}, {});  // 5 pixels inside the new edge at 420
  EXPECT_FALSE(shell.State().resizing);
}

TEST_F(ShellTest, ResizeOfTheBottomBarMeasuresFromTheWindowBottom) {
  settings.tabBarPosition = TabBarPosition::Bottom;
  shell.OnLeftPress({600, 760 - 42}, {});
  ASSERT_TRUE(shell.State().resizing);
  shell.OnMouseMove({600, 700});
  EXPECT_EQ(settings.horizontalBarHeight, 60);
  shell.OnMouseMove({600, 0});
  EXPECT_EQ(settings.horizontalBarHeight, 84);
}

TEST_F(ShellTest, AMoveOfSevenPixelsIsAClickAndEightStartsADrag) {
  RegisterTab(loose1, 100);
  shell.OnLeftPress({50, 110}, {});
  shell.OnMouseMove({55, 112});  // 5 + 2 = 7
  EXPECT_FALSE(shell.State().dragging);
  shell.OnLeftRelease();
  ASSERT_EQ(content.applied.size(), 1u);
  EXPECT_EQ(content.applied[0].wake, std::vector<TabId>{loose1});
  EXPECT_EQ(shell.State().selectionAnchor, loose1);

  shell.OnLeftPress({50, 110}, {});
  shell.OnMouseMove({55, 113});  // 5 + 3 = 8
  EXPECT_TRUE(shell.State().dragging);
  EXPECT_EQ(shell.State().dropZone, 0);  // still over the sidebar
  shell.OnLeftRelease();
  EXPECT_EQ(content.applied.size(), 1u) << "a drop outside the content does nothing";
}

TEST_F(ShellTest, DropsSplitWithTheShownTabByZone) {
  struct Row {
    const char* name;
    int x, y;  // content is 244..1280 x 0..760
    SplitOrientation orientation;
    bool draggedFirst;
  } rows[] = {
      {"left half", 300, 380, SplitOrientation::Horizontal, true},
      {"right half", 1200, 380, SplitOrientation::Horizontal, false},
      {"top band", 700, 100, SplitOrientation::Vertical, true},
      {"bottom band", 700, 700, SplitOrientation::Vertical, false},
  };
  for (const auto& row : rows) {
    BrowserState fresh;
    const auto s = fresh.AddSpace(u"S");
    const TabId shown = fresh.AddTab(s, u"A", u"", false);
    const TabId dragged = fresh.AddTab(s, u"B", u"", false);
    fresh.ActivateTab(shown, 0);
    FakeWindow w;
    FakeContent c;
    Shell sh(fresh, settings, w, c, [] { return SteadyNanos{5}; });
    sh.State().hitRegions.push_back({10, 100, 200, 130, HitKind::HitTab, dragged});
    sh.OnLeftPress({50, 110}, {});
    sh.OnMouseMove({row.x, row.y});
    EXPECT_EQ(w.overlayZones.back(), ComputeDropZone({244, 0, 1280, 760}, row.x, row.y)) << row.name;
    sh.OnLeftRelease();
    ASSERT_TRUE(fresh.spaces[0].split) << row.name;
    const std::vector<TabId> expected =
        row.draggedFirst ? std::vector<TabId>{dragged, shown} : std::vector<TabId>{shown, dragged};
    EXPECT_EQ(fresh.spaces[0].split->tabIds, expected) << row.name;
    EXPECT_EQ(fresh.spaces[0].split->orientation, row.orientation) << row.name;
    EXPECT_EQ(w.overlayZones.back(), 0) << row.name << ": the overlay is hidden at the drop";
  }
}

TEST_F(ShellTest, CaptureLostEndsADragWithoutActivating) {
  RegisterTab(loose1, 100);
  shell.OnLeftPress({50, 110}, {});
  shell.OnMouseMove({700, 380});
  shell.OnCaptureLost();
  EXPECT_TRUE(content.applied.empty());
  EXPECT_EQ(shell.State().dragTabId, 0u);
  EXPECT_FALSE(state.spaces[0].split);
}

TEST_F(ShellTest, ShiftRangeFollowsSidebarOrderAndSkipsCollapsedFolders) {
  // Sidebar order: pinned, (folder collapsed: inFolder hidden), loose1, loose2.
  state.ActivateTab(pinned, now);
  RegisterTab(loose2, 100);
  shell.OnLeftPress({50, 110}, {.shift = true});
  EXPECT_EQ(shell.State().selection, (std::vector<TabId>{pinned, loose1, loose2}));

  // With the folder open the same range includes its tab.
  state.ToggleFolderExpanded(folder);
  shell.OnLeftPress({50, 110}, {.shift = true});
  EXPECT_EQ(shell.State().selection, (std::vector<TabId>{pinned, inFolder, loose1, loose2}));
}

TEST_F(ShellTest, CtrlClickTogglesAndShiftCtrlExtends) {
  RegisterTab(loose1, 100);
  RegisterTab(loose2, 140);
  shell.OnLeftPress({50, 110}, {.ctrl = true});
  EXPECT_EQ(shell.State().selection, std::vector<TabId>{loose1});
  shell.OnLeftPress({50, 110}, {.ctrl = true});
  EXPECT_TRUE(shell.State().selection.empty());
  EXPECT_EQ(shell.State().selectionAnchor, loose1);

  shell.OnLeftPress({50, 150}, {.ctrl = true});  // selection {loose2}, anchor loose2
  RegisterTab(pinned, 180);
  shell.OnLeftPress({50, 190}, {.ctrl = true, .shift = true});
  EXPECT_EQ(shell.State().selection, (std::vector<TabId>{loose2, pinned, loose1}));
  EXPECT_TRUE(content.applied.empty()) << "selection never activates";
}

TEST_F(ShellTest, ClosingASelectedTabKeepsTheRestOfTheSelection) {
  shell.State().selection = {loose1, loose2};
  state.ActivateTab(loose1, now);
  shell.State().hitRegions.push_back({180, 100, 200, 130, HitKind::HitTabClose, loose1});
  shell.OnLeftPress({190, 110}, {});
  EXPECT_EQ(shell.State().selection, std::vector<TabId>{loose2});
  EXPECT_EQ(state.FindTab(loose1), nullptr);
  ASSERT_EQ(content.applied.size(), 1u);
  EXPECT_EQ(content.applied[0].unload, std::vector<TabId>{loose1});
  EXPECT_EQ(content.applied[0].wake, std::vector<TabId>{loose2});
}

TEST_F(ShellTest, ButtonsActOnTheShownTabOnly) {
  shell.State().hitRegions = {{0, 0, 10, 10, HitKind::HitBack, 0}, {20, 0, 30, 10, HitKind::HitReload, 0}};
  shell.OnLeftPress({5, 5}, {});
  EXPECT_TRUE(content.calls.empty()) << "no tab shown";
  state.ActivateTab(loose2, now);
  shell.OnLeftPress({5, 5}, {});
  shell.OnLeftPress({25, 5}, {});
  EXPECT_EQ(content.calls, (std::vector<std::string>{"back " + std::to_string(loose2),
                                                     "reload " + std::to_string(loose2)}));
  content.loading = true;
  shell.OnLeftPress({25, 5}, {});
  EXPECT_EQ(content.calls.back(), "stop " + std::to_string(loose2)) << "while loading the button stops";
  EXPECT_EQ(content.calls.size(), 3u) << "and does not reload as well";
}

TEST_F(ShellTest, HoverRepaintsOnlyWhenTheRegionChanges) {
  RegisterTab(loose1, 100);
  shell.OnMouseMove({50, 110});
  EXPECT_EQ(shell.State().hoveredTabId, loose1);
  EXPECT_EQ(shell.State().hoverKind, HitKind::HitTab);
  const int after = window.invalidations;
  shell.OnMouseMove({60, 115});
  EXPECT_EQ(window.invalidations, after);
  shell.OnMouseMove({600, 500});
  EXPECT_EQ(shell.State().hoveredTabId, 0u);
  EXPECT_EQ(window.invalidations, after + 1);
}

TEST_F(ShellTest, LifecycleTimerAppliesOnlyWhenTheRuleChoseSomething) {
  state.ActivateTab(loose1, now);
  state.ActivateTab(loose2, now);  // loose1 hidden at `now`
  now += SteadyNanos{179} * 1'000'000'000;
  shell.OnLifecycleTimer();
  EXPECT_TRUE(content.applied.empty());
  now += 1'000'000'000;
  shell.OnLifecycleTimer();
  ASSERT_EQ(content.applied.size(), 1u);
  EXPECT_EQ(content.applied[0].lightSleep, std::vector<TabId>{loose1});
}

TEST_F(ShellTest, ChoiceInPeekingChromeClosesIt) {
  settings.sidebarVisible = false;
  shell.State().peeking = true;
  RegisterTab(loose1, 100);
  shell.OnLeftPress({50, 110}, {});
  shell.OnLeftRelease();
  EXPECT_FALSE(shell.State().peeking);
  EXPECT_EQ(content.contentRect, (Rect{0, 0, 1280, 760}));
}

}  // namespace
}  // namespace zelm
