// The horizontal tab bar at the top and bottom: padding and compact form,
// the right-hand items built inwards, space chips, the split group and the
// tabs laid out from the left.
#include <gtest/gtest.h>

#include "ui/tab_bar.h"
#include "ui/text_formats.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::Box;
using uitest::ChromeHarness;
using uitest::Op;

// Paints a top bar holding one space; default measures are a 1280-wide window and a 42-high bar.
class UiTabBar : public ::testing::Test {
 protected:
  UiTabBar() {
    h.settings.tabBarPosition = TabBarPosition::Top;
    space = h.state.AddSpace(u"Trabalho");
  }
  TabId Add(const char16_t* title, bool pinned = false) {
    return h.state.AddTab(space, title, u"https://example.com/", pinned);
  }

  // Stays before p, which refers to the palette inside it: members are initialised in declaration
  // order.
  ChromeHarness h;
  std::uint64_t space = 0;
  const ThemePalette& p = h.palette;
};

// Padding is half of what a 28-pixel button leaves of the height, with a floor of 5: 39 gives (39
// - 28) / 2 = 5.5, while 36 would give 4 and gets 5. A height of 100 is laid out as 84.
TEST_F(UiTabBar, HeightPicksPaddingAndForm) {
  struct Case {
    std::int32_t height;
    float padding;
    bool compact;
  };
  for (const Case c : {Case{36, 5, true}, Case{38, 5, true}, Case{39, 5.5f, false},
                       Case{42, 7, false}, Case{84, 28, false}, Case{100, 28, false}}) {
    SCOPED_TRACE(c.height);
    h.settings.horizontalBarHeight = c.height;
    h.Paint();
    const float e = std::min<float>(c.height, 84);
    EXPECT_EQ(Box(h.Region(HitKind::HitBack)), (RectF{8, c.padding, 34, e - c.padding}));
    EXPECT_EQ(Box(h.Region(HitKind::HitNewTab)), (RectF{96, c.padding, 122, e - c.padding}));
    // Each Paint starts the hit regions afresh, so the count stays at one after several passes.
    // The compact form has no address button.
    EXPECT_EQ(h.Regions(HitKind::HitAddress).size(), c.compact ? 0u : 1u);
  }
}

// Close ends 10 short of the right edge. The toggle starts at 1118, and a chip 60 wide ends 4
// before it: 1118 - 4 - 60 = 1054.
TEST_F(UiTabBar, TopRightItemsFromTheEdgeInwards) {
  h.Paint();
  const struct {
    HitKind kind;
    float left, right;
  } items[] = {
      {HitKind::HitClose, 1242, 1270},       {HitKind::HitMaximize, 1212, 1240},
      {HitKind::HitMinimize, 1182, 1210},    {HitKind::HitSettings, 1148, 1176},
      {HitKind::HitToggleSidebar, 1118, 1146}, {HitKind::HitAddress, 128, 258},
  };
  for (const auto& item : items) {
    EXPECT_EQ(Box(h.Region(item.kind)), (RectF{item.left, 7, item.right, 35}))
        << static_cast<int>(item.kind);
  }
  EXPECT_EQ(Box(h.Region(HitKind::HitSpace, space)), (RectF{1054, 7, 1114, 35}));
  // Calls are kept in drawing order: the background first, then the line along the edge facing the
  // page.
  EXPECT_EQ(h.canvas.calls[0].rect, (RectF{0, 0, 1280, 42}));
  EXPECT_EQ(h.canvas.calls[1].from, (PointF{0, 42}));
  EXPECT_EQ(h.canvas.Text(u"URL / Search")->format, smallCenteredFormat);
}

// The bar starts at 600 - 42 = 558 and its line moves to that upper edge. Without window buttons,
// settings moves out to 8 from the right edge: 1280 - 8 - 28 = 1244.
TEST_F(UiTabBar, BottomBarHasNoWindowButtons) {
  h.settings.tabBarPosition = TabBarPosition::Bottom;
  h.height = 600;
  h.Paint();
  EXPECT_EQ(h.canvas.calls[0].rect, (RectF{0, 558, 1280, 600}));
  EXPECT_EQ(h.canvas.calls[1].from, (PointF{0, 558}));
  EXPECT_EQ(h.canvas.calls[1].to, (PointF{1280, 558}));
  EXPECT_TRUE(h.Regions(HitKind::HitClose).empty());
  EXPECT_TRUE(h.Regions(HitKind::HitMinimize).empty());
  EXPECT_EQ(Box(h.Region(HitKind::HitSettings)), (RectF{1244, 565, 1272, 593}));
  EXPECT_EQ(Box(h.Region(HitKind::HitToggleSidebar)), (RectF{1214, 565, 1242, 593}));
  EXPECT_EQ(Box(h.Region(HitKind::HitBack)), (RectF{8, 565, 34, 593}));
}

