// Which tabs are shown: showing tabs, switching spaces, activating a tab and
// unloading a whole space.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/browser_state.h"
#include "model_test_support.h"

namespace zelm {
namespace {

using modeltest::ExpectWokenTabsShown;
using modeltest::kNoSuchId;
using modeltest::kSecond;
using modeltest::Snapshot;
using modeltest::TwoSpaces;

constexpr SteadyNanos t0 = 1000 * kSecond;
constexpr SteadyNanos t1 = 1010 * kSecond;
constexpr SteadyNanos t2 = 1020 * kSecond;
constexpr SteadyNanos t3 = 1030 * kSecond;

// ---- ShowTabs ----

TEST(ModelShowTabs, EmptyListOrNoActiveSpaceChangesNothing) {
  TwoSpaces f;
  f.m.ActivateTab(f.a, t0);
  const std::string before = Snapshot(f.m);
  EXPECT_TRUE(f.m.ShowTabs({}, t1).Empty());
  EXPECT_EQ(Snapshot(f.m), before);

  BrowserState empty;
  EXPECT_TRUE(empty.ShowTabs({1, 2}, t1).Empty());
  EXPECT_EQ(empty.nextId, 1u);
}

TEST(ModelShowTabs, WakesInTabOrderAndTheEarliestTabBecomesActive) {
  TwoSpaces f;
  const auto actions = f.m.ShowTabs(f.Ids("ca"), t0);
  EXPECT_EQ(f.L(actions.wake), "ac");
  EXPECT_TRUE(actions.lightSleep.empty());
  EXPECT_TRUE(actions.unload.empty());
  EXPECT_EQ(f.ActiveL(f.Active()), 'a');
  EXPECT_EQ(f.VisibleL(), "ac");
  ExpectWokenTabsShown(f.m, actions, t0);
}

TEST(ModelShowTabs, HidingATabStartsItsIdleClockAndKeepsItsState) {
  TwoSpaces f;
  f.m.ShowTabs(f.Ids("ab"), t0);
  const auto actions = f.m.ShowTabs(f.Ids("bc"), t1);
  // b was already loaded and shown: only its clock is refreshed, it is not woken.
  EXPECT_EQ(f.L(actions.wake), "c");
  EXPECT_EQ(f.VisibleL(), "bc");
  EXPECT_EQ(f.T('b').lastActive, t1);
  EXPECT_FALSE(f.T('a').visible);
  EXPECT_EQ(f.T('a').state, TabState::Loaded);
  EXPECT_EQ(f.T('a').lastActive, t1);
  EXPECT_EQ(f.ActiveL(f.Active()), 'b');
  // Untouched tab keeps its clock.
  EXPECT_EQ(f.T('d').lastActive, 0);
}

TEST(ModelShowTabs, HiddenLoadedOrSleepingTabsAreWokenAgain) {
  TwoSpaces f;
  f.m.ShowTabs(f.Ids("ab"), t0);
  f.m.ShowTabs(f.Ids("c"), t1);
  f.T('b').state = TabState::LightSleep;
  const auto actions = f.m.ShowTabs(f.Ids("ab"), t2);
  EXPECT_EQ(f.L(actions.wake), "ab");
  ExpectWokenTabsShown(f.m, actions, t2);
  EXPECT_FALSE(f.T('c').visible);
}

TEST(ModelShowTabs, ActiveTabMovesToAnAlreadyShownTabWhenOnlyItStays) {
  // Narrowing [a, b] to [b]: b was shown already and is not woken, but it is
  // the one the space shows now, so it must become the active tab.
  TwoSpaces f;
  f.m.ShowTabs(f.Ids("ab"), t0);
  const auto actions = f.m.ShowTabs(f.Ids("b"), t1);
  EXPECT_TRUE(actions.Empty());
  EXPECT_EQ(f.VisibleL(), "b");
  EXPECT_EQ(f.ActiveL(f.Active()), 'b');
}

TEST(ModelShowTabs, IdsOfOtherSpacesAreIgnored) {
  TwoSpaces f;
  f.m.ActivateTab(f.a, t0);
  f.First().folders[0].expanded = true;

  // Only foreign ids: everything shown is hidden, nothing is shown, the active
  // tab mark stays and folders are not collapsed.
  auto actions = f.m.ShowTabs({f.x, kNoSuchId}, t1);
  EXPECT_TRUE(actions.Empty());
  EXPECT_EQ(f.VisibleL(), "");
  EXPECT_EQ(f.T('a').lastActive, t1);
  EXPECT_EQ(f.ActiveL(f.Active()), 'a');
  EXPECT_TRUE(f.First().folders[0].expanded);
  EXPECT_EQ(f.T('x').state, TabState::Unloaded);

  // Mixed: the foreign id is skipped, the rest shown.
  actions = f.m.ShowTabs({f.x, f.c}, t2);
  EXPECT_EQ(f.L(actions.wake), "c");
  EXPECT_EQ(f.VisibleL(), "c");
  EXPECT_EQ(f.T('x').lastActive, 0);
}

TEST(ModelShowTabs, ShowingCollapsesOnlyTheLooseFoldersOfTheActiveSpace) {
  TwoSpaces f;
  const auto pinnedOpen = f.m.AddFolder(f.s1, u"Pinned open");
  const auto closed = f.m.AddFolder(f.s1, u"Closed");
  (void)closed;
  Space& s = f.First();
  s.folders[0].expanded = true;  // loose open folder
  s.folders[1].expanded = true;
  s.folders[1].expandedPinned = true;
  f.Second().folders[0].expanded = true;
  ASSERT_EQ(s.folders[1].id, pinnedOpen);

  f.m.ShowTabs(f.Ids("a"), t0);
  EXPECT_FALSE(s.folders[0].expanded);
  EXPECT_TRUE(s.folders[1].expanded);
  EXPECT_TRUE(s.folders[1].expandedPinned);
  EXPECT_FALSE(s.folders[2].expanded);
  EXPECT_FALSE(s.folders[2].expandedPinned);
  EXPECT_TRUE(f.Second().folders[0].expanded);
}

// ---- SwitchSpace ----

TEST(ModelSwitchSpace, ToTheActiveOrAnUnknownSpaceDoesNothing) {
  TwoSpaces f;
  f.m.ActivateTab(f.a, t0);
  f.First().folders[0].expanded = true;
  const std::string before = Snapshot(f.m);
  EXPECT_TRUE(f.m.SwitchSpace(f.s1, t1).Empty());
  EXPECT_TRUE(f.m.SwitchSpace(kNoSuchId, t1).Empty());
  EXPECT_TRUE(f.m.SwitchSpace(f.folder, t1).Empty());
  EXPECT_EQ(Snapshot(f.m), before);
}

TEST(ModelSwitchSpace, LeavingUnloadsEveryLiveTabIncludingPinnedOnes) {
  TwoSpaces f;
  f.m.ShowTabs(f.Ids("abc"), t0);
  f.m.ActivateTab(f.a, t1);  // b, c hidden at t1, still loaded
  f.T('b').state = TabState::LightSleep;
  f.m.TogglePinned(f.c);
  f.First().folders[0].expanded = true;
  f.Second().folders[0].expanded = true;

  const auto actions = f.m.SwitchSpace(f.s2, t2);
  EXPECT_EQ(f.L(actions.unload), "abc");
  EXPECT_TRUE(actions.lightSleep.empty());
  // The new space has neither a split nor an active tab: nothing is shown.
  EXPECT_TRUE(actions.wake.empty());
  EXPECT_EQ(f.m.activeSpaceId, f.s2);
  EXPECT_EQ(f.VisibleL(), "");
  for (char l : std::string("abcd")) {
    SCOPED_TRACE(l);
    EXPECT_EQ(f.T(l).state, TabState::Unloaded);
  }
  // Unloading does not touch the idle clocks.
  EXPECT_EQ(f.T('a').lastActive, t1);
  EXPECT_EQ(f.T('c').lastActive, t1);
  EXPECT_EQ(f.T('d').lastActive, 0);
  // Loose folders collapse in the space left, not in the space entered.
  EXPECT_FALSE(f.First().folders[0].expanded);
  EXPECT_TRUE(f.Second().folders[0].expanded);

  // Coming back shows the active tab the space kept.
  const auto back = f.m.SwitchSpace(f.s1, t3);
  EXPECT_TRUE(back.unload.empty());
  EXPECT_EQ(f.L(back.wake), "a");
  EXPECT_EQ(f.VisibleL(), "a");
  ExpectWokenTabsShown(f.m, back, t3);
}

TEST(ModelSwitchSpace, EnteringShowsTheSplitElseTheActiveTab) {
  struct Row {
    const char* name;
    const char* split;  // "" for none
    char active;        // '-' for none
    const char* expectWake;
  };
  // The space entered is the first one, left beforehand so that its tabs are
  // hidden and unloaded as they would be.
  const Row rows[] = {
      {"split wakes members in tab order", "ca", 'a', "ac"},
      {"split of three", "dba", 'a', "abd"},
      {"active tab without split", "", 'b', "b"},
      {"single-member split is no split", "c", 'b', "b"},
      {"neither", "", '-', ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TwoSpaces f;
    f.m.SwitchSpace(f.s2, t0);
    Space& s = f.First();
    if (*row.split) s.split = SplitView{f.Ids(row.split), SplitOrientation::Vertical};
    if (row.active != '-') s.activeTabId = f.Id(row.active);
    s.folders[0].expanded = true;

    const auto actions = f.m.SwitchSpace(f.s1, t1);
    EXPECT_EQ(f.L(actions.wake), row.expectWake);
    EXPECT_EQ(f.VisibleL(), row.expectWake);
    ExpectWokenTabsShown(f.m, actions, t1);
    EXPECT_EQ(f.ActiveL(s), row.active);
    EXPECT_EQ(f.SplitL(s), row.split);
    EXPECT_TRUE(s.folders[0].expanded);
  }
}

// ---- ActivateTab ----

TEST(ModelActivateTab, WithoutSplitShowsTheOneTab) {
  TwoSpaces f;
  f.m.ActivateTab(f.a, t0);
  const auto actions = f.m.ActivateTab(f.c, t1);
  EXPECT_EQ(f.L(actions.wake), "c");
  EXPECT_TRUE(actions.unload.empty());
  EXPECT_EQ(f.VisibleL(), "c");
  EXPECT_EQ(f.ActiveL(f.Active()), 'c');
  EXPECT_EQ(f.T('a').lastActive, t1);
  ExpectWokenTabsShown(f.m, actions, t1);
}

TEST(ModelActivateTab, AMemberOfTheSplitShowsTheWholeSplit) {
  TwoSpaces f;
  f.ShowSplit("ca", t0, SplitOrientation::Vertical);
  f.m.ActivateTab(f.d, t1);  // d is no member: the split goes
  ASSERT_FALSE(f.Active().split.has_value());

  f.ShowSplit("ca", t2, SplitOrientation::Vertical);
  f.m.ShowTabs(f.Ids("d"), t2);  // split kept but not shown
  f.First().folders[0].expanded = true;
  const auto actions = f.m.ActivateTab(f.c, t3);
  EXPECT_EQ(f.L(actions.wake), "ac");
  EXPECT_EQ(f.VisibleL(), "ac");
  EXPECT_EQ(f.SplitL(f.Active()), "ca");
  EXPECT_EQ(f.Active().split->orientation, SplitOrientation::Vertical);
  // The active tab is the member clicked, so commands act on that pane.
  EXPECT_EQ(f.ActiveL(f.Active()), 'c');
  EXPECT_FALSE(f.First().folders[0].expanded);
  ExpectWokenTabsShown(f.m, actions, t3);
}

TEST(ModelActivateTab, ANonMemberEndsTheSplit) {
  TwoSpaces f;
  f.ShowSplit("ab", t0);
  const auto actions = f.m.ActivateTab(f.d, t1);
  EXPECT_FALSE(f.Active().split.has_value());
  EXPECT_EQ(f.L(actions.wake), "d");
  EXPECT_EQ(f.VisibleL(), "d");
  EXPECT_EQ(f.T('a').lastActive, t1);
  EXPECT_EQ(f.T('b').lastActive, t1);
}

TEST(ModelActivateTab, ATabOfAnotherSpaceOnlyHidesWhatIsShown) {
  TwoSpaces f;
  f.m.ActivateTab(f.a, t0);
  const auto actions = f.m.ActivateTab(f.x, t1);
  EXPECT_TRUE(actions.Empty());
  EXPECT_EQ(f.VisibleL(), "");
  EXPECT_EQ(f.ActiveL(f.Active()), 'a');
  EXPECT_EQ(f.T('x').state, TabState::Unloaded);
  EXPECT_EQ(f.m.activeSpaceId, f.s1);

  // With a split the foreign tab is no member, so the split is removed as well.
  f.ShowSplit("bc", t2);
  EXPECT_TRUE(f.m.ActivateTab(f.x, t3).Empty());
  EXPECT_FALSE(f.Active().split.has_value());
  EXPECT_EQ(f.VisibleL(), "");
}

// ---- UnloadSpaceTabs ----

TEST(ModelUnloadSpaceTabs, UnloadsEveryLiveTabAndClearsActiveTabAndSplit) {
  TwoSpaces f;
  f.m.ActivateTab(f.c, t0);
  f.m.TogglePinned(f.c);
  f.ShowSplit("ba", t1);  // c hidden, loaded
  f.T('x').state = TabState::Loaded;  // another space's tab is not this command's business

  const auto actions = f.m.UnloadSpaceTabs();
  EXPECT_EQ(f.L(actions.unload), "abc");
  EXPECT_TRUE(actions.wake.empty());
  EXPECT_TRUE(actions.lightSleep.empty());
  EXPECT_EQ(f.VisibleL(), "");
  for (char l : std::string("abcd")) EXPECT_EQ(f.T(l).state, TabState::Unloaded) << l;
  EXPECT_FALSE(f.Active().activeTabId.has_value());
  EXPECT_FALSE(f.Active().split.has_value());
  EXPECT_EQ(f.T('x').state, TabState::Loaded);

  EXPECT_TRUE(f.m.UnloadSpaceTabs().Empty());
  BrowserState empty;
  EXPECT_TRUE(empty.UnloadSpaceTabs().Empty());
}

}  // namespace
}  // namespace zelm
