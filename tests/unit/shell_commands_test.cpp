#include "app/shell_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"

namespace zelm {
namespace {

using apptest::FakeShellWindow;

TEST(ShortcutTest, ChecksRunInTheirOrder) {
  using K = ShortcutKey;
  using C = ShellCommand;
  const KeyModifiers none{}, ctrl{true, false, false}, ctrlShift{true, true, false}, alt{false, false, true},
      ctrlAlt{true, false, true}, all{true, true, true}, shift{false, true, false};
  struct Row {
    const char* name;
    K key;
    KeyModifiers mods;
    C expected;
  } rows[] = {
      {"Ctrl+T", K::T, ctrl, C::NewTabCommandBar},
      {"Ctrl+L", K::L, ctrl, C::AddressCommandBar},
      {"Ctrl+B", K::B, ctrl, C::ToggleSidebar},
      {"Ctrl+W", K::W, ctrl, C::CloseShownTab},
      {"Ctrl+R", K::R, ctrl, C::ReloadShownTab},
      {"Ctrl+Alt+T: Ctrl comes before Alt", K::T, ctrlAlt, C::NewTabCommandBar},
      {"Ctrl+Shift+T reopens a closed tab", K::T, ctrlShift, C::ReopenClosedTab},
      {"Ctrl+Shift+L does nothing", K::L, ctrlShift, C::None},
      {"Ctrl+Shift+W does nothing", K::W, ctrlShift, C::None},
      {"F5", K::F5, none, C::ReloadShownTab},
      {"Ctrl+F5", K::F5, ctrl, C::ReloadShownTab},
      {"Ctrl+Shift+Alt+F5", K::F5, all, C::ReloadShownTab},
      {"Ctrl+,", K::Comma, ctrl, C::OpenSettings},
      {"Ctrl+Shift+, does nothing", K::Comma, ctrlShift, C::None},
      {"Ctrl+Shift+N", K::N, ctrlShift, C::OpenPrivateWindow},
      {"Ctrl+Shift+K", K::K, ctrlShift, C::OpenVaultManager},
      {"Ctrl+Shift+D", K::D, ctrlShift, C::ToggleTheme},
      {"Ctrl+Shift+P", K::P, ctrlShift, C::TogglePinShownTab},
      {"Ctrl+N without Shift does nothing", K::N, ctrl, C::None},
      {"Ctrl+Q quits", K::Q, ctrl, C::Quit},
      {"Q alone does nothing", K::Q, none, C::None},
      {"Ctrl+Shift+Q does nothing", K::Q, ctrlShift, C::None},
      {"Shift+N does nothing", K::N, shift, C::None},
      {"Alt+Left", K::Left, alt, C::GoBack},
      {"Ctrl+Alt+Left: Alt is tested whatever Ctrl is", K::Left, ctrlAlt, C::GoBack},
      {"Ctrl+Shift+Alt+Right", K::Right, all, C::GoForward},
      {"Left alone does nothing", K::Left, none, C::None},
      {"Alt+T does nothing", K::T, alt, C::None},
      {"T alone does nothing", K::T, none, C::None},
      {"another key", K::Other, ctrl, C::None},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ShortcutCommand(row.key, row.mods), row.expected) << row.name;
  }
}

TEST(JoinListTest, TheClickedTabJoinsOnlyANonEmptySelection) {
  struct Row {
    const char* name;
    std::vector<TabId> selection;
    std::optional<TabId> clicked;
    std::vector<TabId> expected;
  } rows[] = {
      {"right click alone", {}, 7, {}},
      {"clicked tab already selected", {7}, 7, {7}},
      {"clicked tab appended", {3, 5}, 7, {3, 5, 7}},
      {"clicked tab not repeated", {3, 5}, 3, {3, 5}},
      {"no tab under the click", {3, 5}, std::nullopt, {3, 5}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(BuildJoinList(row.selection, row.clicked), row.expected) << row.name;
  }
}

std::vector<int> Ids(const std::vector<MenuItem>& items) {
  std::vector<int> ids;
  for (const auto& item : items) ids.push_back(item.id);
  return ids;
}

class TabMenuTest : public ::testing::Test {
 protected:
  TabMenuTest() {
    space = state.AddSpace(u"Personal");
    a = state.AddTab(space, u"A", u"https://a.example/", false);
    b = state.AddTab(space, u"B", u"https://b.example/", false);
    pinnedTab = state.AddTab(space, u"P", u"https://p.example/", true);
  }
  BrowserState state;
  std::uint64_t space = 0;
  TabId a = 0, b = 0, pinnedTab = 0;
};

TEST_F(TabMenuTest, ItemsAndSeparatorsForEachCondition) {
  EXPECT_EQ(Ids(BuildTabContextMenu(state, std::nullopt, 0, false)), (std::vector<int>{1003, 1008, 1007}));
  EXPECT_EQ(Ids(BuildTabContextMenu(state, std::nullopt, 0, true)), (std::vector<int>{1003, 1007}))
      << "a private window offers no vault";
  EXPECT_EQ(Ids(BuildTabContextMenu(state, a, 0, false)), (std::vector<int>{1001, 1009, 1002, 0, 1003, 1008, 1007}));
  EXPECT_EQ(Ids(BuildTabContextMenu(state, a, 1, false)), (std::vector<int>{1001, 1009, 1002, 0, 1003, 1008, 1007}))
      << "one tab is no join";

  state.JoinTabsAsSplit({a, b}, 1);
  EXPECT_EQ(Ids(BuildTabContextMenu(state, a, 3, false)),
            (std::vector<int>{1004, 0, 1005, 1006, 0, 1001, 1009, 1002, 0, 1003, 1008, 1007}));
}

TEST_F(TabMenuTest, TextsFollowTheTabAndTheSplit) {
  const auto text = [](const std::vector<MenuItem>& items, int id) {
    for (const auto& item : items) {
      if (item.id == id) return item.text;
    }
    return std::u16string(u"<missing>");
  };
  auto items = BuildTabContextMenu(state, a, 3, false);
  EXPECT_EQ(text(items, 1004), u"Juntar abas (3)");
  EXPECT_EQ(text(items, 1001), u"Fixar aba");
  EXPECT_EQ(text(items, 1002), u"Fechar aba");
  EXPECT_EQ(text(items, 1003), u"Descarregar todas as abas do espaco");
  EXPECT_EQ(text(items, 1008), u"Cofre de senhas (Ctrl+Shift+K)");
  EXPECT_EQ(text(items, 1007), u"Nova janela privada (Ctrl+Shift+N)");
  EXPECT_EQ(text(BuildTabContextMenu(state, pinnedTab, 0, false), 1001), u"Desafixar aba");
  EXPECT_EQ(text(items, 1009), u"Manter ativa");
  state.ToggleKeepActive(a);
  EXPECT_EQ(text(BuildTabContextMenu(state, a, 0, false), 1009), u"Deixar de manter ativa");
  EXPECT_EQ(text(BuildTabContextMenu(state, a, 12, false), 1004), u"Juntar abas (12)");

  state.JoinTabsAsSplit({a, b}, 1);
  items = BuildTabContextMenu(state, std::nullopt, 0, false);
  EXPECT_EQ(text(items, 1005), u"Splitview: mudar para Vertical");
  EXPECT_EQ(text(items, 1006), u"Desfazer Splitview");
  state.ToggleSplitOrientation();
  EXPECT_EQ(text(BuildTabContextMenu(state, std::nullopt, 0, false), 1005), u"Splitview: mudar para Horizontal");

  // A split of one tab offers no split commands.
  state.ActiveSpace()->split->tabIds = {a};
  EXPECT_EQ(Ids(BuildTabContextMenu(state, std::nullopt, 0, false)), (std::vector<int>{1003, 1008, 1007}));
}

struct RecordingContent : ShellContent {
  std::vector<LifecycleActions> applied;
  std::vector<std::string> calls;
  void SetContentRect(const Rect&) override {}
  void ApplyLifecycle(const LifecycleActions& actions) override { applied.push_back(actions); }
  void LayoutPages() override { calls.push_back("layout"); }
  bool HasWebViews() const override { return false; }
  void GoBack(TabId id) override { calls.push_back("back " + std::to_string(id)); }
  void GoForward(TabId id) override { calls.push_back("forward " + std::to_string(id)); }
  void Reload(TabId id) override { calls.push_back("reload " + std::to_string(id)); }
  bool StopLoading(TabId) override { return false; }
  void StructureChanged() override { calls.push_back("saved"); }
  bool CloseThroughPage(TabId) override { return false; }  // closes at once
};

struct RecordingActions : CommandActions {
  std::vector<std::string> calls;
  void OpenPrivateWindow() override { calls.push_back("private"); }
  void OpenVaultManager() override { calls.push_back("vault"); }
  void ToggleTheme() override { calls.push_back("theme"); }
  void ToggleFullscreen() override { calls.push_back("fullscreen"); }
  void LockVault() override { calls.push_back("lock"); }
  void ChangeSettings(const AppSettings& next) override { settings.push_back(next); }
  std::vector<AppSettings> settings;
  bool Confirm(const std::u16string& question) override {
    questions.push_back(question);
    return answer;
  }
  bool RunPageCommand(ShellCommand command, TabId tab) override {
    calls.push_back("page " + std::to_string(static_cast<int>(command)) + " " + std::to_string(tab));
    return pageCommandActs;
  }
  bool QueueCloseAfter(TabId) override { return false; }  // no page here is asked first
  std::vector<std::u16string> questions;
  bool answer = true;
  bool pageCommandActs = true;
};

class ShellCommandsTest : public ::testing::Test {
 protected:
  explicit ShellCommandsTest(bool isPrivate = false)
      : shell(state, settings, window, content, [] { return SteadyNanos{42}; }),
        commands(shell, state, window, content, actions, isPrivate, [] { return SteadyNanos{42}; }) {
    space = state.AddSpace(u"Personal");
    folder = state.AddFolder(space, u"Reading");
    a = state.AddTab(space, u"A", u"https://a.example/", false, folder);
    b = state.AddTab(space, u"B", u"https://b.example/", false);
    c = state.AddTab(space, u"C", u"https://c.example/", false);
    state.ActivateTab(a, 1);
    // Rows as the sidebar would have registered them, each with its close button first.
    float top = 100;
    for (TabId id : {a, b, c}) {
      shell.State().hitRegions.push_back({200, top, 220, top + 30, HitKind::HitTabClose, id});
      shell.State().hitRegions.push_back({10, top, 220, top + 30, HitKind::HitTab, id});
      top += 40;
    }
  }
  Point RowOf(TabId id) const { return {50, static_cast<int>(100 + 40 * (id - a)) + 15}; }

  BrowserState state;
  AppSettings settings;
  FakeShellWindow window;
  RecordingContent content;
  RecordingActions actions;
  Shell shell;
  ShellCommands commands;
  std::uint64_t space = 0, folder = 0;
  TabId a = 0, b = 0, c = 0;
};

TEST_F(ShellCommandsTest, ShortcutsActOnTheShownTab) {
  commands.OnKey(ShortcutKey::F5, {true, true, false});
  commands.OnKey(ShortcutKey::Left, {true, false, true});
  commands.OnKey(ShortcutKey::Right, {false, false, true});
  EXPECT_EQ(content.calls, (std::vector<std::string>{"reload " + std::to_string(a), "back " + std::to_string(a),
                                                     "forward " + std::to_string(a)}));
  commands.OnKey(ShortcutKey::P, {true, true, false});
  EXPECT_TRUE(state.FindTab(a)->pinned);
  EXPECT_FALSE(state.FindTab(a)->folderId) << "pinning takes the tab out of its folder";
  commands.OnKey(ShortcutKey::W, {true, false, false});
  EXPECT_EQ(state.FindTab(a), nullptr);
  EXPECT_EQ(content.applied.size(), 1u);
}

TEST_F(ShellCommandsTest, ShortcutsReachTheWindowAndTheApplication) {
  commands.OnKey(ShortcutKey::T, {true, false, false});
  commands.OnKey(ShortcutKey::L, {true, false, false});
  commands.OnKey(ShortcutKey::Comma, {true, false, false});
  EXPECT_EQ(window.calls, (std::vector<std::string>{"commandbar-new", "commandbar", "settings"}));
  commands.OnKey(ShortcutKey::N, {true, true, false});
  commands.OnKey(ShortcutKey::K, {true, true, false});
  commands.OnKey(ShortcutKey::D, {true, true, false});
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"private", "vault", "theme"}));
  commands.OnKey(ShortcutKey::B, {true, false, false});
  EXPECT_FALSE(settings.sidebarVisible);
}

