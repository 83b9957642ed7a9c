// Reaching tabs from the keyboard and the mouse: the tab keys and their
// order, reopening closed tabs, the middle click, the wheel, dropping a
// dragged tab on the chrome, choosing a split pane, and the menu entries
// that make, rename, delete and move spaces and folders. Every structural
// change asks for a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/shell_commands.h"
#include "app/shell_geometry.h"
#include "app/space_editor.h"
#include "app_test_support.h"

namespace zelm {
namespace {

struct Content : ShellContent {
  std::vector<LifecycleActions> applied;
  int saves = 0;
  void SetContentRect(const Rect&) override {}
  void ApplyLifecycle(const LifecycleActions& actions) override { applied.push_back(actions); }
  void LayoutPages() override {}
  bool HasWebViews() const override { return true; }
  void GoBack(TabId) override {}
  void GoForward(TabId) override {}
  void Reload(TabId) override {}
  bool StopLoading(TabId) override { return false; }
  void StructureChanged() override { ++saves; }
  bool CloseThroughPage(TabId) override { return false; }  // closes at once
};

struct Actions : CommandActions {
  std::vector<std::u16string> questions;
  bool answer = true;
  void OpenPrivateWindow() override {}
  void OpenVaultManager() override {}
  void ToggleTheme() override {}
  void ToggleFullscreen() override {}
  void LockVault() override {}
  void ChangeSettings(const AppSettings&) override {}
  bool Confirm(const std::u16string& question) override {
    questions.push_back(question);
    return answer;
  }
  bool RunPageCommand(ShellCommand, TabId) override { return false; }
  bool QueueCloseAfter(TabId) override { return false; }  // no page here is asked first
};

TEST(TabShortcutsTest, TabKeysMapToTheirCommands) {
  using K = ShortcutKey;
  using C = ShellCommand;
  struct Row {
    K key;
    KeyModifiers mods;
    C expected;
  } rows[] = {
      {K::Tab, {true, false, false}, C::NextTab},
      {K::Tab, {true, true, false}, C::PreviousTab},
      {K::PageDown, {true, false, false}, C::NextTab},
      {K::PageUp, {true, false, false}, C::PreviousTab},
      {K::PageDown, {true, true, false}, C::None},
      {K::Tab, {false, false, false}, C::None},
      {K::Tab, {true, false, true}, C::None},
      {K::Digit1, {true, false, false}, C::GoToTab1},
      {K::Digit5, {true, false, false}, C::GoToTab5},
      {K::Digit8, {true, false, false}, C::GoToTab8},
      {K::Digit9, {true, false, false}, C::GoToLastTab},
      {K::Digit3, {false, false, false}, C::None},
      {K::T, {true, true, false}, C::ReopenClosedTab},
      {K::T, {true, false, false}, C::NewTabCommandBar},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ShortcutCommand(row.key, row.mods), row.expected)
        << static_cast<int>(row.key) << " ctrl " << row.mods.ctrl << " shift " << row.mods.shift;
  }
}

// A space listing: pinned P1 P2, folder "Open" (open) with O1, folder
// "Shut" (closed) with S1, then loose L1 L2 L3.
class TabOrderTest : public ::testing::Test {
 public:  // the table below names the tabs through member pointers
  TabOrderTest() {
    space = state.AddSpace(u"S");
    const std::uint64_t open = state.AddFolder(space, u"Open");
    const std::uint64_t shut = state.AddFolder(space, u"Shut");
    l1 = state.AddTab(space, u"L1", u"", false);
    p1 = state.AddTab(space, u"P1", u"", true);
    s1 = state.AddTab(space, u"S1", u"", false, shut);
    o1 = state.AddTab(space, u"O1", u"", false, open);
    l2 = state.AddTab(space, u"L2", u"", false);
    p2 = state.AddTab(space, u"P2", u"", true);
    l3 = state.AddTab(space, u"L3", u"", false);
    state.ToggleFolderExpandedPinned(open);
  }
  Space& S() { return *state.FindSpace(space); }

