// The full sidebar: geometry of its fixed items at either edge, the pinned
// grid, folders, split group, tab rows with their hover and selection
// states, the bottom limit and the space chips.
#include <gtest/gtest.h>

#include <string>

#include "ui/text_formats.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::Box;
using uitest::ChromeHarness;
using uitest::Op;

class UiSidebar : public ::testing::Test {
 protected:
  UiSidebar() { space = h.state.AddSpace(u"Trabalho"); }
  TabId Add(const char16_t* title, bool pinned = false, std::optional<std::uint64_t> folder = {}) {
    return h.state.AddTab(space, title, u"https://www.example.com/x", pinned, folder);
  }
  Tab& T(TabId id) { return *h.state.FindTab(id); }
  Space& S() { return *h.state.FindSpace(space); }

  ChromeHarness h;
  std::uint64_t space = 0;
  const ThemePalette& p = h.palette;
};

TEST_F(UiSidebar, FixedItemsAtLeftAndRight) {
  struct Case {
    TabBarPosition position;
    float sx, divider;
  };
  for (const Case c : {Case{TabBarPosition::Left, 0, 244}, Case{TabBarPosition::Right, 1036, 1036}}) {
    SCOPED_TRACE(static_cast<int>(c.position));
    h.settings.tabBarPosition = c.position;
    h.Paint();
    const float sx = c.sx;
    EXPECT_EQ(h.canvas.calls[0].op, Op::FillRect);
    EXPECT_EQ(h.canvas.calls[0].rect, (RectF{sx, 0, sx + 244, 760}));
    EXPECT_EQ(h.canvas.calls[1].from, (PointF{c.divider, 0}));
    EXPECT_EQ(h.canvas.calls[1].to, (PointF{c.divider, 760}));
    const struct {
      HitKind kind;
      RectF box;
    } items[] = {
        {HitKind::HitMinimize, {sx + 158, 6, sx + 182, 28}},
        {HitKind::HitMaximize, {sx + 184, 6, sx + 208, 28}},
        {HitKind::HitClose, {sx + 210, 6, sx + 234, 28}},
        {HitKind::HitBack, {sx + 10, 34, sx + 36, 60}},
        {HitKind::HitForward, {sx + 38, 34, sx + 64, 60}},
        {HitKind::HitReload, {sx + 66, 34, sx + 92, 60}},
        {HitKind::HitToggleSidebar, {sx + 208, 34, sx + 234, 60}},
        {HitKind::HitAddress, {sx + 10, 68, sx + 234, 98}},
        {HitKind::HitNewTab, {sx + 10, 110, sx + 234, 136}},
        {HitKind::HitSettings, {sx + 208, 725, sx + 234, 751}},
        {HitKind::HitSpace, {sx + 10, 725, sx + 72, 751}},  // as wide as "Trabalho" (46) and 16
        {HitKind::HitMoveWindow, {sx + 10, 6, sx + 154, 28}},
    };
    for (const auto& item : items) EXPECT_EQ(Box(h.Region(item.kind, item.kind == HitKind::HitSpace ? space : 0)), item.box);
    EXPECT_EQ(h.canvas.Text(u"Zelm")->rect, (RectF{sx + 10, 6, sx + 158, 28}));
    EXPECT_EQ(h.canvas.Text(u"Search or enter URL...")->rect, (RectF{sx + 20, 68, sx + 224, 98}));
    EXPECT_EQ(h.canvas.Text(u"Trabalho")->color, p.accent);
  }
}

