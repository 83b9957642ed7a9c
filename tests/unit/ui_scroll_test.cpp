// Scrolling tab lists: the sidebar's list, the icon column and the tab
// bar's strip clamp their offsets, bring the tab to reveal into view, draw
// and register only what is in view, and move their regions with the offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/chrome_scroll.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::Box;
using uitest::ChromeHarness;
using uitest::Op;

std::u16string Title(int i) {
  const std::string n = "Tab " + std::to_string(i);
  return {n.begin(), n.end()};
}

TEST(FitScrollTest, ClampsAndReveals) {
  struct Row {
    const char* name;
    float offset;
    std::optional<ScrollSpan> reveal;
    float expected;
  } rows[] = {
      {"inside stays", 100, std::nullopt, 100},
      {"below zero clamps", -40, std::nullopt, 0},
      {"past the end clamps", 5000, std::nullopt, 700},
      {"a row below the view comes up to the bottom edge", 0, ScrollSpan{400, 428}, 128},
      {"a row above the view comes down to the top edge", 300, ScrollSpan{100, 128}, 100},
      {"a row in view changes nothing", 90, ScrollSpan{100, 128}, 90},
      {"a row taller than the view shows its start", 0, ScrollSpan{500, 900}, 500},
      {"revealing still clamps", 0, ScrollSpan{980, 1000}, 700},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FitScroll(row.offset, 300, 1000, row.reveal), row.expected);
  }
  EXPECT_EQ(FitScroll(50, 300, 200, std::nullopt), 0) << "content shorter than the view never scrolls";
}

class UiScroll : public ::testing::Test {
 protected:
  UiScroll() {
    space = h.state.AddSpace(u"Trabalho");
    for (int i = 0; i < 60; ++i) tabs.push_back(h.state.AddTab(space, Title(i), u"https://example.com/", false));
  }
  const Space& S() const { return *h.state.FindSpace(space); }
  // Whether a row label (state prefix and title) of this tab was drawn.
  bool Drawn(int i) const {
    return h.canvas.Any(Op::Text, [i](const uitest::Call& c) { return c.text.ends_with(Title(i)); });
  }

  ChromeHarness h;
  std::uint64_t space = 0;
  std::vector<TabId> tabs;
};

// 60 rows of 31 and the new-tab row: the list runs 60·31 + 28 = 1888 pixels
// from 108, shown down to 760 − 52 = 708 (600 pixels).
TEST_F(UiScroll, SidebarListClampsItsOffsetToTheContent) {
  struct Row {
    float requested;
    float drawn;
  } rows[] = {{-30, 0}, {0, 0}, {500, 500}, {1288, 1288}, {99999, 1288}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.requested);
    h.input.scroll.list = row.requested;
    h.Paint();
    const ScrollArea& list = h.scroll.list;
    EXPECT_EQ(list.viewport.top, 108);
    EXPECT_EQ(list.viewport.bottom, 708);
    EXPECT_EQ(list.extent, 1888);
    EXPECT_EQ(list.offset, row.drawn);
  }
}

TEST_F(UiScroll, SidebarRegionsMoveWithTheOffsetAndOnlyRowsInViewAreDrawn) {
  h.input.scroll.list = 0;
  h.Paint();
  EXPECT_EQ(h.Region(HitKind::HitTab, tabs[0]).box.top, 108);
  EXPECT_FALSE(h.Has(HitKind::HitTab, tabs[30]));
  EXPECT_TRUE(Drawn(19));
  EXPECT_FALSE(Drawn(20)) << "rows out of view are not drawn";
  EXPECT_EQ(h.Regions(HitKind::HitTab).size(), 20u) << "19 whole rows and one the edge cuts";

  h.input.scroll.list = 31 * 30 + 10;  // row 30 starts 10 pixels above the view
  h.Paint();
  EXPECT_FALSE(h.Has(HitKind::HitTab, tabs[0]));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, tabs[30])), (RectF{10, 108, 234, 126}));
  EXPECT_EQ(h.Region(HitKind::HitTab, tabs[31]).box.top, 108 + 31 - 10);
  EXPECT_TRUE(Drawn(30)) << "the row the top edge cuts is drawn";
  EXPECT_FALSE(Drawn(29));
  // The partly shown rows are drawn inside the list's clip only.
  const auto clips = h.canvas.All(Op::PushClip);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].rect, (RectF{0, 108, 244, 708}));
  EXPECT_EQ(h.canvas.All(Op::PopClip).size(), 1u);

  h.input.scroll.list = 99999;
  h.Paint();
  EXPECT_EQ(h.Region(HitKind::HitNewTab).box.bottom, 708) << "the end of the list reaches the new-tab row";
}