  BrowserState state;
  std::uint64_t space = 0;
  TabId l1 = 0, p1 = 0, s1 = 0, o1 = 0, l2 = 0, p2 = 0, l3 = 0;
};

TEST_F(TabOrderTest, KeyboardFollowsTheListedOrderPinnedFirstSkippingClosedFoldersAndWraps) {
  EXPECT_EQ(ListedTabOrder(S()), (std::vector<TabId>{p1, p2, o1, l1, l2, l3}));
  struct Row {
    TabId TabOrderTest::*from;
    int step;
    TabId TabOrderTest::*expected;
  } rows[] = {
      {&TabOrderTest::p1, 1, &TabOrderTest::p2},  {&TabOrderTest::p2, 1, &TabOrderTest::o1},
      {&TabOrderTest::o1, 1, &TabOrderTest::l1},  {&TabOrderTest::l3, 1, &TabOrderTest::p1},
      {&TabOrderTest::p1, -1, &TabOrderTest::l3}, {&TabOrderTest::l1, -1, &TabOrderTest::o1},
      // A tab the list does not show (its folder is closed) starts from the ends.
      {&TabOrderTest::s1, 1, &TabOrderTest::p1},  {&TabOrderTest::s1, -1, &TabOrderTest::l3},
  };
  for (const Row& row : rows) {
    S().activeTabId = this->*row.from;
    EXPECT_EQ(TabStepFrom(S(), row.step), this->*row.expected)
        << "from " << this->*row.from << " step " << row.step;
  }
  const TabId positions[] = {0, p1, p2, o1, l1, l2, l3, 0, 0, l3};
  for (int n = 0; n <= 9; ++n) EXPECT_EQ(TabAtPosition(S(), n), positions[n]) << "position " << n;
}

TEST_F(TabOrderTest, ASplitIsListedTogetherWhereItsGroupStands) {
  state.ActivateTab(l1, 1);
  state.JoinTabsAsSplit({l3, p1}, 2);
  EXPECT_EQ(ListedTabOrder(S()), (std::vector<TabId>{p2, o1, l3, p1, l1, l2}));
  S().activeTabId = l3;  // the left pane was chosen
  EXPECT_EQ(TabStepFrom(S(), 1), p1) << "on to the other pane";
  EXPECT_EQ(TabStepFrom(S(), 2), l1);
}

TEST_F(TabOrderTest, EmptySpaceHasNoTabToGoTo) {
  const std::uint64_t empty = state.AddSpace(u"E");
  EXPECT_EQ(TabStepFrom(*state.FindSpace(empty), 1), 0u);
  EXPECT_EQ(TabAtPosition(*state.FindSpace(empty), 9), 0u);
}

class TabCommandsTest : public ::testing::Test {
 protected:
  TabCommandsTest()
      : shell(state, settings, window, content, [this] { return now; }),
        commands(shell, state, window, content, actions, false, [this] { return now; }) {
    work = state.AddSpace(u"Trabalho");
    home = state.AddSpace(u"Casa");
    folder = state.AddFolder(work, u"Leitura");
    a = state.AddTab(work, u"A", u"https://a.example/", false);
    b = state.AddTab(work, u"B", u"https://b.example/", false);
    c = state.AddTab(work, u"C", u"https://c.example/", false);
    h = state.AddTab(home, u"H", u"https://h.example/", false);
    state.ActivateTab(a, 1);
  }
  TabId Shown() { return state.ActiveSpace()->activeTabId.value_or(0); }
  void Key(ShortcutKey key, bool shift = false) { commands.OnKey(key, {true, shift, false}); }
  void Region(HitKind kind, std::uint64_t id, RectF box) {
    shell.State().hitRegions.push_back({box.left, box.top, box.right, box.bottom, kind, id});
  }

