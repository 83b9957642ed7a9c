// Spaces, folders and tab moves the user makes, closed tabs coming back,
// and that every such change survives the session file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/browser_state.h"
#include "model/session_file.h"

namespace zelm {
namespace {

// Drives BrowserState through the edits a user makes to spaces, folders and tabs, and checks the
// result in memory and, in many of the tests, again after a round trip through the session text.
// Sample builds the starting model and the fixture inherits it, so tests use its spaces and tabs
// directly by name. SpaceNames and Titles flatten the model into lists, which lets one comparison
// check both content and order. Times are plain rising numbers passed to each call, so nothing
// here waits for a clock. Calls that change what is shown return LifecycleActions, whose wake and
// unload lists name the tabs affected.
std::vector<std::u16string> SpaceNames(const BrowserState& s) {
  std::vector<std::u16string> names;
  for (const Space& space : s.spaces) names.push_back(space.name);
  return names;
}

// Pinned tabs and tabs in folders are listed with the loose ones, in the order of `space.tabs`.
// Equal titles therefore prove the positions only; `pinned` and `folderId` need checks of their
// own.
std::vector<std::u16string> Titles(const Space& space) {
  std::vector<std::u16string> titles;
  for (const Tab& tab : space.tabs) titles.push_back(tab.title);
  return titles;
}

// What the session file keeps of the model, written and read back.
BrowserState Reloaded(const BrowserState& state) {
  AppSettings settings;
  BrowserState loaded;
  AppSettings loadedSettings;
  // An ASSERT macro would not compile in a function that returns a value. A failed load is
  // recorded as a failure and the caller goes on with whatever `loaded` then holds.
  EXPECT_TRUE(LoadSessionFromText(FormatSessionText(state, settings), loaded, loadedSettings, 0));
  return loaded;
}

// Two spaces: "Trabalho" (shown, showing Mail) with a pinned tab, a folder
// holding Docs and two loose tabs; "Casa" with one tab.
struct Sample {
  Sample() {
    // The order of these calls matters. "Trabalho" comes first, so tests reach it as `spaces[0]`
    // after a reload; the folder must exist before Docs, which is given its identifier. The tabs
    // of `work` end up as Pin, Docs, Mail, News, the order that the expected lists start from.
    work = state.AddSpace(u"Trabalho");
    home = state.AddSpace(u"Casa");
    reading = state.AddFolder(work, u"Leitura");
    pin = state.AddTab(work, u"Pin", u"https://pin.example/", true);
    docs = state.AddTab(work, u"Docs", u"https://docs.example/", false, reading);
    mail = state.AddTab(work, u"Mail", u"https://mail.example/", false);
    news = state.AddTab(work, u"News", u"https://news.example/", false);
    recipes = state.AddTab(home, u"Recipes", u"https://recipes.example/", false);
    // Mail is the one tab activated here, which is why the tests expect it alone in `unload` when
    // its space is deleted. The tests pass times from 20 on, later than this 10.
    state.ActivateTab(mail, 10);
  }