TEST_F(UiSidebar, AddressFieldShowsTheHostAtRestAndTheWholeAddressWhenPointedAt) {
  const TabId a = h.state.AddTab(space, u"A", u"https://www.example.com/docs?q=1", false);
  S().activeTabId = a;
  h.Paint();
  ASSERT_NE(h.canvas.Text(u"example.com"), nullptr);
  EXPECT_EQ(h.canvas.Text(u"example.com")->rect, (RectF{20, 68, 224, 98}));
  EXPECT_EQ(h.canvas.Text(u"https://"), nullptr);
  EXPECT_EQ(h.Region(HitKind::HitAddress).tooltip,
            u"https://www.example.com/docs?q=1\nEndere\u00E7o ou pesquisa (Ctrl+L)");

  for (const bool editing : {false, true}) {
    SCOPED_TRACE(editing);
    h.input.hoverKind = editing ? HitKind::None : HitKind::HitAddress;
    h.input.addressEditing = editing;
    h.Paint();
    // "https://" (8 units of 5.75) muted, the host emphasised, the rest muted.
    const auto* scheme = h.canvas.Text(u"https://");
    const auto* host = h.canvas.Text(u"www.example.com");
    const auto* rest = h.canvas.Text(u"/docs?q=1");
    ASSERT_TRUE(scheme && host && rest);
    EXPECT_EQ(scheme->rect.left, 20);
    EXPECT_EQ(scheme->color, p.mutedText);
    EXPECT_EQ(host->rect.left, 66);
    EXPECT_EQ(host->color, p.text);
    EXPECT_EQ(host->format.weight, 600);
    EXPECT_EQ(rest->rect.left, 66 + 15 * 5.75f);
    EXPECT_EQ(rest->color, p.mutedText);
  }
  EXPECT_EQ(h.canvas.On({10, 68, 234, 98})[0].color, p.controlFill);
  h.input.hoverKind = HitKind::HitAddress;
  h.Paint();
  EXPECT_EQ(h.canvas.On({10, 68, 234, 98})[0].color, p.hoverFill);
}

TEST_F(UiSidebar, SevenPinnedTabsTakeThreeGridRows) {
  for (const char16_t* title : {u"Wikipedia", u"abc", u"c", u"d", u"e", u"f", u"g"}) Add(title, true);
  const TabId loose = Add(u"Loose");
  h.Paint();
  const auto tiles = h.Regions(HitKind::HitTab);
  ASSERT_EQ(tiles.size(), 8u);
  const float c = (244.0f - 32) / 3;
  EXPECT_EQ(Box(tiles[0]), (RectF{10, 108, 10 + c, 150}));
  EXPECT_EQ(Box(tiles[4]), (RectF{16 + c, 156, 16 + 2 * c, 198}));
  EXPECT_EQ(Box(tiles[6]), (RectF{10, 204, 10 + c, 246}));
  // The divider closes the grid; rows start ten pixels below it.
  bool divider = false;
  for (const auto& line : h.canvas.All(Op::Line))
    divider |= line.from == PointF{12, 258} && line.to == PointF{232, 258};
  EXPECT_TRUE(divider);
  EXPECT_EQ(Box(tiles[7]), (RectF{10, 268, 234, 296}));
  EXPECT_EQ(tiles[7].id, loose);
  EXPECT_NE(h.canvas.Text(u"Wikiped"), nullptr) << "labels keep seven units";
  EXPECT_EQ(h.canvas.Text(u"abc")->format, smallCenteredFormat);
}