  BrowserState state;
  AppSettings settings;
  apptest::FakeShellWindow window;
  Content content;
  Actions actions;
  SteadyNanos now = 100;
  Shell shell;
  ShellCommands commands;
  std::uint64_t work = 0, home = 0, folder = 0;
  TabId a = 0, b = 0, c = 0, h = 0;
};

TEST_F(TabCommandsTest, TabKeysActivateTabsOfTheShownSpace) {
  Key(ShortcutKey::Tab);
  EXPECT_EQ(Shown(), b);
  EXPECT_EQ(content.applied.back().wake, std::vector<TabId>{b});
  Key(ShortcutKey::Digit9);
  EXPECT_EQ(Shown(), c);
  Key(ShortcutKey::PageDown);
  EXPECT_EQ(Shown(), a) << "wraps to the first";
  Key(ShortcutKey::Tab, true);
  EXPECT_EQ(Shown(), c);
  const std::size_t applied = content.applied.size();
  Key(ShortcutKey::Digit3);
  EXPECT_EQ(content.applied.size(), applied) << "the shown tab is not activated again";
  EXPECT_EQ(content.saves, 0) << "switching tabs changes nothing the file keeps";
}

TEST_F(TabCommandsTest, ClosingAndReopeningPutsTheTabBackInPlaceAndSavesBothTimes) {
  state.ActivateTab(b, 2);
  Key(ShortcutKey::W);
  EXPECT_EQ(state.FindTab(b), nullptr);
  EXPECT_EQ(content.saves, 1);
  Key(ShortcutKey::T, true);
  const Space& space = *state.FindSpace(work);
  ASSERT_EQ(space.tabs.size(), 3u);
  EXPECT_EQ(space.tabs[1].title, u"B");
  EXPECT_EQ(Shown(), space.tabs[1].id);
  EXPECT_EQ(content.saves, 2);
  Key(ShortcutKey::T, true);
  EXPECT_EQ(content.saves, 2) << "nothing to reopen, nothing saved";
}

TEST_F(TabCommandsTest, MiddleClickOnARowClosesThatTabAndCanBeReopened) {
  Region(HitKind::HitTabClose, c, {200, 100, 220, 130});
  Region(HitKind::HitTab, c, {10, 100, 220, 130});
  shell.State().selection = {c, b};
  shell.OnMiddlePress({50, 110});
  EXPECT_EQ(state.FindTab(c), nullptr);
  EXPECT_EQ(shell.State().selection, std::vector<TabId>{b});
  EXPECT_EQ(content.saves, 1);
  shell.OnMiddlePress({50, 300});
  EXPECT_EQ(content.saves, 1) << "a middle click elsewhere does nothing";
  Key(ShortcutKey::T, true);
  EXPECT_EQ(state.FindSpace(work)->tabs.back().title, u"C");
}

TEST_F(TabCommandsTest, TheWheelScrollsTheListUnderTheCursorWithinItsContent) {
  ScrollAreas areas;
  areas.list = {{0, 108, 244, 708}, 1888, 0, true};
  areas.bar = {};
  shell.OnPainted(areas);
  shell.OnWheel({100, 300}, 0, 120);
  EXPECT_EQ(shell.State().scroll.list, 120);
  shell.OnWheel({100, 300}, 0, 5000);
  EXPECT_EQ(shell.State().scroll.list, 1288) << "clamped to the content";
  const int invalidations = window.invalidations;
  shell.OnWheel({100, 300}, 0, 40);
  EXPECT_EQ(window.invalidations, invalidations) << "nothing moved, nothing redrawn";
  shell.OnWheel({600, 300}, 0, -100);
  EXPECT_EQ(shell.State().scroll.list, 1288) << "over the page the wheel is the page's";
  shell.OnWheel({100, 300}, -300, 0);
  EXPECT_EQ(shell.State().scroll.list, 988) << "a sideways swipe scrolls a list that has no other way";
}

TEST_F(TabCommandsTest, TheBarScrollsSidewaysByWheelAndArrows) {
  settings.tabBarPosition = TabBarPosition::Top;
  ScrollAreas areas;
  areas.bar = {{290, 7, 1018, 35}, 7735, 0, false};
  shell.OnPainted(areas);
  shell.OnWheel({600, 20}, 0, 100);
  EXPECT_EQ(shell.State().scroll.bar, 100);
  shell.OnWheel({600, 40}, 30, 100);
  EXPECT_EQ(shell.State().scroll.bar, 130) << "a sideways swipe wins over the wheel";
  Region(HitKind::HitBarScrollForward, 0, {1022, 7, 1044, 35});
  Region(HitKind::HitBarScrollBack, 0, {264, 7, 286, 35});
  shell.State().scrollAreas.bar.offset = shell.State().scroll.bar;
  shell.OnLeftPress({1030, 20}, {});
  EXPECT_EQ(shell.State().scroll.bar, 130 + 728 * 0.75f);
  shell.State().scrollAreas.bar.offset = shell.State().scroll.bar;
  shell.OnLeftPress({270, 20}, {});
  shell.State().scrollAreas.bar.offset = shell.State().scroll.bar;
  shell.OnLeftPress({270, 20}, {});
  EXPECT_EQ(shell.State().scroll.bar, 0);
}

TEST_F(TabCommandsTest, TheActiveTabIsRevealedOnceAfterItChanges) {
  EXPECT_EQ(shell.ScrollRequest().reveal, a);
  shell.OnPainted({});
  EXPECT_EQ(shell.ScrollRequest().reveal, a) << "the chrome was hidden: not shown yet";
  ScrollAreas drawn;
  drawn.list = {{0, 108, 244, 708}, 100, 0, true};
  shell.OnPainted(drawn);
  EXPECT_EQ(shell.ScrollRequest().reveal, 0u) << "after a paint showed it, the user may scroll away";
  Key(ShortcutKey::Tab);
  EXPECT_EQ(shell.ScrollRequest().reveal, b);
}

TEST_F(TabCommandsTest, DroppingADraggedRowOnTheChromeMovesTheTab) {
  Region(HitKind::HitSpace, home, {10, 725, 60, 751});
  Region(HitKind::HitFolder, folder, {10, 108, 234, 136});
  Region(HitKind::HitTab, a, {10, 140, 234, 168});
  Region(HitKind::HitTab, b, {10, 171, 234, 199});
  Region(HitKind::HitTab, c, {10, 202, 234, 230});
  const auto drag = [&](Point from, Point to) {
    shell.OnLeftPress(from, {});
    shell.OnMouseMove({from.x, from.y + 20});
    shell.OnMouseMove(to);
    shell.OnLeftRelease();
  };
  drag({50, 215}, {50, 145});  // C onto the top half of A
  EXPECT_EQ(state.FindSpace(work)->tabs.front().id, c);
  EXPECT_EQ(content.saves, 1);
  drag({50, 185}, {50, 120});  // B onto the folder row
  EXPECT_EQ(state.FindTab(b)->folderId, folder);
  EXPECT_EQ(content.saves, 2);
  drag({50, 150}, {30, 740});  // the row at 140 (A) onto the chip of "Casa"
  EXPECT_EQ(state.FindSpace(home)->tabs.back().id, a);
  EXPECT_EQ(content.saves, 3);
  EXPECT_NE(Shown(), a);
}

TEST_F(TabCommandsTest, DraggingASpaceChipReordersTheSpaces) {
  Region(HitKind::HitSpace, work, {10, 725, 60, 751});
  Region(HitKind::HitSpace, home, {64, 725, 114, 751});
  shell.OnLeftPress({30, 740}, {});
  shell.OnMouseMove({50, 740});
  shell.OnMouseMove({90, 740});
  shell.OnLeftRelease();
  EXPECT_EQ(state.spaces.front().id, home);
  EXPECT_EQ(content.saves, 1);
  shell.OnLeftPress({90, 740}, {});  // a plain click switches and moves nothing
  shell.OnLeftRelease();
  EXPECT_EQ(state.activeSpaceId, home);
  EXPECT_EQ(state.spaces.front().id, home);
  EXPECT_EQ(content.saves, 1);
}

TEST_F(TabCommandsTest, APressInASplitPaneMakesItsTabTheActiveOne) {
  state.JoinTabsAsSplit({a, b}, 2);
  ASSERT_EQ(Shown(), a);
  // The content runs 244…1280: panes of (1036 − 10) / 2 = 513 with a 10-pixel gap.
  shell.OnContentPress({244 + 513 + 5, 300});
  EXPECT_EQ(Shown(), a) << "the gap between panes belongs to neither";
  shell.OnContentPress({244 + 523 + 1, 300});
  EXPECT_EQ(Shown(), b);
  shell.OnContentPress({250, 300});
  EXPECT_EQ(Shown(), a);
  EXPECT_TRUE(state.ActiveSpace()->split);
  EXPECT_EQ(content.saves, 0);
}

TEST(SplitPaneAtTest, PanesAcrossAndStacked) {
  const Rect content{0, 0, 1030, 600};  // two panes of 510 with a gap of 10
  struct Row {
    std::size_t n;
    bool stacked;
    int x, y;
    int expected;
  } rows[] = {
      {2, false, 0, 10, 0},   {2, false, 509, 10, 0}, {2, false, 510, 10, -1}, {2, false, 520, 10, 1},
      {2, false, 1029, 10, 1}, {3, false, 1029, 10, 2}, {2, true, 10, 294, 0}, {2, true, 10, 300, -1},
      {2, true, 10, 306, 1},
      {2, false, 1030, 10, -1}, {0, false, 10, 10, -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SplitPaneAt(content, row.n, row.stacked, row.x, row.y), row.expected)
        << row.n << (row.stacked ? " stacked " : " across ") << row.x << "," << row.y;
  }
}

TEST_F(TabCommandsTest, TheMenuOffersToMoveATabAndToEditWhatWasClicked) {
  Region(HitKind::HitTab, b, {10, 171, 234, 199});
  Region(HitKind::HitSpace, home, {64, 725, 114, 751});
  Region(HitKind::HitFolder, folder, {10, 108, 234, 136});
  const auto ids = [](const std::vector<MenuItem>& items) {
    std::vector<int> out;
    for (const MenuItem& item : items) out.push_back(item.id);
    return out;
  };
  const std::vector<MenuItem> onTab = OrganizeMenuItems(state, {b, 0, 0});
  ASSERT_EQ(onTab.front().text, u"Mover para\u2026");
  const std::vector<MenuItem>& moves = onTab.front().children;
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0], (MenuItem{kMenuMoveToSpace + 1, u"Casa", {}}));
  EXPECT_EQ(moves[2], (MenuItem{kMenuMoveToFolder, u"Pasta Leitura", {}}));
  EXPECT_EQ(ids(OrganizeMenuItems(state, {0, home, 0})),
            (std::vector<int>{kMenuRenameSpace, kMenuDeleteSpace, kMenuNewSpace, kMenuNewFolder}));
  EXPECT_EQ(ids(OrganizeMenuItems(state, {0, 0, folder})),
            (std::vector<int>{kMenuRenameFolder, kMenuDeleteFolder, kMenuNewSpace, kMenuNewFolder}));

  window.menuChoice = kMenuMoveToFolder;
  commands.OnRightPress({50, 180});
  EXPECT_EQ(state.FindTab(b)->folderId, folder);
  window.menuChoice = kMenuOutOfFolder;
  commands.OnRightPress({50, 180});
  EXPECT_FALSE(state.FindTab(b)->folderId);
  window.menuChoice = kMenuMoveToSpace + 1;
  commands.OnRightPress({50, 180});
  EXPECT_EQ(state.FindSpace(home)->tabs.back().id, b);
  EXPECT_EQ(content.saves, 3);
}