  BrowserState state;
  std::uint64_t work = 0, home = 0, reading = 0;
  TabId pin = 0, docs = 0, mail = 0, news = 0, recipes = 0;
};

// Each TEST_F body is a member of a class derived from this one, so protected inheritance is
// enough to reach `state` and the identifiers. The framework builds a new fixture for each test,
// so no test sees another's changes.
class SpacesTest : public ::testing::Test, protected Sample {};

TEST_F(SpacesTest, SpacesAreRenamedAndReorderedAndKeptThatWay) {
  EXPECT_FALSE(state.RenameSpace(work, u"")) << "a space always has a name";
  EXPECT_FALSE(state.RenameSpace(999, u"X"));
  EXPECT_TRUE(state.RenameSpace(work, u"Escrit\u00F3rio"));
  // The list goes from Escritório, Casa, Novo espaço to Novo espaço, Escritório, Casa with the
  // move to 0. Casa is then already last, so the move to 99 succeeds and leaves the order alone.
  // The comparison below also shows that the refused calls changed nothing.
  const std::uint64_t added = state.AddSpace(u"Novo espa\u00E7o");
  EXPECT_TRUE(state.MoveSpace(added, 0));
  EXPECT_TRUE(state.MoveSpace(home, 99)) << "past the end means last";
  EXPECT_FALSE(state.MoveSpace(999, 0));
  const std::vector<std::u16string> expected = {u"Novo espa\u00E7o", u"Escrit\u00F3rio", u"Casa"};
  EXPECT_EQ(SpaceNames(state), expected);
  EXPECT_EQ(SpaceNames(Reloaded(state)), expected);
}

TEST_F(SpacesTest, DeletingTheActiveSpaceShowsItsNeighbourAndReleasesItsTabs) {
  // The result is an optional: it is empty when the space may not be deleted, which differs from a
  // deletion that has no tab to wake or unload.
  const std::optional<LifecycleActions> actions = state.DeleteSpace(work, 20);
  ASSERT_TRUE(actions);
  EXPECT_EQ(state.activeSpaceId, home);
  EXPECT_EQ(actions->unload, std::vector<TabId>{mail}) << "the shown tab's web view goes with its space";
  EXPECT_EQ(SpaceNames(state), std::vector<std::u16string>{u"Casa"});
  EXPECT_EQ(state.FindTab(mail), nullptr);

  EXPECT_FALSE(state.DeleteSpace(home, 30)) << "the last space stays";
  EXPECT_EQ(state.spaces.size(), 1u);
  EXPECT_EQ(SpaceNames(Reloaded(state)), std::vector<std::u16string>{u"Casa"});
}

TEST_F(SpacesTest, DeletingTheLastSpaceOfTheListMovesToThePreviousOne) {
  // The new space is appended after Casa, so once it is shown and deleted there is no following
  // space to take its place and the one before it is chosen.
  const std::uint64_t third = state.AddSpace(u"Viagem");
  state.SwitchSpace(third, 20);
  ASSERT_TRUE(state.DeleteSpace(third, 30));
  EXPECT_EQ(state.activeSpaceId, home);
  ASSERT_TRUE(state.DeleteSpace(work, 40)) << "a space that is not shown goes without switching";
  EXPECT_EQ(state.activeSpaceId, home);
}

TEST_F(SpacesTest, FoldersAreRenamedAndDeletedWithoutLosingTheirTabs) {
  EXPECT_FALSE(state.RenameFolder(reading, u""));
  EXPECT_TRUE(state.RenameFolder(reading, u"Para ler"));
  // Read from the reloaded model, so this covers the saved name as well as the rename.
  EXPECT_EQ(Reloaded(state).spaces[0].folders[0].name, u"Para ler");

  EXPECT_TRUE(state.DeleteFolder(reading));
  // The first call removed the folder, so its identifier now names nothing and the second is
  // refused.
  EXPECT_FALSE(state.DeleteFolder(reading));
  const Space& space = *state.FindSpace(work);
  EXPECT_TRUE(space.folders.empty());
  EXPECT_EQ(Titles(space), (std::vector<std::u16string>{u"Pin", u"Docs", u"Mail", u"News"}));
  EXPECT_FALSE(state.FindTab(docs)->folderId) << "the folder's tab is now a loose tab";
  EXPECT_EQ(Titles(Reloaded(state).spaces[0]), Titles(space));
}

TEST_F(SpacesTest, TabsMoveIntoAndOutOfFoldersOfTheirOwnSpace) {
  EXPECT_TRUE(state.MoveTabToFolder(pin, reading));
  EXPECT_FALSE(state.FindTab(pin)->pinned) << "a pinned tab leaves the grid for the folder";
  EXPECT_EQ(state.FindTab(pin)->folderId, reading);
  EXPECT_FALSE(state.MoveTabToFolder(recipes, reading)) << "the folder is in another space";
  EXPECT_TRUE(state.MoveTabToFolder(docs, std::nullopt));
  EXPECT_FALSE(state.FindTab(docs)->folderId);

  const BrowserState loaded = Reloaded(state);
  const Space& space = loaded.spaces[0];
  // After the moves Pin is the only tab in a folder, so finding a folder on `tabs[0]` also shows
  // that Pin kept its first place.
  EXPECT_TRUE(space.tabs[0].folderId.has_value());
  EXPECT_FALSE(space.tabs[0].pinned);
  EXPECT_FALSE(space.tabs[1].folderId.has_value());
}

TEST_F(SpacesTest, AShownTabMovedToAnotherSpaceLeavesItsNeighbourShown) {
  const LifecycleActions actions = state.MoveTabToSpace(mail, home, 20);
  EXPECT_EQ(actions.unload, std::vector<TabId>{mail});
  EXPECT_EQ(actions.wake, std::vector<TabId>{news}) << "the next row takes the shown place";
  EXPECT_EQ(state.FindSpace(work)->activeTabId, news);
  const Tab& moved = *state.FindTab(mail);
  // The destination is not the shown space, so the tab arrives hidden and unloaded, at the end of
  // that space's list.
  EXPECT_FALSE(moved.visible);
  EXPECT_EQ(moved.state, TabState::Unloaded);
  EXPECT_EQ(Titles(*state.FindSpace(home)), (std::vector<std::u16string>{u"Recipes", u"Mail"}));
  EXPECT_TRUE(state.MoveTabToSpace(mail, home, 30).Empty()) << "already there";

  // A tab in a folder arrives as a loose tab: the folder belongs to the old space.
  state.MoveTabToSpace(docs, home, 40);
  EXPECT_FALSE(state.FindTab(docs)->folderId);
  EXPECT_EQ(Titles(Reloaded(state).spaces[1]), (std::vector<std::u16string>{u"Recipes", u"Mail", u"Docs"}));
}

TEST_F(SpacesTest, AMovedSplitMemberLeavesTheOtherMemberShownAlone) {
  // Mail comes before News in the tab list and so becomes the active pane. Taking News away leaves
  // one pane, too few for a split: the split is dropped, while Mail stays visible and only News is
  // unloaded.
  state.JoinTabsAsSplit({mail, news}, 20);
  const LifecycleActions actions = state.MoveTabToSpace(news, home, 30);
  EXPECT_EQ(actions.unload, std::vector<TabId>{news});
  EXPECT_FALSE(state.FindSpace(work)->split);
  EXPECT_EQ(state.FindSpace(work)->activeTabId, mail);
  EXPECT_TRUE(state.FindTab(mail)->visible);
}

TEST_F(SpacesTest, ReorderingATabPutsItBesideTheTargetInTheTargetsGroup) {
  struct Row {
    const char* name;
    // Pointers to members, not identifiers, because every row builds its own Sample and the
    // identifiers must be read from that one.
    TabId Sample::*moved;
    TabId Sample::*target;
    bool after;
    std::vector<std::u16string> order;
    bool pinned;
    bool inFolder;
  } rows[] = {
      {"loose before loose", &Sample::news, &Sample::mail, false,
       {u"Pin", u"Docs", u"News", u"Mail"}, false, false},
      {"loose after loose", &Sample::mail, &Sample::news, true,
       {u"Pin", u"Docs", u"News", u"Mail"}, false, false},
      {"loose onto a pinned tile", &Sample::news, &Sample::pin, true,
       {u"Pin", u"News", u"Docs", u"Mail"}, true, false},
      {"loose onto a folder's tab", &Sample::mail, &Sample::docs, false,
       {u"Pin", u"Mail", u"Docs", u"News"}, false, true},
      {"out of a folder onto a loose tab", &Sample::docs, &Sample::news, true,
       {u"Pin", u"Mail", u"News", u"Docs"}, false, false},
  };
  // The moved tab takes over the target's group as well as its place. For News put after Pin, the
  // list Pin, Docs, Mail, News becomes Pin, News, Docs, Mail, and News is pinned because Pin is.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sample fresh;
    BrowserState& s = fresh.state;
    ASSERT_TRUE(s.MoveTabNextTo(fresh.*row.moved, fresh.*row.target, row.after));
    EXPECT_EQ(Titles(*s.FindSpace(fresh.work)), row.order);
    const Tab& moved = *s.FindTab(fresh.*row.moved);
    EXPECT_EQ(moved.pinned, row.pinned);
    EXPECT_EQ(moved.folderId.has_value(), row.inFolder);
    EXPECT_EQ(Titles(Reloaded(s).spaces[0]), row.order);
  }
  // The rows worked on their own samples, so the fixture's model is still as built. A tab cannot
  // be its own target.
  EXPECT_FALSE(state.MoveTabNextTo(mail, mail, false));
  EXPECT_FALSE(state.MoveTabNextTo(mail, recipes, false)) << "reordering stays within a space";
}

TEST_F(SpacesTest, ClosedTabsComeBackNewestFirstAtTheirPlace) {
  // News is closed when Docs is already gone, so its place is the third of Pin, Mail, News.
  // Reopening in reverse order undoes the closings one by one, and each tab finds the list as it
  // left it.
  state.CloseTab(docs, 20);  // in the folder, second in the list
  state.CloseTab(news, 30);  // last
  ASSERT_EQ(state.closedTabs.size(), 2u);

  LifecycleActions actions = state.ReopenClosedTab(40);
  // This reference is used again after the second reopening, which relies on no space being added
  // or removed in between.
  const Space& space = *state.FindSpace(work);
  EXPECT_EQ(Titles(space), (std::vector<std::u16string>{u"Pin", u"Mail", u"News"}));
  EXPECT_EQ(space.activeTabId, space.tabs[2].id) << "the reopened tab is shown";
  EXPECT_EQ(actions.wake, std::vector<TabId>{space.tabs[2].id});
  EXPECT_NE(space.tabs[2].id, news) << "a reopened tab gets a new identifier";

  state.ReopenClosedTab(50);
  EXPECT_EQ(Titles(space), (std::vector<std::u16string>{u"Pin", u"Docs", u"Mail", u"News"}));
  EXPECT_EQ(space.tabs[1].folderId, reading) << "back in its folder";
  EXPECT_EQ(space.tabs[1].url, u"https://docs.example/");
  EXPECT_TRUE(state.ReopenClosedTab(60).Empty()) << "nothing left to reopen";
}

TEST_F(SpacesTest, AReopenedTabWhoseFolderOrSpaceIsGoneLandsWhereItCan) {
  state.CloseTab(docs, 20);
  state.DeleteFolder(reading);
  state.ReopenClosedTab(30);
  EXPECT_FALSE(state.FindSpace(work)->tabs[1].folderId) << "its folder is gone: a loose tab";

  state.CloseTab(mail, 40);
  state.SwitchSpace(home, 50);
  state.ReopenClosedTab(60);
  EXPECT_EQ(state.activeSpaceId, work) << "reopening goes back to the tab's space";
  EXPECT_EQ(state.FindTab(*state.FindSpace(work)->activeTabId)->title, u"Mail");

  // The reopened Mail has a new identifier, so `mail` no longer names it and the active tab is
  // used instead. That Mail is what returns below also shows that deleting the space did not put
  // its remaining tabs on top of the closed ones.
  state.CloseTab(*state.FindSpace(work)->activeTabId, 70);
  state.SwitchSpace(home, 80);
  state.DeleteSpace(work, 90);
  state.ReopenClosedTab(100);
  EXPECT_EQ(Titles(*state.FindSpace(home)), (std::vector<std::u16string>{u"Recipes", u"Mail"}))
      << "its space is gone: it opens in the shown one";
}

TEST_F(SpacesTest, OnlyTheLast25ClosedTabsAreRemembered) {
  for (int i = 0; i < 30; ++i) {
    const std::string n = std::to_string(i);
    // The title is the loop number, so it tells which closings are kept. Digits are ASCII, so
    // widening them one by one gives valid UTF-16.
    const TabId id = state.AddTab(home, std::u16string(n.begin(), n.end()), u"https://x.example/", false);
    state.SwitchSpace(home, 20);
    state.CloseTab(id, 30 + i);
  }
  ASSERT_EQ(state.closedTabs.size(), kClosedTabMemory);
  // Thirty closings with room for 25 drop titles 0 to 4. The front is the oldest entry and the
  // back the newest; both literals depend on kClosedTabMemory and change with it.
  EXPECT_EQ(state.closedTabs.front().title, u"5") << "the oldest five are forgotten";
  EXPECT_EQ(state.closedTabs.back().title, u"29");
}

TEST_F(SpacesTest, GoingToATabOfAnotherSpaceSwitchesAndOpensItsFolder) {
  state.SwitchSpace(home, 20);
  // Recipes is shown first so that the jump has a tab to unload in the space it leaves.
  state.ActivateTab(recipes, 25);
  const LifecycleActions actions = state.GoToTab(docs, 30);
  EXPECT_EQ(state.activeSpaceId, work);
  EXPECT_EQ(state.FindSpace(work)->activeTabId, docs);
  EXPECT_EQ(actions.wake, std::vector<TabId>{docs}) << "only the chosen tab wakes, not the space's last one";
  EXPECT_EQ(actions.unload, std::vector<TabId>{recipes});
  EXPECT_TRUE(state.FindSpace(work)->folders[0].expanded);
  EXPECT_TRUE(state.GoToTab(999, 40).Empty());
}

TEST_F(SpacesTest, ActivatingASplitMemberMakesItTheOneCommandsActOn) {
  state.JoinTabsAsSplit({mail, news}, 20);
  EXPECT_EQ(state.FindSpace(work)->activeTabId, mail);
  // Both members are already visible, so only `activeTabId` changes: there is nothing to wake or
  // unload, and the split remains.
  const LifecycleActions actions = state.ActivateTab(news, 30);
  EXPECT_TRUE(actions.Empty()) << "both panes stay as they are";
  EXPECT_EQ(state.FindSpace(work)->activeTabId, news);
  EXPECT_TRUE(state.FindSpace(work)->split);
}

}  // namespace
}  // namespace zelm
