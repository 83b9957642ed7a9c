// The compact sidebar: the icon column's geometry, its split group and
// tiles, the bottom limit and the single space chip that cycles spaces.
#include <gtest/gtest.h>

#include "ui/chrome_text.h"
#include "ui/text_formats.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::Box;
using uitest::ChromeHarness;
using uitest::Op;

class UiCompactSidebar : public ::testing::Test {
 protected:
  UiCompactSidebar() {
    h.settings.sidebarWidth = 64;  // S = 36 at x = 14
    space = h.state.AddSpace(u"Trabalho");
  }
  TabId Add(const char16_t* title, bool pinned = false) {
    return h.state.AddTab(space, title, u"https://example.com/", pinned);
  }

  ChromeHarness h;
  std::uint64_t space = 0;
  const ThemePalette& p = h.palette;
};

TEST_F(UiCompactSidebar, ColumnGeometry) {
  const TabId pinned = Add(u"pinned", true);
  const TabId loose = Add(u"loose");
  h.state.FindTab(loose)->state = TabState::Loaded;
  h.Paint();
  const float cell = 52.0f / 3;
  EXPECT_EQ(Box(h.Region(HitKind::HitMinimize)), (RectF{4, 6, 4 + cell, 24}));
  EXPECT_EQ(Box(h.Region(HitKind::HitClose)), (RectF{8 + 2 * cell, 6, 8 + 3 * cell, 24}));
  // The column has no caption: a grip under the buttons moves the window.
  EXPECT_EQ(Box(h.Region(HitKind::HitMoveWindow)), (RectF{4, 26, 60, 40}));
  EXPECT_EQ(Box(h.Region(HitKind::HitToggleSidebar)), (RectF{14, 44, 50, 74}));
  EXPECT_EQ(Box(h.Region(HitKind::HitNewTab)), (RectF{14, 78, 50, 108}));
  // Divider under the new-tab button, then the pinned tile, its divider, the loose tile.
  EXPECT_TRUE(h.canvas.Any(Op::Line, [](const uitest::Call& c) {
    return c.from == PointF{18, 114} && c.to == PointF{46, 114};
  }));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, pinned)), (RectF{14, 122, 50, 158}));
  EXPECT_TRUE(h.canvas.Any(Op::Line, [](const uitest::Call& c) { return c.from == PointF{18, 166}; }));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, loose)), (RectF{14, 174, 50, 210}));
  const auto* initial = h.canvas.Text(u"L");
  ASSERT_NE(initial, nullptr);
  EXPECT_EQ(initial->format, bodyBoldCenteredFormat);
  EXPECT_EQ(initial->rect, (RectF{14, 174, 50, 210}));
  EXPECT_TRUE(h.canvas.Any(Op::FillEllipse, [](const uitest::Call& c) {
    return c.from == PointF{44, 180} && c.radius == 2.3f;
  }));
  // Footer: line, chip, settings.
  EXPECT_TRUE(h.canvas.Any(Op::Line, [](const uitest::Call& c) { return c.from == PointF{18, 686}; }));
  EXPECT_EQ(Box(h.Region(HitKind::HitSettings)), (RectF{14, 726, 50, 754}));
}

TEST_F(UiCompactSidebar, SpaceChipCyclesToTheNextSpace) {
  const std::uint64_t second = h.state.AddSpace(u"casa");
  const std::uint64_t third = h.state.AddSpace(u"estudos");
  struct Case {
    const char* name;
    std::uint64_t active, target;
    std::u16string label;
  };
  const Case cases[] = {
      {"second active moves to third", second, third, u"C"},
      {"third active wraps to first", third, space, u"E"},
      {"first active moves to second", space, second, u"T"},
      {"unknown active goes to first", 777, space, u"S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.state.activeSpaceId = c.active;
    h.Paint();
    const auto chips = h.Regions(HitKind::HitSpace);
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_EQ(chips[0].id, c.target);
    EXPECT_EQ(Box(chips[0]), (RectF{14, 694, 50, 720}));
    const auto* label = h.canvas.Text(c.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->rect, (RectF{19, 694, 45, 720})) << "the chip inset by 5";
    EXPECT_EQ(label->color, p.accent);
  }
}

TEST_F(UiCompactSidebar, SettingsMovesUpWithoutSpaces) {
  ChromeHarness empty;
  empty.settings.sidebarWidth = 64;
  empty.Paint();
  EXPECT_TRUE(empty.Regions(HitKind::HitSpace).empty());
  EXPECT_EQ(Box(empty.Region(HitKind::HitSettings)), (RectF{14, 694, 50, 722}));
}

TEST_F(UiCompactSidebar, SplitGroupStacksInitialsAndTilesFollow) {
  const TabId a = Add(u"alpha"), b = Add(u"beta", true), c = Add(u"gamma");
  h.state.FindSpace(space)->split = SplitView{{b, a}, SplitOrientation::Horizontal};
  h.Paint();
  // The pinned member is not a pinned tile, so no pinned divider: group at 122.
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, b)), (RectF{14, 122, 50, 148}));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, a)), (RectF{14, 148, 50, 174}));
  const auto group = h.canvas.On({14, 122, 50, 174});
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0].radius, 9);
  EXPECT_EQ(group[1].color, p.accent);
  EXPECT_EQ(group[1].stroke, 1.4f);
  EXPECT_EQ(h.canvas.Text(u"B")->format, smallCenteredFormat);
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, c)), (RectF{14, 180, 50, 216}));
}

TEST_F(UiCompactSidebar, TilesStopAboveTheBottomLimit) {
  for (int i = 0; i < 30; ++i) Add(u"t");
  h.height = 400;  // limit 320: tiles at 122 + 42·k show while k <= 4
  h.Paint();
  const auto tiles = h.Regions(HitKind::HitTab);
  ASSERT_EQ(tiles.size(), 5u);
  EXPECT_EQ(tiles[3].box.bottom, 284);
  EXPECT_EQ(tiles.back().box.top, 290);
  EXPECT_EQ(tiles.back().box.bottom, 320) << "the tile the edge cuts is clickable only above it";
}

}  // namespace
}  // namespace zelm