TEST_F(TabCommandsTest, ANewSpaceIsNamedInPlaceAndSavedAtEachStep) {
  window.menuChoice = kMenuNewSpace;
  commands.OnRightPress({600, 400});
  const Space& made = state.spaces.back();
  EXPECT_EQ(made.name, u"Novo espa\u00E7o");
  EXPECT_EQ(state.activeSpaceId, made.id);
  EXPECT_EQ(content.saves, 1);
  ASSERT_TRUE(window.editDone);
  EXPECT_EQ(window.editText, u"Novo espa\u00E7o");
  window.editDone(u"  Viagem ");
  EXPECT_EQ(made.name, u"Viagem");
  EXPECT_EQ(content.saves, 2);
  window.editDone(u"   ");
  EXPECT_EQ(made.name, u"Viagem") << "an empty name keeps the old one";
  EXPECT_EQ(content.saves, 2);
}

TEST_F(TabCommandsTest, RenamingEditsOverTheChipOrRowDrawnForIt) {
  Region(HitKind::HitSpace, home, {64, 725, 114, 751});
  Region(HitKind::HitFolder, folder, {10, 108, 234, 136});
  window.menuChoice = kMenuRenameSpace;
  commands.OnRightPress({80, 740});
  EXPECT_EQ(window.editRect, (Rect{64, 725, 224, 751})) << "a narrow chip's editor grows to 160";
  EXPECT_EQ(window.editText, u"Casa");
  window.editDone(u"Lar");
  EXPECT_EQ(state.FindSpace(home)->name, u"Lar");
  shell.State().hitRegions.front() = {108, 725, 202, 751, HitKind::HitSpace, home};
  commands.OnRightPress({150, 740});
  EXPECT_EQ(window.editRect, (Rect{80, 725, 240, 751})) << "it grows leftwards rather than over the page";
  window.editDone(u"Lar");

  window.menuChoice = kMenuRenameFolder;
  commands.OnRightPress({50, 120});
  EXPECT_EQ(window.editRect, (Rect{10, 108, 234, 136}));
  window.editDone(u"Artigos");
  EXPECT_EQ(state.FindSpace(work)->folders[0].name, u"Artigos");
  EXPECT_EQ(content.saves, 3);
}