TEST_F(UiSidebar, PinnedTileColoursFollowState) {
  const TabId a = Add(u"A", true), b = Add(u"B", true), c = Add(u"C", true);
  T(a).visible = true;
  T(a).state = TabState::Loaded;
  T(b).state = TabState::LightSleep;
  h.input.hoveredTabId = b;
  h.input.selection = {c};
  h.Paint();
  const auto tiles = h.Regions(HitKind::HitTab);
  const auto onA = h.canvas.On(Box(tiles[0]));
  const auto onB = h.canvas.On(Box(tiles[1]));
  const auto onC = h.canvas.On(Box(tiles[2]));
  ASSERT_EQ(onA.size(), 2u);
  EXPECT_EQ(onA[0].color, p.raisedFill);
  EXPECT_EQ(onA[1].color, p.border);
  EXPECT_EQ(h.canvas.Text(u"A")->color, p.accent);
  ASSERT_EQ(onB.size(), 1u);
  EXPECT_EQ(onB[0].color, p.hoverFill);
  EXPECT_EQ(h.canvas.Text(u"B")->color, p.text);
  ASSERT_EQ(onC.size(), 2u);
  EXPECT_EQ(onC[0].color, p.controlFill);
  EXPECT_EQ(onC[1].color, p.accent);
  EXPECT_EQ(onC[1].stroke, 1.5f);
  // Loaded: a filled dot; sleeping: a ring; unloaded: none.
  auto dotAt = [&](Op op, const HitRegion& tile) {
    return h.canvas.Any(op, [&](const uitest::Call& c) {
      return c.from == PointF{tile.box.right - 7, tile.box.top + 7} && c.radius == 2.5f && c.color == p.accent;
    });
  };
  EXPECT_TRUE(dotAt(Op::FillEllipse, tiles[0]));
  EXPECT_TRUE(dotAt(Op::OutlineEllipse, tiles[1]));
  EXPECT_FALSE(dotAt(Op::FillEllipse, tiles[2]) || dotAt(Op::OutlineEllipse, tiles[2]));
}

TEST_F(UiSidebar, TabRowStatesTable) {
  struct Case {
    const char* name;
    bool visible, selected, hovered;
    std::vector<std::pair<Color, float>> shapes;  // fill (stroke 0) then outline
    Color label;
    float labelRight;
  };
  const Case cases[] = {
      {"resting", false, false, false, {}, p.mutedText, 226},
      {"hovered", false, false, true, {{p.hoverFill, 0}}, p.mutedText, 208},
      {"selected", false, true, false, {{p.accentSoft, 0}, {p.accent, 1.5f}}, p.mutedText, 226},
      {"visible", true, false, false, {{p.raisedFill, 0}, {p.border, 1}}, p.text, 226},
      {"visible selected", true, true, false, {{p.raisedFill, 0}, {p.accent, 1.5f}}, p.text, 226},
      {"selected hovered", false, true, true, {{p.accentSoft, 0}, {p.accent, 1.5f}}, p.mutedText, 208},
  };
  const TabId t = Add(u"Row");
  T(t).state = TabState::LightSleep;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    T(t).visible = c.visible;
    h.input.selection = c.selected ? std::vector<TabId>{t} : std::vector<TabId>{};
    h.input.hoveredTabId = c.hovered ? t : 0;
    h.Paint();
    const RectF row{10, 108, 234, 136};
    EXPECT_EQ(Box(h.Region(HitKind::HitTab, t)), row);
    const auto shapes = h.canvas.On(row);
    ASSERT_EQ(shapes.size(), c.shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      EXPECT_EQ(shapes[i].color, c.shapes[i].first);
      EXPECT_EQ(shapes[i].stroke, c.shapes[i].second);
      EXPECT_EQ(shapes[i].radius, 7);
    }
    const auto* label = h.canvas.Text(u"\u2218 Row");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->rect, (RectF{18, 108, c.labelRight, 136}));
    EXPECT_EQ(label->color, c.label);
    EXPECT_EQ(h.Has(HitKind::HitTabClose, t), c.hovered);
  }
}

TEST_F(UiSidebar, CloseButtonOfAHoveredRowWinsTheHitTest) {
  const TabId t = Add(u"Row");
  h.input.hoveredTabId = t;
  h.input.hoverKind = HitKind::HitTabClose;
  h.input.hoverId = t;
  h.Paint();
  EXPECT_EQ(Box(h.Region(HitKind::HitTabClose, t)), (RectF{210, 111, 230, 133}));
  EXPECT_EQ(FindHitRegion(h.regions, 220, 122)->kind, HitKind::HitTabClose);
  EXPECT_EQ(FindHitRegion(h.regions, 100, 122)->kind, HitKind::HitTab);
  const auto* cross = h.canvas.Text(u"\u00D7");
  EXPECT_EQ(cross->color, p.danger);
  EXPECT_EQ(cross->format, bodyBoldCenteredFormat);
  h.input.hoverKind = HitKind::HitTab;
  h.Paint();
  EXPECT_EQ(h.canvas.Text(u"\u00D7")->color, p.mutedText);
}