TEST_F(ShellCommandsTest, TabCommandsDoNothingWithoutAShownTab) {
  state.CloseTab(a, 2);
  state.ActiveSpace()->activeTabId.reset();
  for (ShortcutKey key : {ShortcutKey::W, ShortcutKey::R, ShortcutKey::P}) {
    commands.OnKey(key, {true, key == ShortcutKey::P, false});
  }
  commands.OnKey(ShortcutKey::Left, {false, false, true});
  EXPECT_TRUE(content.calls.empty());
  EXPECT_EQ(state.ActiveSpace()->tabs.size(), 2u);
  EXPECT_FALSE(state.FindTab(b)->pinned);
}

TEST_F(ShellCommandsTest, JoinFromTheMenuSplitsTheSelectionAndTheClickedTab) {
  shell.State().selection = {a, b};
  window.menuChoice = kMenuJoinTabs;
  commands.OnRightPress(RowOf(c));
  ASSERT_EQ(window.menus.size(), 1u);
  EXPECT_EQ(window.menus[0].front().text, u"Juntar abas (3)");
  EXPECT_TRUE(shell.State().selection.empty());
  ASSERT_TRUE(state.ActiveSpace()->split);
  EXPECT_EQ(state.ActiveSpace()->split->tabIds, (std::vector<TabId>{a, b, c}));
  EXPECT_EQ(content.applied.size(), 1u);
}