// A pinned tab is 64 wide and the others 124, with gaps of 5: 264 + 64 + 5 = 333, then 333 + 124 +
// 5 = 462.
TEST_F(UiTabBar, TabsLaidOutFromTheAddressButton) {
  const TabId pinned = Add(u"Pin", true), a = Add(u"Alpha"), b = Add(u"Beta");
  Tab& shown = *h.state.FindTab(a);
  shown.visible = true;
  shown.state = TabState::Loaded;
  h.input.hoveredTabId = b;
  h.Paint();
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, pinned)), (RectF{264, 7, 328, 35}));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, a)), (RectF{333, 7, 457, 35}));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, b)), (RectF{462, 7, 586, 35}));
  // A loaded tab has a bullet before its title; Beta, which is not loaded, has two spaces there
  // instead.
  const auto* label = h.canvas.Text(u"\u2022 Alpha");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->rect, (RectF{341, 7, 451, 35}));
  EXPECT_EQ(label->color, p.text);
  EXPECT_EQ(h.canvas.Text(u"  Beta")->color, p.mutedText);
  EXPECT_EQ(h.canvas.On({333, 7, 457, 35})[0].color, p.raisedFill);
  EXPECT_EQ(h.canvas.On({462, 7, 586, 35})[0].color, p.hoverFill);
}

// With no address button, tabs start at 128. Pinned or not, a tile is 30 wide, so the second
// starts at 128 + 30 + 5 = 163.
TEST_F(UiTabBar, CompactTabsAreInitialTiles) {
  h.settings.horizontalBarHeight = 38;
  const TabId pinned = Add(u"pin", true), a = Add(u"alpha");
  h.Paint();
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, pinned)), (RectF{128, 5, 158, 33}));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, a)), (RectF{163, 5, 193, 33}));
  EXPECT_EQ(h.canvas.Text(u"A")->format, smallCenteredFormat);
  EXPECT_EQ(h.canvas.Text(u"A")->color, p.text);
  // Compact chips are 30 wide and show initials.
  EXPECT_EQ(Box(h.Region(HitKind::HitSpace, space)), (RectF{1084, 5, 1114, 33}));
  EXPECT_NE(h.canvas.Text(u"T"), nullptr);
}

// Chips are placed from the right, last space first, so the earliest spaces drop out. At 634, t is
// 472: two chips start at 408 and 344, and a third would start at 280.
TEST_F(UiTabBar, NarrowBarDropsTheFirstChipsAndTabs) {
  const std::uint64_t second = h.state.AddSpace(u"Casa");
  const std::uint64_t third = h.state.AddSpace(u"Estudos");
  Add(u"Alpha");
  struct Case {
    float width;
    std::vector<std::uint64_t> chips;  // left to right
    float firstChipLeft;
  };
  // After the buttons t = width - 162; each chip takes 64 and must start at
  // 264 + 80 = 344 or further right.
  const Case cases[] = {
      {634, {second, third}, 344},  // exactly on the limit still fits
      {620, {third}, 394},          // the second chip would start at 330
      {1280, {space, second, third}, 926},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    h.width = c.width;
    h.Paint();
    const auto chips = h.Regions(HitKind::HitSpace);
    ASSERT_EQ(chips.size(), c.chips.size());
    // Regions come in drawing order, right to left, hence the reversed index; the last one is the
    // leftmost chip.
    for (std::size_t i = 0; i < chips.size(); ++i) EXPECT_EQ(chips[i].id, c.chips[chips.size() - 1 - i]);
    EXPECT_EQ(chips.back().box.left, c.firstChipLeft);
  }
  // At 620 the tab area ends at 320, too short for a 124-wide tab at 264.
  h.width = 620;
  h.Paint();
  EXPECT_TRUE(h.Regions(HitKind::HitTab).empty());
}

// Each member gets 84, even 4242, which names no tab: its slot counts towards the width, 264 +
// 3·84 = 516, but has no hit region. Members follow the order of the split, Beta before Alpha, and
// the next tab starts 6 after the group.
TEST_F(UiTabBar, SplitGroupPrecedesTheTabs) {
  const TabId a = Add(u"Alpha"), b = Add(u"Beta"), c = Add(u"Gamma");
  Space& s = *h.state.FindSpace(space);
  s.split = SplitView{{b, a, 4242}, SplitOrientation::Horizontal};
  h.Paint();
  const auto group = h.canvas.On({264, 7, 516, 35});
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[1].color, p.accent);
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, b)), (RectF{264, 7, 348, 35}));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, a)), (RectF{348, 7, 432, 35}));
  EXPECT_FALSE(h.Has(HitKind::HitTab, 4242));
  EXPECT_EQ(h.canvas.Text(u"Beta")->rect, (RectF{270, 7, 344, 35}));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, c)), (RectF{522, 7, 646, 35}));
  // When the group does not fit before the right limit, neither it nor its
  // members are drawn; the other tabs still are.
  h.width = 700;  // t = 700 - 162 - 64 - 10 = 464 < 264 + 3·84
  h.Paint();
  EXPECT_FALSE(h.Has(HitKind::HitTab, a));
  EXPECT_FALSE(h.Has(HitKind::HitTab, b));
  // Gamma moves up to the group's start and fits, since 264 + 124 = 388 is below 464.
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, c)), (RectF{264, 7, 388, 35}));
}

// Tabs come from the active space and chips from the list of spaces, so clearing the id removes
// only the tabs.
TEST_F(UiTabBar, WithoutAnActiveSpaceOnlyButtonsAndChips) {
  Add(u"Alpha");
  h.state.activeSpaceId = 0;
  h.Paint();
  EXPECT_TRUE(h.Regions(HitKind::HitTab).empty());
  EXPECT_EQ(h.Regions(HitKind::HitSpace).size(), 1u);
  EXPECT_EQ(h.Regions(HitKind::HitSettings).size(), 1u);
}

}  // namespace
}  // namespace zelm