TEST_F(UiSidebar, FoldersOpenCloseAndKeepOpen) {
  const std::uint64_t pinnedOpen = h.state.AddFolder(space, u"Docs");
  const std::uint64_t closed = h.state.AddFolder(space, u"Misc");
  h.state.ToggleFolderExpandedPinned(pinnedOpen);  // open through the pin only
  const TabId inDocs = Add(u"Inside", false, pinnedOpen);
  const TabId inMisc = Add(u"Hidden", false, closed);
  h.input.hoverKind = HitKind::HitFolderKeepOpen;
  h.input.hoverId = closed;
  h.Paint();
  // Docs at 108, its tab row at 138 indented by 12, Misc at 169.
  EXPECT_EQ(h.canvas.Text(u"v Docs")->rect, (RectF{18, 108, 206, 136}));
  EXPECT_EQ(Box(h.Region(HitKind::HitFolder, pinnedOpen)), (RectF{10, 108, 234, 136}));
  EXPECT_EQ(Box(h.Region(HitKind::HitFolderKeepOpen, pinnedOpen)), (RectF{210, 110, 232, 134}));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, inDocs)), (RectF{22, 138, 234, 166}));
  EXPECT_EQ(h.canvas.Text(u"  Inside")->rect.left, 30);
  EXPECT_EQ(h.canvas.Text(u"> Misc")->rect.top, 169);
  EXPECT_FALSE(h.Has(HitKind::HitTab, inMisc));
  // Both rows are filled: one because it is open, the other because it is hovered.
  EXPECT_EQ(h.canvas.On({10, 108, 234, 136})[0].color, p.hoverFill);
  EXPECT_EQ(h.canvas.On({10, 169, 234, 197})[0].color, p.hoverFill);
  // The keep-open dot: filled accent when pinned open, a muted ring otherwise.
  EXPECT_TRUE(h.canvas.Any(Op::FillEllipse, [&](const uitest::Call& c) {
    return c.from == PointF{221, 122} && c.radius == 3.5f && c.color == p.accent;
  }));
  EXPECT_TRUE(h.canvas.Any(Op::OutlineEllipse, [&](const uitest::Call& c) {
    return c.from == PointF{221, 183} && c.color == p.mutedText && c.stroke == 1.2f;
  }));
  // Small buttons come before their row in the list, so they win the hit test.
  EXPECT_EQ(FindHitRegion(h.regions, 221, 122)->kind, HitKind::HitFolderKeepOpen);
}

TEST_F(UiSidebar, SplitMembersAppearOnlyInTheSplitGroup) {
  const std::uint64_t folder = h.state.AddFolder(space, u"Docs");
  h.state.ToggleFolderExpanded(folder);
  const TabId pinned = Add(u"Pinned", true);
  const TabId inFolder = Add(u"Folder tab", false, folder);
  const TabId loose = Add(u"Loose");
  S().split = SplitView{{inFolder, pinned, 999}, SplitOrientation::Horizontal};
  S().activeTabId = inFolder;
  h.input.hoveredTabId = pinned;
  h.Paint();
  // Each member is registered once: in the group (folder row at 108, group at 138).
  const float s = 224.0f / 3;
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, inFolder)), (RectF{10, 138, 10 + s, 170}));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, pinned)), (RectF{10 + s, 138, 10 + 2 * s, 170}));
  EXPECT_FALSE(h.Has(HitKind::HitTab, 999)) << "a missing member leaves its segment empty";
  EXPECT_EQ(Box(h.Region(HitKind::HitTabClose, pinned)), (RectF{2 * s - 9, 142, 2 * s + 7, 166}));
  EXPECT_EQ(Box(h.Region(HitKind::HitTab, loose)), (RectF{10, 174, 234, 202}));
  EXPECT_EQ(h.canvas.Text(u"Folder tab")->color, p.accent) << "the shown tab";
  EXPECT_EQ(h.canvas.Text(u"Pinned")->rect, (RectF{16 + s, 138, 2 * s - 10, 170}));
  const auto group = h.canvas.On({10, 138, 234, 170});
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[1].color, p.accent);
  EXPECT_EQ(group[1].stroke, 1.35f);
}