TEST_F(ShellCommandsTest, TheCloseButtonOfARowIsNotTheTab) {
  commands.OnRightPress({210, 115});
  ASSERT_EQ(window.menus.size(), 1u);
  // Then the entries that make a space or a folder.
  EXPECT_EQ(Ids(window.menus[0]), (std::vector<int>{1003, 1008, 1007, 0, kMenuNewSpace, kMenuNewFolder}));
}

TEST_F(ShellCommandsTest, MenuCommandsOnTheClickedTabAndTheSpace) {
  window.menuChoice = kMenuTogglePin;
  commands.OnRightPress(RowOf(a));
  EXPECT_TRUE(state.FindTab(a)->pinned);
  EXPECT_FALSE(state.FindTab(a)->folderId);
  commands.OnRightPress(RowOf(a));
  EXPECT_FALSE(state.FindTab(a)->pinned);
  EXPECT_FALSE(state.FindTab(a)->folderId) << "unpinning does not put it back";

  // Kept active, then no longer; each change is saved with the session.
  window.menuChoice = kMenuToggleKeepActive;
  const auto saves = std::count(content.calls.begin(), content.calls.end(), "saved");
  commands.OnRightPress(RowOf(a));
  EXPECT_TRUE(state.FindTab(a)->keepActive);
  EXPECT_FALSE(state.FindTab(b)->keepActive);
  commands.OnRightPress(RowOf(a));
  EXPECT_FALSE(state.FindTab(a)->keepActive);
  EXPECT_EQ(std::count(content.calls.begin(), content.calls.end(), "saved"), saves + 2);

  window.menuChoice = kMenuCloseTab;
  commands.OnRightPress(RowOf(b));
  EXPECT_EQ(state.FindTab(b), nullptr);

  shell.State().selection = {c};
  window.menuChoice = kMenuUnloadSpace;
  commands.OnRightPress({600, 600});
  EXPECT_TRUE(shell.State().selection.empty());
  EXPECT_EQ(state.ActiveSpace()->tabs.size(), 2u);
  EXPECT_FALSE(state.ActiveSpace()->activeTabId);

  window.menuChoice = 0;  // dismissed
  const auto applied = content.applied.size();
  commands.OnRightPress(RowOf(a));
  EXPECT_EQ(content.applied.size(), applied);
  EXPECT_TRUE(actions.calls.empty());
}