TEST_F(UiScroll, SidebarBringsTheTabToRevealIntoView) {
  h.input.scroll.list = 0;
  h.input.scroll.reveal = tabs[59];
  h.Paint();
  // Row 59 spans 59·31 … 59·31 + 28 of the content: its bottom meets the view's.
  EXPECT_EQ(h.scroll.list.offset, 59 * 31 + 28 - 600);
  EXPECT_EQ(h.Region(HitKind::HitTab, tabs[59]).box.bottom, 708);

  h.input.scroll.list = h.scroll.list.offset;
  h.input.scroll.reveal = tabs[2];
  h.Paint();
  EXPECT_EQ(h.scroll.list.offset, 62) << "a row above the view comes down to its top";
  EXPECT_EQ(h.Region(HitKind::HitTab, tabs[2]).box.top, 108);
}

TEST_F(UiScroll, SidebarListStartsBelowThePinnedGridAndShowsAnIndicatorOnlyWhenItOverflows) {
  h.state.FindTab(tabs[0])->pinned = true;  // one grid row: the list starts at 108 + 48 + 16
  h.Paint();
  EXPECT_EQ(h.scroll.list.viewport.top, 172);
  EXPECT_EQ(h.Region(HitKind::HitTab, tabs[0]).box.top, 108) << "the pinned grid stays fixed";
  const auto thumbs = [&] {
    std::vector<uitest::Call> out;
    for (const auto& c : h.canvas.All(Op::FillRounded))
      if (c.rect.left == 239 && c.rect.right == 242) out.push_back(c);
    return out;
  };
  ASSERT_EQ(thumbs().size(), 1u);
  const float length = 708 - 172;
  EXPECT_EQ(thumbs()[0].rect.top, 172);
  EXPECT_FLOAT_EQ(thumbs()[0].rect.Height(), length * length / h.scroll.list.extent);

  h.input.scroll.list = 99999;
  h.Paint();
  EXPECT_EQ(thumbs()[0].rect.bottom, 708) << "scrolled to the end, the thumb sits at the bottom";

  h.state.FindSpace(space)->tabs.resize(5);
  h.Paint();
  EXPECT_TRUE(thumbs().empty()) << "a list that fits has no indicator";
}

TEST_F(UiScroll, CompactColumnScrollsAndRevealsTheSameWay) {
  h.settings.sidebarWidth = 60;  // icon column: tiles of 36 every 42 from 122 down to 680
  h.input.scroll.reveal = tabs[59];
  h.Paint();
  const ScrollArea& column = h.scroll.list;
  EXPECT_EQ(column.viewport.top, 122);
  EXPECT_EQ(column.viewport.bottom, 680);
  EXPECT_EQ(column.extent, 60 * 42 - 6);
  EXPECT_EQ(column.offset, column.extent - (680 - 122));
  EXPECT_EQ(h.Region(HitKind::HitTab, tabs[59]).box.bottom, 680);
  EXPECT_FALSE(h.Has(HitKind::HitTab, tabs[0]));

  h.input.scroll = {-5, 0, 0};
  h.Paint();
  EXPECT_EQ(h.scroll.list.offset, 0);
  EXPECT_EQ(h.Region(HitKind::HitTab, tabs[0]).box.top, 122);
}

TEST_F(UiScroll, OverflowingTabBarShowsArrowsAndKeepsTheActiveTabVisible) {
  h.settings.tabBarPosition = TabBarPosition::Top;
  h.Paint();
  // At 1280 the tab area runs from 415 to 1280 − 182 − 68 − 10 = 1020 (one chip).
  const ScrollArea& bar = h.scroll.bar;
  ASSERT_TRUE(bar.Overflows());
  EXPECT_EQ(Box(h.Region(HitKind::HitBarScrollBack)), (RectF{415, 7, 437, 35}));
  EXPECT_EQ(Box(h.Region(HitKind::HitBarScrollForward)), (RectF{998, 7, 1020, 35}));
  EXPECT_EQ(bar.viewport.left, 441);
  EXPECT_EQ(bar.viewport.right, 994);
  EXPECT_EQ(bar.extent, 60 * 129 - 5);
  EXPECT_EQ(h.Region(HitKind::HitTab, tabs[0]).box.left, 441);
  EXPECT_FALSE(h.Has(HitKind::HitTab, tabs[59]));

  h.input.scroll.reveal = tabs[59];
  h.Paint();
  const HitRegion last = h.Region(HitKind::HitTab, tabs[59]);
  EXPECT_EQ(last.box.right, 994) << "the active tab ends at the strip's right edge";
  EXPECT_EQ(last.box.left, 994 - 124);
  for (const HitRegion& r : h.Regions(HitKind::HitTab)) {
    EXPECT_GE(r.box.left, 441);
    EXPECT_LE(r.box.right, 994);
  }
  EXPECT_FALSE(Drawn(0));
  EXPECT_TRUE(Drawn(59));

  h.state.FindSpace(space)->tabs.resize(3);
  h.input.scroll = {};
  h.Paint();
  EXPECT_FALSE(h.Has(HitKind::HitBarScrollBack, 0)) << "no arrows while every tab fits";
  EXPECT_EQ(h.Region(HitKind::HitTab, tabs[0]).box.left, 415);
}

}  // namespace
}  // namespace zelm