TEST_F(UiSidebar, SpaceChipsKeepTheirNamesAsLongAsTheyCan) {
  // Names of 7 units are 40.25 wide, a chip 16 more; the row has 194.
  const float named = 7 * 5.75f + 16;
  struct Case {
    int spaces;
    std::vector<float> widths;
    const char16_t* firstLabel;  // the active space's, as drawn
  };
  const float share4 = (194 - 12 - named) / 3;
  const Case cases[] = {
      {3, {named, named, named}, u"espacoa"},  // all fit as they are
      // The active chip keeps its name, the others share the rest and end
      // with an ellipsis.
      {4, {named, share4, share4, share4}, u"espacoa"},
      // Too many even at 26: as many as fit, with initials.
      {8, {26, 26, 26, 26, 26, 26}, u"E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spaces);
    ChromeHarness local;
    for (int i = 0; i < c.spaces; ++i) local.state.AddSpace(u"espaco" + std::u16string(1, u'a' + i));
    local.Paint();
    const auto chips = local.Regions(HitKind::HitSpace);
    ASSERT_EQ(chips.size(), c.widths.size());
    float left = 10;
    for (std::size_t i = 0; i < chips.size(); ++i) {
      EXPECT_NEAR(chips[i].box.left, left, 1e-3);
      EXPECT_NEAR(chips[i].box.right - chips[i].box.left, c.widths[i], 1e-3);
      EXPECT_EQ(chips[i].tooltip, u"espaco" + std::u16string(1, u'a' + static_cast<char16_t>(i)));
      left += c.widths[i] + 4;
    }
    const auto* first = local.canvas.Text(c.firstLabel);
    ASSERT_NE(first, nullptr);
    const RectF chip = Box(chips[0]);
    EXPECT_EQ(first->rect, (RectF{chip.left + 5, chip.top, chip.right - 5, chip.bottom}));
    EXPECT_EQ(first->color, local.palette.accent);
  }
  // A long active name gives up width before the others fall to initials.
  ChromeHarness longActive;
  longActive.state.AddSpace(u"Trabalho de pesquisa com um nome bem comprido");
  for (const char16_t* name : {u"Casa", u"M\u00FAsica", u"Estudos"}) longActive.state.AddSpace(name);
  longActive.Paint();
  const auto chips = longActive.Regions(HitKind::HitSpace);
  ASSERT_EQ(chips.size(), 4u);
  for (std::size_t i = 1; i < chips.size(); ++i) EXPECT_GE(chips[i].box.Width(), 34.0f) << i;
  EXPECT_NEAR(chips[0].box.Width(), 194 - 12 - 3 * 34, 1e-3) << "half the row would leave 28 a chip";
  for (const char16_t* initial : {u"C", u"M", u"E", u"T"}) {
    EXPECT_FALSE(longActive.canvas.Any(Op::Text, [&](const auto& call) { return call.text == initial; }))
        << static_cast<int>(initial[0]);
  }
  EXPECT_NE(longActive.canvas.Text(u"Casa"), nullptr);
  EXPECT_NE(longActive.canvas.Text(u"M\u00FAs\u2026"), nullptr);
  // A shared chip ends its name with an ellipsis rather than an initial.
  ChromeHarness four;
  for (int i = 0; i < 4; ++i) four.state.AddSpace(u"espaco" + std::u16string(1, u'a' + i));
  four.Paint();
  EXPECT_FALSE(four.canvas.Any(Op::Text, [](const auto& call) { return call.text == u"E"; }));
  EXPECT_TRUE(four.canvas.Any(Op::Text, [](const auto& call) { return call.text.ends_with(u"\u2026"); }));
}

TEST_F(UiSidebar, RowsStopAtTheBottomLimit) {
  std::vector<TabId> ids;
  for (int i = 0; i < 40; ++i) ids.push_back(Add(u"Tab"));
  h.height = 400;  // the list ends at 348: rows at 108 + 31·k show while k <= 7
  h.Paint();
  const auto rows = h.Regions(HitKind::HitTab);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[6].box.bottom, 322);
  EXPECT_EQ(Box(rows.back()), (RectF{10, 325, 234, 348})) << "a row the edge cuts is clickable only above it";
  EXPECT_EQ(h.Regions(HitKind::HitNewTab).size(), 0u) << "the new-tab row is further down the list";
  EXPECT_EQ(h.Regions(HitKind::HitSettings).size(), 1u);
}