TEST_F(ShellCommandsTest, SplitCommandsFlipAndUndo) {
  state.JoinTabsAsSplit({a, b}, 3);
  window.menuChoice = kMenuSplitOrientation;
  commands.OnRightPress({600, 600});
  EXPECT_EQ(state.ActiveSpace()->split->orientation, SplitOrientation::Vertical);
  EXPECT_EQ(content.calls, std::vector<std::string>{"layout"});

  window.menuChoice = kMenuUndoSplit;
  commands.OnRightPress({600, 600});
  EXPECT_FALSE(state.ActiveSpace()->split);
  ASSERT_TRUE(state.ActiveSpace()->activeTabId);

  window.menuChoice = kMenuPrivateWindow;
  commands.OnRightPress({600, 600});
  window.menuChoice = kMenuVault;
  commands.OnRightPress({600, 600});
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"private", "vault"}));
}

TEST_F(ShellCommandsTest, CommandsOfTheCommandBarActThroughTheApplicationAndTheWindow) {
  EXPECT_TRUE(commands.Run(ShellCommand::LockVault));
  EXPECT_EQ(actions.calls, std::vector<std::string>{"lock"});

  // Each switch hands on the whole record with its one change.
  struct Row {
    ShellCommand command;
    std::function<bool(const AppSettings&)> changed;
  } rows[] = {
      {ShellCommand::ToggleAdblock, [](const AppSettings& s) { return !s.adblockEnabled; }},
      {ShellCommand::ToggleUltraLight, [](const AppSettings& s) { return !s.ultraLightMode; }},
      {ShellCommand::TabBarRight, [](const AppSettings& s) { return s.tabBarPosition == TabBarPosition::Right; }},
      {ShellCommand::TabBarTop, [](const AppSettings& s) { return s.tabBarPosition == TabBarPosition::Top; }},
      {ShellCommand::TabBarBottom, [](const AppSettings& s) { return s.tabBarPosition == TabBarPosition::Bottom; }},
  };
  settings.sidebarWidth = 300;
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.command));
    actions.settings.clear();
    EXPECT_TRUE(commands.Run(row.command));
    ASSERT_EQ(actions.settings.size(), 1u);
    EXPECT_TRUE(row.changed(actions.settings[0]));
    EXPECT_EQ(actions.settings[0].sidebarWidth, 300) << "the rest as it was";
  }
  settings.tabBarPosition = TabBarPosition::Bottom;
  commands.Run(ShellCommand::TabBarLeft);
  EXPECT_EQ(actions.settings.back().tabBarPosition, TabBarPosition::Left);

  EXPECT_TRUE(commands.Run(ShellCommand::Quit));
  EXPECT_EQ(window.calls, std::vector<std::string>{"close"}) << "closed as its close button closes it";
}