TEST_F(TabCommandsTest, DeletingASpaceWithTabsAsksFirst) {
  Region(HitKind::HitSpace, home, {64, 725, 114, 751});
  window.menuChoice = kMenuDeleteSpace;
  actions.answer = false;
  commands.OnRightPress({80, 740});
  ASSERT_EQ(actions.questions.size(), 1u);
  EXPECT_EQ(actions.questions[0], u"Excluir o espa\u00E7o \u201CCasa\u201D e fechar suas 1 abas?");
  EXPECT_EQ(state.spaces.size(), 2u);
  EXPECT_EQ(content.saves, 0);

  actions.answer = true;
  commands.OnRightPress({80, 740});
  EXPECT_EQ(state.spaces.size(), 1u);
  EXPECT_EQ(content.saves, 1);

  const std::uint64_t empty = state.AddSpace(u"Vazio");
  Region(HitKind::HitSpace, empty, {120, 725, 170, 751});
  commands.OnRightPress({150, 740});
  EXPECT_EQ(actions.questions.size(), 2u) << "an empty space goes without a question";
  EXPECT_EQ(state.spaces.size(), 1u);
}

TEST_F(TabCommandsTest, FoldersAreMadeNamedAndDeletedFromTheMenu) {
  Region(HitKind::HitFolder, folder, {10, 108, 234, 136});
  state.MoveTabToFolder(c, folder);
  window.menuChoice = kMenuDeleteFolder;
  commands.OnRightPress({50, 120});
  EXPECT_TRUE(state.FindSpace(work)->folders.empty());
  EXPECT_EQ(state.FindSpace(work)->tabs.size(), 3u) << "its tab is still there";
  window.menuChoice = kMenuNewFolder;
  commands.OnRightPress({600, 400});
  ASSERT_EQ(state.FindSpace(work)->folders.size(), 1u);
  window.editDone(u"Compras");
  EXPECT_EQ(state.FindSpace(work)->folders[0].name, u"Compras");
  EXPECT_EQ(content.saves, 3);
}

}  // namespace
}  // namespace zelm