TEST_F(UiSidebar, LongTitleEndsWithAnEllipsis) {
  Add(u"An extraordinarily long page title that cannot fit in the row");
  h.Paint();
  const auto texts = h.canvas.All(Op::Text);
  bool trimmed = false;
  for (const auto& t : texts) {
    if (t.text.rfind(u"  An extra", 0) == 0) {
      trimmed = t.text.back() == u'\u2026';
      EXPECT_LE(h.canvas.MeasureText(t.text, t.format), t.rect.Width());
    }
  }
  EXPECT_TRUE(trimmed);
}

TEST_F(UiSidebar, WithoutAnActiveSpaceOnlyTheFrameIsDrawn) {
  const TabId t = Add(u"A");
  h.state.activeSpaceId = 12345;
  h.Paint();
  EXPECT_FALSE(h.Has(HitKind::HitTab, t));
  EXPECT_TRUE(h.Regions(HitKind::HitNewTab).empty());
  EXPECT_NE(h.canvas.Text(u"Search or enter URL..."), nullptr);
  EXPECT_EQ(h.Regions(HitKind::HitSettings).size(), 1u);
  EXPECT_EQ(h.Regions(HitKind::HitSpace).size(), 1u);
  EXPECT_EQ(h.canvas.Text(u"Trabalho")->color, p.mutedText) << "no chip is the active one";
}

TEST_F(UiSidebar, ButtonHoverAndPeekingToggle) {
  h.settings.sidebarVisible = false;
  h.input.peeking = true;
  h.input.hoverKind = HitKind::HitClose;
  h.Paint();
  const auto close = h.canvas.On({210, 6, 234, 28});
  ASSERT_EQ(close.size(), 1u);
  EXPECT_EQ(close[0].color, p.danger);
  EXPECT_EQ(close[0].radius, 5);
  // The close glyph turns raisedFill on the danger fill; the toggle is active.
  const auto toggle = h.canvas.On({208, 34, 234, 60});
  ASSERT_EQ(toggle.size(), 1u);
  EXPECT_EQ(toggle[0].color, p.accentSoft);
  bool closeGlyph = false;
  for (const auto& line : h.canvas.All(Op::Line))
    closeGlyph |= line.from == PointF{218, 13} && line.color == p.raisedFill;
  EXPECT_TRUE(closeGlyph);
  // A region of a button's kind that carries an id is not that button.
  h.input.hoverKind = HitKind::HitSettings;
  h.input.hoverId = 5;
  h.Paint();
  EXPECT_TRUE(h.canvas.On({208, 725, 234, 751}).empty());
  h.input.hoverId = 0;
  h.Paint();
  EXPECT_EQ(h.canvas.On({208, 725, 234, 751})[0].color, p.hoverFill);
}

}  // namespace
}  // namespace zelm