TEST_F(ShellCommandsTest, SplitJoinsTheShownTabWithTheOneShownBeforeItAndUndoEndsIt) {
  state.ActivateTab(c, 5);
  state.ActivateTab(b, 9);  // c was shown last before b; a before that
  shell.State().selection = {a};
  EXPECT_TRUE(commands.Run(ShellCommand::SplitWithPreviousTab));
  ASSERT_TRUE(state.ActiveSplit());
  EXPECT_EQ(state.ActiveSplit()->tabIds, (std::vector<TabId>{b, c}));
  EXPECT_TRUE(shell.State().selection.empty());
  ASSERT_EQ(content.applied.size(), 1u);
  EXPECT_EQ(content.applied[0].wake, std::vector<TabId>{c});
  EXPECT_FALSE(commands.Run(ShellCommand::SplitWithPreviousTab)) << "already split";

  EXPECT_TRUE(commands.Run(ShellCommand::UndoSplit));
  EXPECT_FALSE(state.ActiveSplit());
  EXPECT_EQ(state.ActiveSpace()->activeTabId, b);
  EXPECT_FALSE(commands.Run(ShellCommand::UndoSplit)) << "nothing to undo";

  state.CloseTab(a, 10);
  state.CloseTab(c, 11);
  EXPECT_FALSE(commands.Run(ShellCommand::SplitWithPreviousTab)) << "no other tab";
  EXPECT_FALSE(state.ActiveSpace()->split);
}

class PrivateShellCommandsTest : public ShellCommandsTest {
 protected:
  PrivateShellCommandsTest() : ShellCommandsTest(true) {}
};

TEST_F(PrivateShellCommandsTest, NoVaultInAPrivateWindow) {
  commands.OnKey(ShortcutKey::K, {true, true, false});
  commands.OnRightPress(RowOf(a));
  ASSERT_EQ(window.menus.size(), 1u);
  EXPECT_EQ(Ids(window.menus[0]),
            (std::vector<int>{1001, 1009, 1002, 0, 1003, 1007, 0, kMenuMoveTo, kMenuNewSpace, kMenuNewFolder}));
  commands.OnKey(ShortcutKey::N, {true, true, false});
  EXPECT_FALSE(commands.Run(ShellCommand::LockVault));
  EXPECT_EQ(actions.calls, std::vector<std::string>{"private"});
}

}  // namespace
}  // namespace zelm
